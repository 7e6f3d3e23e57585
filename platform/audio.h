// The host's audio output: one device taking 16-bit mono samples at a fixed
// rate from a queue the emulator fills once a frame. The device takes its own
// buffer's worth from the front of the queue at a time; when the queue holds
// less, the rest of that buffer is silence. Each backend implements these
// plain functions: desktop/sdl with SDL's queued audio, platform/headless
// with a queue that tests play from.
#pragma once
#include <cstdint>

struct AudioDevice {
  uint32_t rate;           // samples a second
  uint32_t bufferSamples;  // what the device takes from the queue at a time
  char driver[32];         // the host's name for the output ("pulseaudio", "disk", ...)
};

// Opens the host's output for 16-bit mono at rate Hz, asking for a device
// buffer of bufferSamples; *opened tells what was granted. It starts
// stopped, with an empty queue. False when no output can be had: *error
// then gives the host's reason (valid until the next call). An open device
// is closed first.
bool platformAudioOpen(uint32_t rate, uint32_t bufferSamples, AudioDevice* opened, const char** error);
void platformAudioClose();
// Appends to the queue (nothing while no device is open).
void platformAudioQueue(const int16_t* samples, uint32_t count);
// Samples queued that the device has not taken yet.
uint32_t platformAudioQueued();
// A running device plays the queue; a stopped one plays silence and leaves
// the queue alone.
void platformAudioRun(bool running);
// Drops everything queued.
void platformAudioClear();
