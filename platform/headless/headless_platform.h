// Test and tool controls of the headless backend: no display; message boxes
// are recorded (and optionally echoed) and answered at once, titles are
// recorded, and the gamepads and the audio device are scripted.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct HeadlessMessageBox {
  std::string text;
  std::string caption;
};

const std::vector<HeadlessMessageBox>& headlessMessageBoxes();
const std::vector<std::string>& headlessTitles();
const std::string& headlessCurrentTitle();
void headlessClearRecords();

// Every message box is also written to this stream as "caption: text" (none
// when null, the default).
void headlessEchoMessageBoxes(FILE* stream);

// Gamepads (platform/gamepad.h): a pad connected takes the first free slot
// (returned; -1 when all four are taken); a button held down counts a press.
int headlessConnectPad(const char* name);
void headlessDisconnectPad(int slot);
void headlessSetPadButton(int slot, int button, bool down);
void headlessDisconnectAllPads();

// Forgets every record (message boxes, titles), the audio device
// (headlessAudioReset) and the pads.
void headlessResetPlatform();

// ---- Audio ----------------------------------------------------------------
#include "platform/audio.h"

// The headless audio device: what is queued waits until a test plays it.
// The queue is counted; the samples themselves go to the record.
struct HeadlessAudio {
  bool open = false;
  bool running = false;
  uint32_t rate = 0;
  uint32_t bufferSamples = 0;  // granted as asked
  uint32_t opens = 0, clears = 0;
  uint64_t queuedTotal = 0;  // samples queued since the last reset
};
const HeadlessAudio& headlessAudio();
// Closes the device and forgets every record and injected failure.
void headlessAudioReset();
// Opening fails with the reason "no audio device" while set.
void headlessAudioFailOpen(bool fail);
// The device takes up to count samples from the front of the queue (nothing
// while stopped); returns how many it got.
uint32_t headlessAudioPlay(uint32_t count);
// While on (the default), every queued sample is also kept, in order.
void headlessAudioRecord(bool on);
const std::vector<int16_t>& headlessAudioRecorded();
