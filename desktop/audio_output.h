// The frame's sound on the host's audio device (platform/audio.h). After each
// pass of the frame loop that ran a frame at the board's own pace, the
// frame's samples (engineFrameSound) go into the device's queue; a gentle
// rate control keeps that queue at its target through the engine's rate trim
// (engineSetSoundTrim), so that it neither runs dry nor grows while the frame
// loop paces the picture at 59.64 Hz on its own clock. A pass that is not
// heard (paused, no game, Throttle no, fast-forward, the program asleep)
// stops the device and drops its queue, so old sound never plays late.
//
//   AudioRateControl       the controller: the smoothed queue and the trim it gives
//   audioOutputStart       open (or close) the device as the settings say
//   audioOutputPass        after each pass: queue the frame or stop
//   audioOutputClear       a reset or a load: what is queued is dropped
//   audioOutputSetAsleep   the program sleeps (another application is active)
//   applySoundSettings     new Sound, SampleRate and Volume values (the set-up dialog)
//   audioOutputClose       at the end of the frame loop; the counts go to the message log
#pragma once
#include <cstdint>

#include "control/engine.h"
#include "platform/audio.h"

// The device's buffer asked for: 10 ms (exact at 48,000 Hz and every rate
// that is a multiple of 100 Hz).
uint32_t audioBufferFor(uint32_t rate);
// The queue aimed at just after a frame went in, in samples: a frame, the
// device's buffer and 4 ms to spare for the loop's own jitter. At 48,000 Hz
// with a 480-sample buffer, 1,477 samples (30.8 ms).
uint32_t audioQueueTarget(uint32_t rate, uint32_t bufferSamples);
// Above this a frame is dropped rather than queued: a buffer and 15 ms over
// the target (25 ms at 48,000 Hz). Only a device running slower than the
// trim can follow gets there.
uint32_t audioQueueLimit(uint32_t rate, uint32_t bufferSamples);

// The trim moves 0.1% for every millisecond by which the queue, smoothed over
// about half a second, stands off its target, within the output stage's own
// +-1%: a steady device that is 0.2% slow settles 2 ms above the target.
// Real devices keep within a few hundredths of a percent of their rate; SDL's
// disk driver, which sleeps whole milliseconds and a little more for each
// buffer, runs up to about 1% slow.
constexpr double AUDIO_TRIM_GAIN = 1.0;  // trim per second of queue off target
constexpr double AUDIO_TRIM_LIMIT = 0.01;
constexpr double AUDIO_LEVEL_SMOOTHING = 1.0 / 30;  // of each frame's reading

struct AudioRateControl {
  uint32_t rate = 0;
  double target = 0;  // samples
  double level = 0;   // the smoothed queue after a frame, from the target on
};
void audioRateStart(AudioRateControl& control, uint32_t rate, uint32_t target);
// Takes the queue just after a frame went in; returns the trim for the next.
double audioRateStep(AudioRateControl& control, uint32_t queued);

// What the device was given since it was opened.
struct AudioOutputCounts {
  uint64_t framesHeard = 0;    // frames queued
  uint64_t samplesQueued = 0;  // the frames' samples
  uint64_t silenceQueued = 0;  // silence put before a start, so the queue starts at its target
  uint32_t starts = 0;         // times the device started from an empty queue
  uint32_t underruns = 0;      // times the queue was found empty while playing
  uint32_t framesDropped = 0;  // frames left out at the limit
  uint32_t leftUnplayed = 0;   // samples still queued when the device stopped last
  double lowestTrim = 1, highestTrim = 1;
};

// The desktop's sound output: the device and the queue's state.
struct AudioOutput {
  AudioDevice device{};  // as opened; zeros while none is
  bool open = false;
  bool playing = false;  // started from a full enough queue and running
  bool asleep = false;
  uint32_t target = 0, limit = 0;
  AudioRateControl control;
  AudioOutputCounts counts;
};

// Opens the device at the output stage's rate (engineFrameSound) when sound
// is on and closes it when it is off; a device that cannot be had leaves a line
// in the message log and the game unheard. The frame loop calls it at entry,
// after engineBeginFrames.
void audioOutputStart(AudioOutput& audio);
// After each pass: heard when the pass ran a frame at the board's pace.
void audioOutputPass(AudioOutput& audio, bool heard);
void audioOutputClear(AudioOutput& audio);
// While asleep no pass is heard: the frame loop then runs a tenth of its pace.
void audioOutputSetAsleep(AudioOutput& audio, bool asleep);
// Sets the three settings through the engine (which keeps them within their
// ranges) and restarts the device when the output stage opened again (a new
// Sound or SampleRate).
void applySoundSettings(AudioOutput& audio, const EngineSoundSettings& sound);
void audioOutputClose(AudioOutput& audio);
