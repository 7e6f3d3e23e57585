#include "platform/headless/headless_platform.h"

#include "platform/platform.h"

namespace {

std::vector<HeadlessMessageBox> messageBoxes;
std::vector<std::string> titles;
std::string currentTitle;
FILE* echoStream = nullptr;

bool keyDown[256];
bool keyPressedSinceQuery[256];

}  // namespace

void platformMessageBox(const char* text, const char* caption) {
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

uint16_t platformAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  uint16_t state = (keyDown[virtualKey] ? 0x8000 : 0) | (keyPressedSinceQuery[virtualKey] ? 1 : 0);
  keyPressedSinceQuery[virtualKey] = false;
  return state;
}

const std::vector<HeadlessMessageBox>& headlessMessageBoxes() { return messageBoxes; }
const std::vector<std::string>& headlessTitles() { return titles; }
const std::string& headlessCurrentTitle() { return currentTitle; }

void headlessClearRecords() {
  messageBoxes.clear();
  titles.clear();
}

void headlessEchoMessageBoxes(FILE* stream) { echoStream = stream; }

void headlessSetKey(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey > 255) return;
  if (down && !keyDown[virtualKey]) keyPressedSinceQuery[virtualKey] = true;
  keyDown[virtualKey] = down;
}

void headlessTapKey(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return;
  keyPressedSinceQuery[virtualKey] = true;
}

void headlessReleaseAllKeys() {
  for (int k = 0; k < 256; ++k) {
    keyDown[k] = false;
    keyPressedSinceQuery[k] = false;
  }
}
