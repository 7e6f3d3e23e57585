#include "desktop/audio_output.h"

#include <algorithm>

#include "base/message_log.h"
#include "base/settings.h"
#include "control/engine.h"

namespace {

AudioDevice device{};
bool deviceOpen = false;
bool playing = false;  // started from a full enough queue and running
bool asleep = false;
uint32_t target = 0, limit = 0;
AudioRateControl control;
AudioOutputCounts counts;

// A frame at the rate, rounded up: rate x 25 / 1491.
uint32_t frameSamples(uint32_t rate) { return (rate * 25 + 1490) / 1491; }

void queueSilence(uint32_t count) {
  static const int16_t ZEROS[1024] = {};
  counts.silenceQueued += count;
  while (count > 0) {
    uint32_t part = std::min<uint32_t>(count, std::size(ZEROS));
    platformAudioQueue(ZEROS, part);
    count -= part;
  }
}

// Stops the device and drops its queue; the next heard frame starts it anew.
void stop() {
  if (!playing) return;
  platformAudioRun(false);
  counts.leftUnplayed = platformAudioQueued();
  platformAudioClear();
  playing = false;
  engineSetSoundTrim(1.0);
}

// An empty queue is filled with silence up to the target less the frame
// about to go in, so that the device never waits on the next frame.
void fillToStart(uint32_t frameCount) {
  if (target > frameCount) queueSilence(target - frameCount);
  audioRateStart(control, device.rate, target);
  ++counts.starts;
}

void setTrim(double trim) {
  engineSetSoundTrim(trim);
  counts.lowestTrim = std::min(counts.lowestTrim, trim);
  counts.highestTrim = std::max(counts.highestTrim, trim);
}

void logCounts() {
  messageLogWrite(
      "Sound output closed: %llu frames heard (%llu samples), %llu samples of silence before %u starts, "
      "%u underruns, %u frames dropped, %u samples left unplayed at the last stop, trim %.4f to %.4f\n",
      static_cast<unsigned long long>(counts.framesHeard),
      static_cast<unsigned long long>(counts.samplesQueued),
      static_cast<unsigned long long>(counts.silenceQueued), counts.starts, counts.underruns,
      counts.framesDropped, counts.leftUnplayed, counts.lowestTrim, counts.highestTrim);
}

void closeDevice() {
  if (!deviceOpen) return;
  stop();
  platformAudioClose();
  logCounts();
  deviceOpen = false;
  device = AudioDevice{};
}

}  // namespace

uint32_t audioBufferFor(uint32_t rate) { return std::max<uint32_t>(rate / 100, 1); }

uint32_t audioQueueTarget(uint32_t rate, uint32_t bufferSamples) {
  return frameSamples(rate) + bufferSamples + rate / 250;
}

// Between two frames the device takes a whole buffer or none, so the queue
// after a frame swings by a buffer around its mean.
uint32_t audioQueueLimit(uint32_t rate, uint32_t bufferSamples) {
  return audioQueueTarget(rate, bufferSamples) + bufferSamples + rate * 3 / 200;
}

void audioRateStart(AudioRateControl& rateControl, uint32_t rate, uint32_t queueTarget) {
  rateControl = AudioRateControl{rate, double(queueTarget), double(queueTarget)};
}

double audioRateStep(AudioRateControl& rateControl, uint32_t queued) {
  rateControl.level += AUDIO_LEVEL_SMOOTHING * (queued - rateControl.level);
  double seconds = (rateControl.level - rateControl.target) / std::max<uint32_t>(rateControl.rate, 1);
  return std::clamp(1.0 - AUDIO_TRIM_GAIN * seconds, 1.0 - AUDIO_TRIM_LIMIT, 1.0 + AUDIO_TRIM_LIMIT);
}

void audioOutputStart() {
  closeDevice();
  const uint32_t rate = engineFrameSound().rate;
  if (!settings.sound || rate == 0) return;
  const char* error = "";
  if (!platformAudioOpen(rate, audioBufferFor(rate), &device, &error)) {
    messageLogWrite("Sound: no audio output (%s); the game is not heard.\n", error);
    device = AudioDevice{};
    return;
  }
  deviceOpen = true;
  counts = AudioOutputCounts{};
  target = audioQueueTarget(device.rate, device.bufferSamples);
  limit = audioQueueLimit(device.rate, device.bufferSamples);
  messageLogWrite(
      "Sound output: %u Hz, 16-bit mono, through %s with a %u-sample buffer; the queue kept at %u samples\n",
      device.rate, device.driver, device.bufferSamples, target);
}

void audioOutputPass(bool heard) {
  if (!deviceOpen) return;
  if (!heard || asleep) return stop();
  const EngineSound frame = engineFrameSound();
  if (frame.count == 0) return;
  const uint32_t queued = platformAudioQueued();
  if (playing && queued == 0) {
    ++counts.underruns;
    fillToStart(frame.count);
  } else if (!playing) {
    fillToStart(frame.count);
  } else if (queued + frame.count > limit) {
    ++counts.framesDropped;
    setTrim(audioRateStep(control, queued));
    return;
  }
  platformAudioQueue(frame.samples, frame.count);
  ++counts.framesHeard;
  counts.samplesQueued += frame.count;
  if (!playing) {
    platformAudioRun(true);
    playing = true;
  }
  setTrim(audioRateStep(control, platformAudioQueued()));
}

void audioOutputClear() { stop(); }

void audioOutputSetAsleep(bool sleeping) {
  asleep = sleeping;
  if (asleep) stop();
}

void applySoundSettings(int32_t sound, int32_t sampleRate, int32_t volume) {
  const bool restart = (sound != 0) != (settings.sound != 0) ||
                       std::clamp(sampleRate, MIN_SAMPLE_RATE, MAX_SAMPLE_RATE) != settings.sampleRate;
  const bool newVolume = std::clamp(volume, 0, MAX_VOLUME) != settings.volume;
  settings.sampleRate = std::clamp(sampleRate, MIN_SAMPLE_RATE, MAX_SAMPLE_RATE);
  settings.volume = std::clamp(volume, 0, MAX_VOLUME);
  if (!restart) {
    if (newVolume) engineSetVolume(settings.volume);
    return;
  }
  engineSetSound(sound != 0);  // the output stage opens at the new rate and volume
  audioOutputStart();
}

void audioOutputClose() { closeDevice(); }

bool audioOutputIsOpen() { return deviceOpen; }
const AudioDevice& audioOutputDevice() { return device; }
const AudioOutputCounts& audioOutputCounts() { return counts; }
