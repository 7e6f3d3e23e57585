// The frame's sound on the host's audio device: the rate control against
// simulated devices whose clocks differ from the board's, for an hour of
// frames, and the frame loop's feed: what is heard, in order, and when
// nothing is.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "control/engine.h"
#include "control/frame_sound.h"
#include "desktop/audio_output.h"
#include "desktop/frame_loop.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/headless/runner_game.h"

namespace {

constexpr uint32_t RATE = 48000;
constexpr double FRAME_SECONDS = 25.0 / 1491;

// ---- The rate control against a simulated device --------------------------
// The device takes its buffer from the queue at its own clock's pace; each
// frame is queued at its time on the board's clock, up to jitter late.
struct DeviceRun {
  uint32_t starved = 0;                                 // buffers the device could not fill from the queue
  uint32_t highestQueue = 0, lowestQueue = UINT32_MAX;  // just after a frame, once settled
  double settledLevel = 0;                              // mean queue after a frame over the last minute
  AudioOutputCounts counts;
  uint32_t frames = 0;
};

DeviceRun runAgainstDevice(double deviceSpeed, double jitterSeconds, double seconds) {
  resetSettings();
  headlessAudioReset();
  headlessAudioRecord(false);
  frameSoundStart();
  AudioOutput audio;
  audioOutputStart(audio);
  const uint32_t buffer = audio.device.bufferSamples;
  const double pullPeriod = buffer / (RATE * deviceSpeed);
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> late(0, jitterSeconds);
  DeviceRun run;
  run.frames = uint32_t(seconds / FRAME_SECONDS);
  double nextPull = -1, levelSum = 0;
  uint32_t levelCount = 0;
  for (uint32_t n = 0; n < run.frames; ++n) {
    const double now = n * FRAME_SECONDS + late(random);
    for (; nextPull >= 0 && nextPull <= now; nextPull += pullPeriod)
      if (headlessAudioPlay(buffer) < buffer) ++run.starved;
    frameSoundEnd();  // no game: the frame's share of silence, as long as the trim makes it
    audioOutputPass(audio, true);
    if (nextPull < 0 && headlessAudio().running) nextPull = now;  // a started device takes a buffer at once
    const uint32_t queued = platformAudioQueued();
    if (n * FRAME_SECONDS > 10) {
      run.highestQueue = std::max(run.highestQueue, queued);
      run.lowestQueue = std::min(run.lowestQueue, queued);
    }
    if (n * FRAME_SECONDS > seconds - 60) levelSum += queued, ++levelCount;
  }
  run.settledLevel = levelSum / std::max<uint32_t>(levelCount, 1);
  run.counts = audio.counts;
  audioOutputClose(audio);
  frameSoundClose();
  headlessAudioReset();
  return run;
}

double milliseconds(double samples) { return samples * 1000 / RATE; }

// An hour against devices up to 0.2% off the board's clock, the frames up to
// 3 ms late: the device never waits on the queue, nothing is dropped, a
// sample is heard at most 50 ms after it went in, and the queue settles where
// the trim matches the device: 1 ms above the target for each 0.1% the
// device is slow.
TEST(AudioRateControl, AnHourAgainstDevicesOffTheBoardsClock) {
  const uint32_t buffer = audioBufferFor(RATE);
  const double target = audioQueueTarget(RATE, buffer);
  for (double speed : {0.998, 0.9995, 1.0, 1.0005, 1.002}) {
    SCOPED_TRACE(testing::Message() << "device speed " << speed);
    DeviceRun run = runAgainstDevice(speed, 0.003, 3600);
    EXPECT_EQ(run.starved, 0u);
    EXPECT_EQ(run.counts.underruns, 0u);
    EXPECT_EQ(run.counts.framesDropped, 0u);
    EXPECT_EQ(run.counts.starts, 1u);
    EXPECT_EQ(run.counts.framesHeard, run.frames);
    EXPECT_LE(milliseconds(run.highestQueue + buffer), 50.0);
    EXPECT_GE(run.lowestQueue, buffer);
    const double expected = target + (1 - speed) / AUDIO_TRIM_GAIN * RATE;
    EXPECT_NEAR(milliseconds(run.settledLevel), milliseconds(expected), 1.5);
    EXPECT_GE(run.counts.lowestTrim, 1 - AUDIO_TRIM_LIMIT);
    EXPECT_LE(run.counts.highestTrim, 1 + AUDIO_TRIM_LIMIT);
  }
}

// A device further off than the trim reaches (1.5%): one too slow fills the queue
// to its limit, where frames are dropped rather than heard ever later; one
// too fast runs the queue dry, and each time the queue starts again from the
// target, so the sound goes on.
TEST(AudioRateControl, DevicesBeyondTheTrimKeepTheQueueBounded) {
  const uint32_t buffer = audioBufferFor(RATE);
  DeviceRun slow = runAgainstDevice(0.985, 0.003, 300);
  EXPECT_GT(slow.counts.framesDropped, 0u);
  EXPECT_LE(slow.highestQueue, audioQueueLimit(RATE, buffer));
  EXPECT_EQ(slow.starved, 0u);
  EXPECT_DOUBLE_EQ(slow.counts.lowestTrim, 1 - AUDIO_TRIM_LIMIT);

  DeviceRun fast = runAgainstDevice(1.015, 0.003, 300);
  EXPECT_GT(fast.counts.underruns, 0u);
  EXPECT_EQ(fast.counts.starts, fast.counts.underruns + 1);
  EXPECT_EQ(fast.counts.framesHeard, fast.frames);
  EXPECT_LE(fast.highestQueue, audioQueueLimit(RATE, buffer));
  EXPECT_GT(fast.counts.highestTrim, 1.005) << "the trim asks for more samples";
}

TEST(AudioRateControl, TrimFollowsTheSmoothedQueue) {
  AudioRateControl control;
  audioRateStart(control, RATE, 1500);
  EXPECT_DOUBLE_EQ(audioRateStep(control, 1500), 1.0);
  // A reading 150 ms over the target moves the smoothed level a thirtieth of
  // that, 5 ms: the trim goes 0.5% down.
  double trim = audioRateStep(control, 1500 + 240 * 30);
  EXPECT_NEAR(trim, 1 - 0.005 * AUDIO_TRIM_GAIN, 1e-12);
  for (int i = 0; i < 200; ++i) trim = audioRateStep(control, 0);
  EXPECT_DOUBLE_EQ(trim, 1 + AUDIO_TRIM_LIMIT);
  for (int i = 0; i < 200; ++i) trim = audioRateStep(control, 100000);
  EXPECT_DOUBLE_EQ(trim, 1 - AUDIO_TRIM_LIMIT);
}

// ---- The frame loop's feed --------------------------------------------------
// A Z80 program that plays OKI phrase 1 on voice 0 at once, then halts:
//   ld a,0x81 / ld (0xf002),a / ld a,0x10 / ld (0xf002),a / halt / jr $-1
const unsigned char PLAY_PHRASE[] = {0x3E, 0x81, 0x32, 0x02, 0xF0, 0x3E, 0x10,
                                     0x32, 0x02, 0xF0, 0x76, 0x18, 0xFE};

// Phrase 1 from 0x400 to 0x7FFF: codes that swing the decoder up and down.
std::string sampleRom() {
  std::string rom(0x8000, '\0');
  const unsigned char entry[6] = {0x00, 0x04, 0x00, 0x00, 0x7F, 0xFF};
  for (int i = 0; i < 6; ++i) rom[size_t(8 + i)] = char(entry[i]);
  for (size_t i = 0x400; i < rom.size(); ++i) rom[i] = char((i / 8) % 2 ? 0x77 : 0xFF);
  return rom;
}

// The engine started in the test's folder with the sounding game at hand, the
// window and display open and active, and every pass seen from the pump.
class AudioFeed : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    runner_game::write(dir);
    std::string driver = runner_game::driver();
    driver += "[sound] Z80ROM 8000 LOADROM z.bin 8000 0 SAMPLEROM 8000 LOADROM s.bin 8000 0\n";
    writeFile("sounding.drv", driver);
    std::string z80(reinterpret_cast<const char*>(PLAY_PHRASE), sizeof PLAY_PHRASE);
    z80.resize(0x8000, '\0');
    writeFile("z.bin", z80);
    writeFile("s.bin", sampleRom());
    writeFile("bravik.ini", "ColourDepth 8\n");
    openWindow();
    activate();
    ASSERT_TRUE(engineStart());
  }
  void TearDown() override {
    headlessSetRoundHook(nullptr);
    engineShowMessages(engineUnloadGame());
    engineStop();
    DesktopTest::TearDown();
  }
  static void load() {
    testing::internal::CaptureStdout();
    EngineMessages messages = engineLoadGame("sounding.drv");
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(messages.failure) << messages.failure.text;
  }
  // Runs the loop for passes; after each pass (at the next one's pump) the
  // device plays what the pass queued, as a device keeping pace would, and
  // the frames heard are noted; afterPass acts after that; the pump after
  // the last pass takes a close.
  void run(uint32_t passes) {
    headlessResetRounds();
    headlessSetRoundHook([this, passes](uint32_t round) {
      if (round == 1) return;
      const uint32_t pass = round - 1;
      queuedAt.push_back(headlessAudio().queuedTotal);
      clearsAt.push_back(headlessAudio().clears);
      if (headlessAudio().running) {
        EngineSound frame = engineFrameSound();
        heard.emplace_back(frame.samples, frame.samples + frame.count);
        headlessAudioPlay(frame.count);
      }
      if (afterPass) afterPass(int(pass));
      if (pass == passes) headlessPostClose();
    });
    frameLoop(state);
    headlessSetRoundHook(nullptr);
    state.quitRequested = false;
  }
  // What the device must have been given for the heard frames, with a start
  // (silence up to the target, then the frame) at each frame listed.
  std::vector<int16_t> expectedQueue(const std::vector<size_t>& startsAt) const {
    const uint32_t fill = audioQueueTarget(RATE, audioBufferFor(RATE));
    std::vector<int16_t> queue;
    for (size_t i = 0; i < heard.size(); ++i) {
      if (std::count(startsAt.begin(), startsAt.end(), i))
        queue.resize(queue.size() + fill - heard[i].size());
      queue.insert(queue.end(), heard[i].begin(), heard[i].end());
    }
    return queue;
  }
  size_t heardSamples() const {
    size_t n = 0;
    for (const auto& f : heard) n += f.size();
    return n;
  }
  std::function<void(int pass)> afterPass;
  std::vector<std::vector<int16_t>> heard;  // the samples of each heard pass's frame, in order
  std::vector<uint64_t> queuedAt;           // samples queued so far, at each present
  std::vector<uint32_t> clearsAt;           // queue clears so far, at each present
};

// Paced passes are heard: the device opens at the output rate, starts after
// the silence that brings the queue to its target, and gets every frame's
// samples in order, which are the game's sound; at the end it closes and the
// message log has its counts.
TEST_F(AudioFeed, PacedFramesAreQueuedInOrderAfterTheStartSilence) {
  load();
  run(12);
  EXPECT_EQ(headlessAudio().opens, 1u);
  EXPECT_EQ(headlessAudio().rate, RATE);
  EXPECT_EQ(headlessAudio().bufferSamples, 480u);
  EXPECT_FALSE(headlessAudio().open);
  ASSERT_EQ(heard.size(), 12u);
  EXPECT_NEAR(heardSamples(), 12.0 * RATE * 25 / 1491, 12 * 805 * AUDIO_TRIM_LIMIT);
  EXPECT_EQ(headlessAudioRecorded(), expectedQueue({0}));
  EXPECT_GT(*std::max_element(heard[6].begin(), heard[6].end()), 1000) << "the phrase is heard";
  EXPECT_EQ(state.audio.counts.framesHeard, 12u);
  EXPECT_EQ(state.audio.counts.starts, 1u);
  messageLogClose();
  const std::string log = readFile("bravik.log");
  EXPECT_NE(
      log.find("Sound output: 48000 Hz, 16-bit mono, through headless with a 480-sample buffer; the queue "
               "kept at 1477 samples\r\n"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("Sound output closed: 12 frames heard (" + std::to_string(heardSamples()) +
                     " samples), " + std::to_string(1477 - heard[0].size()) +
                     " samples of silence before 1 starts, 0 underruns, 0 frames dropped"),
            std::string::npos)
      << log;
}

// A pause stops the device and drops its queue at once; nothing is queued
// while paused, and the first frame after it starts the device again from
// its target, without the sound from before the pause.
TEST_F(AudioFeed, PauseStopsAndDropsTheQueueAndResumingStartsAgain) {
  load();
  std::vector<bool> running;
  std::vector<uint32_t> queued;
  afterPass = [&](int pass) {
    running.push_back(headlessAudio().running);
    queued.push_back(platformAudioQueued());
    if (pass == 3 || pass == 6) state.pendingCommand = CMD_PAUSE;
  };
  run(8);
  EXPECT_EQ(running, (std::vector<bool>{true, true, true, false, false, false, true, true}));
  EXPECT_EQ(queued[3], 0u);
  EXPECT_EQ(queuedAt[3], queuedAt[5]) << "nothing is queued while paused";
  EXPECT_EQ(clearsAt[3], 1u);
  ASSERT_EQ(heard.size(), 5u);
  EXPECT_EQ(headlessAudioRecorded(), expectedQueue({0, 3}));
  EXPECT_EQ(state.audio.counts.starts, 2u);
}

// A reset and a load drop what is queued, so the old sound never plays late;
// the game goes on being heard.
TEST_F(AudioFeed, ResetAndLoadDropTheQueue) {
  load();
  state.selectedDriver = "sounding.drv";
  afterPass = [this](int pass) {
    if (pass == 2) state.pendingCommand = CMD_RESET;
    if (pass == 4) state.pendingCommand = CMD_LOAD;
  };
  run(6);
  EXPECT_EQ(clearsAt[2], 1u);
  EXPECT_EQ(clearsAt[4], 2u);
  EXPECT_EQ(headlessAudioRecorded(), expectedQueue({0, 2, 4}));
  EXPECT_EQ(state.audio.counts.starts, 3u);
  EXPECT_EQ(state.audio.counts.framesHeard, 6u);
  EXPECT_TRUE(engineGameLoaded());
}

// Passes that do not run at the board's pace are never heard, and nothing is
// queued for them: Throttle no, fast-forward, the program asleep, no game,
// and Sound no, which opens no device at all.
TEST_F(AudioFeed, UnpacedOrSilencedPassesQueueNothing) {
  const struct {
    const char* what;
    std::function<void()> set;
    bool loads;
  } cases[] = {
      {"Throttle no", [] { settings.throttle = 0; }, true},
      {"fast-forward", [] { headlessPostKey(KEY_TAB); }, true},
      {"asleep", [this] { deactivate(); }, true},
      {"no game", [] {}, false},
      {"Sound no", [] { settings.sound = 0; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    headlessAudioReset();
    settings.throttle = 1;
    settings.sound = 1;
    c.set();
    if (c.loads) {
      ASSERT_NO_FATAL_FAILURE(load());
    }
    queuedAt.clear();
    run(4);
    EXPECT_EQ(queuedAt.size(), 4u) << "four passes";
    EXPECT_EQ(headlessAudio().queuedTotal, 0u);
    EXPECT_EQ(headlessAudio().opens, c.what == std::string("Sound no") ? 0u : 1u);
    engineShowMessages(engineUnloadGame());
    headlessPostKey(KEY_TAB, false);
    pumpEvents(state);
    activate();
  }
}

// Tab's fast-forward, and another application active (the program sleeps):
// the frames run unheard meanwhile, and the sound starts again afterwards
// from the target.
TEST_F(AudioFeed, FastForwardAndSleepStopTheSoundUntilTheyEnd) {
  load();
  std::vector<bool> running;
  afterPass = [&](int pass) {
    running.push_back(headlessAudio().running);
    if (pass == 2) headlessPostKey(KEY_TAB);
    if (pass == 4) headlessPostKey(KEY_TAB, false);
    if (pass == 5) headlessPostFocus(false);
    if (pass == 7) headlessPostFocus(true);
  };
  run(8);
  EXPECT_EQ(running, (std::vector<bool>{true, true, false, false, true, false, false, true}));
  EXPECT_EQ(state.audio.counts.starts, 3u);
  EXPECT_EQ(state.audio.counts.framesHeard, 4u);
}

// No device to be had: a line in the message log, and the game runs unheard.
TEST_F(AudioFeed, NoDeviceIsNotedAndTheGameRunsOn) {
  headlessAudioFailOpen(true);
  load();
  run(3);
  EXPECT_FALSE(state.audio.open);
  EXPECT_EQ(headlessAudio().queuedTotal, 0u);
  EXPECT_EQ(heard.size(), 0u);
  EXPECT_EQ(queuedAt.size(), 3u);
  messageLogClose();
  EXPECT_NE(
      readFile("bravik.log").find("Sound: no audio output (no audio device); the game is not heard.\r\n"),
      std::string::npos);
}

// New values from the set-up dialog: a new rate restarts the output stage and
// reopens the device at it, Sound no closes it, Sound yes opens it again, and
// a new volume alone only changes the volume.
TEST_F(AudioFeed, NewSoundSettingsRestartWhatTheyNeed) {
  load();
  std::vector<uint32_t> rates, opens;
  afterPass = [&](int pass) {
    rates.push_back(headlessAudio().open ? headlessAudio().rate : 0);
    opens.push_back(headlessAudio().opens);
    if (pass == 2) applySoundSettings(state.audio, {true, 44100, 100});
    if (pass == 3) applySoundSettings(state.audio, {true, 44100, 40});
    if (pass == 4) applySoundSettings(state.audio, {false, 44100, 40});
    if (pass == 5) applySoundSettings(state.audio, {true, 300000, 40});  // clamped
  };
  run(6);
  EXPECT_EQ(rates, (std::vector<uint32_t>{48000, 48000, 44100, 44100, 0, 192000}));
  EXPECT_EQ(opens, (std::vector<uint32_t>{1, 1, 2, 2, 2, 3}));
  EXPECT_EQ(settings.volume, 40);
  EXPECT_EQ(settings.sampleRate, 192000);
  EXPECT_EQ(engineFrameSound().rate, 192000u);
}

}  // namespace
