/*
 * Each frame call queues 16-bit input as floats, lets the converter draw from the front of that
 * FIFO, then scales and clamps the result into the record's frame buffer. The output length comes
 * from the rate, trim and carried remainder, never from what the converter yields, so a short
 * conversion is padded. Opening has to come first, because it sets the rate, trim, gain and
 * priming silence that the frame calls read.
 */
#include "sound/sound_output.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// 59.64 frames a second is 1491 frames in 25 seconds.
constexpr uint32_t FRAMES_PER_25_SECONDS = 1491;
constexpr float FULL_SCALE = 32768.0f;

// libsamplerate takes output rate over input rate: 48000 Hz at trim 1 gives about 0.858.
double resampleRatio(const SoundOutput& output) { return output.rate * output.trim / SOUND_OUTPUT_RATE; }

// Input that doesn't fit loses its newest samples: with 8000 queued, 1000 more fill the 192 free
// places and 808 count as dropped. The subtraction relies on fifoCount never exceeding the
// capacity.
void pushInput(SoundOutput& output, const int16_t* input, uint32_t count) {
  uint32_t room = SOUND_FIFO_CAPACITY - output.fifoCount;
  uint32_t taken = std::min(count, room);
  for (uint32_t i = 0; i < taken; ++i) output.fifo[output.fifoCount + i] = input[i] / FULL_SCALE;
  output.fifoCount += taken;
  output.droppedInput += count - taken;
}

void dropInput(SoundOutput& output, uint32_t used) {
  used = std::min(used, output.fifoCount);
  std::memmove(output.fifo, output.fifo + used, sizeof(float) * (output.fifoCount - used));
  output.fifoCount -= used;
}

// Converts into out until wanted samples are made or the FIFO can give no
// more; returns the number made.
uint32_t convert(SoundOutput& output, float* out, uint32_t wanted) {
  uint32_t made = 0;
  while (made < wanted) {
    // Zeroing leaves end_of_input at 0, so the converter treats successive frames as one
    // continuous stream.
    SRC_DATA data{};
    data.data_in = output.fifo;
    data.input_frames = output.fifoCount;
    data.data_out = out + made;
    data.output_frames = wanted - made;
    data.src_ratio = resampleRatio(output);
    if (src_process(output.converter, &data) != 0) break;
    dropInput(output, uint32_t(data.input_frames_used));
    made += uint32_t(data.output_frames_gen);
    // A pass may consume input without producing output, so only a pass that does neither ends the
    // loop; without this test it would spin forever.
    if (data.output_frames_gen == 0 && data.input_frames_used == 0) break;
  }
  return made;
}

int16_t toOutput(float value, float gain) {
  float scaled = value * gain * FULL_SCALE;
  // The upper bound is 32767, since a full-scale 1.0 would otherwise become 32768 and overflow
  // int16_t.
  return int16_t(std::lrint(std::clamp(scaled, -FULL_SCALE, FULL_SCALE - 1)));
}

}  // namespace

bool soundOutputOpen(SoundOutput& output, uint32_t rate) {
  int error = 0;
  output.converter = src_new(SRC_SINC_FASTEST, 1, &error);
  if (!output.converter) return false;
  output.rate = std::clamp(rate, SOUND_MIN_RATE, SOUND_MAX_RATE);
  output.trim = 1.0;
  output.repeatedSamples = 0;
  output.droppedInput = 0;
  soundOutputSetVolume(output, SOUND_MAX_VOLUME);
  soundOutputRestart(output);
  return true;
}

void soundOutputClose(SoundOutput& output) {
  if (output.converter) src_delete(output.converter);
  output.converter = nullptr;
}

void soundOutputRestart(SoundOutput& output) {
  if (output.converter) src_reset(output.converter);
  output.remainder = 0;
  output.fifoCount = SOUND_FIFO_PRIMING;
  std::fill_n(output.fifo, SOUND_FIFO_PRIMING, 0.0f);
  output.frameCount = 0;
  output.last = 0;
}

void soundOutputSetVolume(SoundOutput& output, int32_t volume) {
  output.volume = std::clamp(volume, 0, SOUND_MAX_VOLUME);
  float share = float(output.volume) / SOUND_MAX_VOLUME;
  output.gain = share * share;
}

void soundOutputSetTrim(SoundOutput& output, double trim) {
  // std::clamp passes a NaN through, and it would then reach the frame length and the ratio.
  output.trim = std::isnan(trim) ? 1.0 : std::clamp(trim, SOUND_MIN_TRIM, SOUND_MAX_TRIM);
}

// In units of 1/1491 sample a frame is rate x 25 long, exactly when the trim
// is 1 and to the nearest unit otherwise.
uint32_t soundOutputFrameLength(SoundOutput& output) {
  // At 48000 Hz the step is 1,200,000 units: the first frame is 804 samples with 1236 carried, the
  // next 805 with 981 carried.
  uint64_t step = output.trim == 1.0 ? uint64_t(output.rate) * 25
                                     : uint64_t(std::llround(output.rate * 25.0 * output.trim));
  uint64_t total = output.remainder + step;
  output.remainder = uint32_t(total % FRAMES_PER_25_SECONDS);
  return uint32_t(total / FRAMES_PER_25_SECONDS);
}

SoundSamples soundOutputFrame(SoundOutput& output, const int16_t* input, uint32_t count) {
  pushInput(output, input, count);
  uint32_t wanted = std::min(soundOutputFrameLength(output), SOUND_FRAME_CAPACITY);
  float converted[SOUND_FRAME_CAPACITY];
  uint32_t made = output.converter ? convert(output, converted, wanted) : 0;
  // Kept before gain is applied, so repeated samples still follow a volume change.
  if (made) output.last = converted[made - 1];
  for (uint32_t i = made; i < wanted; ++i) converted[i] = output.last;
  output.repeatedSamples += wanted - made;
  for (uint32_t i = 0; i < wanted; ++i) output.frame[i] = toOutput(converted[i], output.gain);
  output.frameCount = wanted;
  return SoundSamples{output.frame, wanted};
}

// Advances the same carried fraction as a converted frame, but leaves the FIFO and converter
// untouched.
SoundSamples soundOutputSilentFrame(SoundOutput& output) {
  uint32_t wanted = std::min(soundOutputFrameLength(output), SOUND_FRAME_CAPACITY);
  std::fill_n(output.frame, wanted, int16_t(0));
  output.frameCount = wanted;
  return SoundSamples{output.frame, wanted};
}
