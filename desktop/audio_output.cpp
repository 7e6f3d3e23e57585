/*
 * Keeps the device's sample queue near a fixed level by steering the engine's rate as frames go
 * in. audioOutputStart opens the device and works out the target and limit from the rate and
 * buffer it reports; audioOutputPass then queues one frame at a time and feeds the queue's length
 * to the rate control. A pass that is not heard, a clear or sleep goes through stop, which does
 * nothing when nothing plays, and the next heard frame starts again behind fresh silence. The
 * counts run from one open to the close that logs them.
 */
#include "desktop/audio_output.h"

#include <algorithm>

#include "base/message_log.h"

namespace {

// A frame at the rate, rounded up: rate x 25 / 1491.
uint32_t frameSamples(uint32_t rate) { return (rate * 25 + 1490) / 1491; }

// Goes in as blocks of up to 1,024 zeros: 2,500 samples become 1,024, 1,024 and 452. The count is
// added first, as the loop uses it up.
void queueSilence(AudioOutput& audio, uint32_t count) {
  static const int16_t ZEROS[1024] = {};
  audio.counts.silenceQueued += count;
  while (count > 0) {
    uint32_t part = std::min<uint32_t>(count, std::size(ZEROS));
    platformAudioQueue(ZEROS, part);
    count -= part;
  }
}

// Stops the device and drops its queue; the next heard frame starts it anew.
void stop(AudioOutput& audio) {
  if (!audio.playing) return;
  platformAudioRun(false);
  // Read after the device is halted and before the queue is cleared; in any other order the number
  // would be moving or already zero.
  audio.counts.leftUnplayed = platformAudioQueued();
  platformAudioClear();
  audio.playing = false;
  engineSetSoundTrim(1.0);
}

// An empty queue is filled with silence up to the target less the frame
// about to go in, so that the device never waits on the next frame.
void fillToStart(AudioOutput& audio, uint32_t frameCount) {
  if (audio.target > frameCount) queueSilence(audio, audio.target - frameCount);
  audioRateStart(audio.control, audio.device.rate, audio.target);
  ++audio.counts.starts;
}

void setTrim(AudioOutput& audio, double trim) {
  engineSetSoundTrim(trim);
  audio.counts.lowestTrim = std::min(audio.counts.lowestTrim, trim);
  audio.counts.highestTrim = std::max(audio.counts.highestTrim, trim);
}

void logCounts(const AudioOutputCounts& counts) {
  messageLogWrite(
      "Sound output closed: %llu frames heard (%llu samples), %llu samples of silence before %u starts, "
      "%u underruns, %u frames dropped, %u samples left unplayed at the last stop, trim %.4f to %.4f\n",
      static_cast<unsigned long long>(counts.framesHeard),
      static_cast<unsigned long long>(counts.samplesQueued),
      static_cast<unsigned long long>(counts.silenceQueued), counts.starts, counts.underruns,
      counts.framesDropped, counts.leftUnplayed, counts.lowestTrim, counts.highestTrim);
}

void closeDevice(AudioOutput& audio) {
  if (!audio.open) return;
  // Must come before logCounts, as stop fills in leftUnplayed.
  stop(audio);
  platformAudioClose();
  logCounts(audio.counts);
  audio.open = false;
  audio.device = AudioDevice{};
}

}  // namespace

uint32_t audioBufferFor(uint32_t rate) { return std::max<uint32_t>(rate / 100, 1); }

uint32_t audioQueueTarget(uint32_t rate, uint32_t bufferSamples) {
  return frameSamples(rate) + bufferSamples + rate / 250;
}

// Between two frames the device takes a whole buffer or none, so the queue
// after a frame swings by a buffer around its mean.
uint32_t audioQueueLimit(uint32_t rate, uint32_t bufferSamples) {
  // At 48,000 Hz with a 480-sample buffer: 1,477 + 480 + 720 = 2,677 samples.
  return audioQueueTarget(rate, bufferSamples) + bufferSamples + rate * 3 / 200;
}

void audioRateStart(AudioRateControl& rateControl, uint32_t rate, uint32_t queueTarget) {
  rateControl = AudioRateControl{rate, double(queueTarget), double(queueTarget)};
}

// A queue that settles 96 samples above its target at 48,000 Hz is 0.002 s too long and gives a
// trim of 0.998; from 480 samples off, the 1% limit holds.
double audioRateStep(AudioRateControl& rateControl, uint32_t queued) {
  rateControl.level += AUDIO_LEVEL_SMOOTHING * (queued - rateControl.level);
  double seconds = (rateControl.level - rateControl.target) / std::max<uint32_t>(rateControl.rate, 1);
  return std::clamp(1.0 - AUDIO_TRIM_GAIN * seconds, 1.0 - AUDIO_TRIM_LIMIT, 1.0 + AUDIO_TRIM_LIMIT);
}

void audioOutputStart(AudioOutput& audio) {
  closeDevice(audio);
  const uint32_t rate = engineFrameSound().rate;
  if (!engineSoundSettings().on || rate == 0) return;
  const char* error = "";
  if (!platformAudioOpen(rate, audioBufferFor(rate), &audio.device, &error)) {
    messageLogWrite("Sound: no audio output (%s); the game is not heard.\n", error);
    audio.device = AudioDevice{};
    return;
  }
  audio.open = true;
  audio.counts = AudioOutputCounts{};
  audio.target = audioQueueTarget(audio.device.rate, audio.device.bufferSamples);
  audio.limit = audioQueueLimit(audio.device.rate, audio.device.bufferSamples);
  messageLogWrite(
      "Sound output: %u Hz, 16-bit mono, through %s with a %u-sample buffer; the queue kept at %u samples\n",
      audio.device.rate, audio.device.driver, audio.device.bufferSamples, audio.target);
}

void audioOutputPass(AudioOutput& audio, bool heard) {
  if (!audio.open) return;
  if (!heard || audio.asleep) return stop(audio);
  const EngineSound frame = engineFrameSound();
  if (frame.count == 0) return;
  const uint32_t queued = platformAudioQueued();
  // A queue that ran dry is refilled with silence as at a first start, but the device is left
  // running.
  if (audio.playing && queued == 0) {
    ++audio.counts.underruns;
    fillToStart(audio, frame.count);
  } else if (!audio.playing) {
    fillToStart(audio, frame.count);
  } else if (queued + frame.count > audio.limit) {
    // With a limit of 2,677 and a frame of 805, more than 1,872 samples queued leaves the frame
    // out. The reading still goes to the rate control, so the trim keeps working against the long
    // queue.
    ++audio.counts.framesDropped;
    setTrim(audio, audioRateStep(audio.control, queued));
    return;
  }
  platformAudioQueue(frame.samples, frame.count);
  ++audio.counts.framesHeard;
  audio.counts.samplesQueued += frame.count;
  // The frame is queued before the device runs, so playing starts from the full target.
  if (!audio.playing) {
    platformAudioRun(true);
    audio.playing = true;
  }
  setTrim(audio, audioRateStep(audio.control, platformAudioQueued()));
}

void audioOutputClear(AudioOutput& audio) { stop(audio); }

void audioOutputSetAsleep(AudioOutput& audio, bool sleeping) {
  audio.asleep = sleeping;
  // Waking starts nothing here; the next heard pass does.
  if (audio.asleep) stop(audio);
}

void applySoundSettings(AudioOutput& audio, const EngineSoundSettings& sound) {
  if (engineSetSoundSettings(sound)) audioOutputStart(audio);
}

void audioOutputClose(AudioOutput& audio) { closeDevice(audio); }
