/*
 * Stands in for the host with process-wide state: message boxes and titles are appended to
 * vectors, and pad queries read an array that the headless functions script. The headless getters
 * return references to the live records, so clearing or resetting also changes what a caller still
 * refers to. Button changes go through one setter that counts presses as it updates the state, and
 * querying a count empties it.
 */
#include "platform/headless/headless_platform.h"

#include "platform/gamepad.h"
#include "platform/platform.h"

namespace {

std::vector<HeadlessMessageBox> messageBoxes;
std::vector<std::string> titles;
std::string currentTitle;
FILE* echoStream = nullptr;
MessageBoxObserver messageBoxObserver = nullptr;

struct HeadlessPad {
  bool connected = false;
  std::string name;
  bool down[PAD_BUTTON_COUNT] = {};
  int presses[PAD_BUTTON_COUNT] = {};
};
HeadlessPad pads[PAD_SLOT_COUNT];

bool validPadButton(int slot, int button) {
  return slot >= 0 && slot < PAD_SLOT_COUNT && button >= 0 && button < PAD_BUTTON_COUNT;
}

}  // namespace

void platformObserveMessageBoxes(MessageBoxObserver observer) { messageBoxObserver = observer; }

void platformMessageBox(const char* text, const char* caption) {
  // Runs before the box is recorded, so an observer that reads headlessMessageBoxes() does not
  // find this one there yet.
  if (messageBoxObserver) messageBoxObserver(text ? text : "", caption ? caption : "");
  messageBoxes.push_back({text ? text : "", caption ? caption : ""});
  if (echoStream) {
    std::fprintf(echoStream, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(echoStream);
  }
}

void platformSetWindowTitle(const char* title) {
  currentTitle = title ? title : "";
  titles.push_back(currentTitle);
}

bool platformPadConnected(int slot) { return slot >= 0 && slot < PAD_SLOT_COUNT && pads[slot].connected; }
const char* platformPadName(int slot) { return platformPadConnected(slot) ? pads[slot].name.c_str() : ""; }
bool platformPadButtonDown(int slot, int button) {
  return validPadButton(slot, button) && pads[slot].connected && pads[slot].down[button];
}
int platformPadButtonPresses(int slot, int button) {
  if (!validPadButton(slot, button)) return 0;
  // An empty slot needs no check of its own: disconnecting replaces the whole record and
  // headlessSetPadButton ignores empty slots, so its counts are zero.
  int presses = pads[slot].presses[button];
  pads[slot].presses[button] = 0;
  return presses;
}

const std::vector<HeadlessMessageBox>& headlessMessageBoxes() { return messageBoxes; }
const std::vector<std::string>& headlessTitles() { return titles; }
const std::string& headlessCurrentTitle() { return currentTitle; }

// Leaves currentTitle alone, so headlessCurrentTitle() still gives the last title set.
void headlessClearRecords() {
  messageBoxes.clear();
  titles.clear();
}

void headlessEchoMessageBoxes(FILE* stream) { echoStream = stream; }

int headlessConnectPad(const char* name) {
  for (int slot = 0; slot < PAD_SLOT_COUNT; ++slot) {
    if (pads[slot].connected) continue;
    pads[slot] = HeadlessPad{};
    pads[slot].connected = true;
    pads[slot].name = name ? name : "";
    return slot;
  }
  return -1;
}

void headlessDisconnectPad(int slot) {
  if (slot >= 0 && slot < PAD_SLOT_COUNT) pads[slot] = HeadlessPad{};
}

void headlessSetPadButton(int slot, int button, bool down) {
  if (!validPadButton(slot, button) || !pads[slot].connected) return;
  // Only a change from up to down counts: down, down, up, down gives two presses.
  if (down && !pads[slot].down[button]) ++pads[slot].presses[button];
  pads[slot].down[button] = down;
}

void headlessDisconnectAllPads() {
  for (HeadlessPad& pad : pads) pad = HeadlessPad{};
}

void headlessResetPlatform() {
  headlessClearRecords();
  currentTitle.clear();
  // The observer is dropped too, while the echo stream stays as it was set.
  messageBoxObserver = nullptr;
  headlessAudioReset();
  headlessDisconnectAllPads();
}
