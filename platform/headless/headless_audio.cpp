// The headless audio device: a queue and records, played only by tests. The
// queue is only counted; what went in is kept in the record.
#include <algorithm>

#include "platform/headless/headless_platform.h"

namespace {

HeadlessAudio state;
uint32_t queued = 0;
std::vector<int16_t> recorded;
bool recording = true;
bool failOpen = false;

}  // namespace

bool platformAudioOpen(uint32_t rate, uint32_t bufferSamples, AudioDevice* opened, const char** error) {
  // Closing first drops whatever an earlier open left counted, so a refused open also leaves the
  // device closed with an empty queue.
  platformAudioClose();
  if (failOpen) {
    *error = "no audio device";
    return false;
  }
  state.open = true;
  state.running = false;
  state.rate = rate;
  state.bufferSamples = bufferSamples;
  ++state.opens;
  *opened = AudioDevice{rate, bufferSamples, "headless"};
  return true;
}

void platformAudioClose() {
  state.open = false;
  state.running = false;
  queued = 0;
}

void platformAudioQueue(const int16_t* samples, uint32_t count) {
  if (!state.open) return;
  // queued falls again as samples are played or cleared, while queuedTotal keeps growing across
  // clears and reopens until headlessAudioReset.
  queued += count;
  state.queuedTotal += count;
  if (recording) recorded.insert(recorded.end(), samples, samples + count);
}

uint32_t platformAudioQueued() { return queued; }

// A request to run while the device is closed is dropped, not remembered, and opening starts out
// stopped, so this call has to follow platformAudioOpen.
void platformAudioRun(bool running) { state.running = state.open && running; }

void platformAudioClear() {
  if (!state.open) return;
  queued = 0;
  ++state.clears;
}

const HeadlessAudio& headlessAudio() { return state; }

void headlessAudioReset() {
  state = HeadlessAudio{};
  queued = 0;
  recorded.clear();
  recording = true;
  failOpen = false;
}

void headlessAudioFailOpen(bool fail) { failOpen = fail; }

uint32_t headlessAudioPlay(uint32_t count) {
  if (!state.running) return 0;
  // Capping at the queue keeps the unsigned count from wrapping: with 300 queued, a request for
  // 512 takes 300 and leaves 0.
  uint32_t taken = std::min(count, queued);
  queued -= taken;
  return taken;
}

void headlessAudioRecord(bool on) { recording = on; }
const std::vector<int16_t>& headlessAudioRecorded() { return recorded; }
