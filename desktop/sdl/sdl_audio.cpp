// The desktop's audio output: an SDL audio device fed through SDL's own
// queue (SDL_QueueAudio), which SDL's audio thread drains a device buffer at
// a time. SDL converts to whatever the hardware takes, so the emulator always
// sees 16-bit mono at the rate it asked for.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audio.h"

namespace {

SDL_AudioDeviceID device = 0;

// Where SDL_AUDIO_SAMPLES is set (SDL's own variable for the buffer size of
// programs that leave it to SDL), SDL chooses the buffer from it.
uint16_t askedBuffer(uint32_t bufferSamples) {
  if (SDL_getenv("SDL_AUDIO_SAMPLES")) return 0;
  return uint16_t(std::clamp<uint32_t>(bufferSamples, 64, 8192));
}

}  // namespace

bool platformAudioOpen(uint32_t rate, uint32_t bufferSamples, AudioDevice* opened, const char** error) {
  platformAudioClose();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec wanted{}, granted{};
  wanted.freq = int(rate);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = askedBuffer(bufferSamples);
  // No changes allowed: SDL converts to the hardware's format and rate itself.
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, 0);
  if (device == 0) {
    *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  opened->rate = rate;
  opened->bufferSamples = granted.samples;
  const char* driver = SDL_GetCurrentAudioDriver();
  std::strncpy(opened->driver, driver ? driver : "", sizeof opened->driver - 1);
  opened->driver[sizeof opened->driver - 1] = 0;
  return true;
}

void platformAudioClose() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device = 0;
}

void platformAudioQueue(const int16_t* samples, uint32_t count) {
  if (device != 0 && count > 0) SDL_QueueAudio(device, samples, count * sizeof(int16_t));
}

uint32_t platformAudioQueued() { return device != 0 ? SDL_GetQueuedAudioSize(device) / sizeof(int16_t) : 0; }

// Pausing takes the device's lock: once it returns, the audio thread takes
// nothing more from the queue.
void platformAudioRun(bool running) {
  if (device != 0) SDL_PauseAudioDevice(device, running ? 0 : 1);
}

void platformAudioClear() {
  if (device != 0) SDL_ClearQueuedAudio(device);
}
