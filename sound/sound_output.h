// The output stage: the sound board's mono samples at 55,930.4 Hz, resampled
// by libsamplerate's band-limited sinc converter to the host's rate as 16-bit
// mono, with a volume. Each frame of the board (1/59.64 s) gives exactly its
// share of output samples, the fraction carried, so an hour of frames gives
// exactly an hour of samples.
//
// The rate trim lets the host's audio keep its queue level against its own
// clock: a trim t makes every frame rate x t / 59.64 samples long (the
// resampling ratio follows), while the emulated time stays what it is.
//
//   SoundOutput            the converter, its input FIFO and the frame's samples
//   soundOutputOpen/Close  make and free the converter
//   soundOutputRestart     drop what is buffered and start counting frames anew (a new game)
//   soundOutputFrame       one frame of the board's samples in, the frame's output out
//   soundOutputSilentFrame the frame's share of silence (a game without a sound board)
#pragma once
#include <cstdint>

#include "sound/sound_board.h"

constexpr uint32_t SOUND_DEFAULT_RATE = 48000;
constexpr uint32_t SOUND_MIN_RATE = 8000;
constexpr uint32_t SOUND_MAX_RATE = 192000;
constexpr double SOUND_MIN_TRIM = 0.99;
constexpr double SOUND_MAX_TRIM = 1.01;
constexpr int32_t SOUND_MAX_VOLUME = 100;
// A frame at the highest rate and trim is 3,252 samples.
constexpr uint32_t SOUND_FRAME_CAPACITY = 4096;
constexpr uint32_t SOUND_FIFO_CAPACITY = 8192;
// Silence the FIFO starts with: the converter's look-ahead, so that every
// frame's input is enough for the frame's output (1.1 ms).
constexpr uint32_t SOUND_FIFO_PRIMING = 64;

struct SRC_STATE_tag;

struct SoundOutput {
  SRC_STATE_tag* converter;
  uint32_t rate;
  double trim;
  int32_t volume;
  float gain;          // the volume's amplitude factor
  uint32_t remainder;  // the frame lengths' carried fraction, in 1/1491 sample
  float fifo[SOUND_FIFO_CAPACITY];
  uint32_t fifoCount;
  int16_t frame[SOUND_FRAME_CAPACITY];
  uint32_t frameCount;
  float last;                // the last output, repeated should the converter fall short
  uint64_t repeatedSamples;  // output samples made up that way
  uint64_t droppedInput;     // input samples the FIFO had no room for
};

// The rate is clamped to SOUND_MIN_RATE..SOUND_MAX_RATE; volume 100, trim 1.
// False when libsamplerate cannot make the converter.
bool soundOutputOpen(SoundOutput& output, uint32_t rate);
void soundOutputClose(SoundOutput& output);
void soundOutputRestart(SoundOutput& output);

// 0 silent to 100 full; the amplitude follows the square of the setting, so
// that equal steps sound roughly equal (50 is -12 dB).
void soundOutputSetVolume(SoundOutput& output, int32_t volume);
// Clamped to SOUND_MIN_TRIM..SOUND_MAX_TRIM.
void soundOutputSetTrim(SoundOutput& output, double trim);

// The length of the next frame in output samples; advances the carried fraction.
uint32_t soundOutputFrameLength(SoundOutput& output);
// Takes one frame of the board's samples and returns the frame's output.
SoundSamples soundOutputFrame(SoundOutput& output, const int16_t* input, uint32_t count);
SoundSamples soundOutputSilentFrame(SoundOutput& output);
