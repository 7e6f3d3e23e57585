// The sound board in a loaded game: the 68000's latch writes reach the Z80
// through the emulation step, the frame's samples come out at the output
// rate, a driver without [sound] runs silent as before, and a loaded state
// of the board restarts the output stage from the loaded moment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/settings.h"
#include "control/emulation.h"
#include "control/engine.h"
#include "control/frame_sound.h"
#include "control/game.h"
#include "machine/game_sound.h"
#include "machine/memory_map.h"
#include "tests/test_support.h"
#include "video/frame_buffer.h"

namespace {

std::string program(const char* name) {
#ifdef SOUND_TEST_PROGRAMS
  return readFile(std::string(SOUND_TEST_PROGRAMS) + "/" + name + ".bin");
#else
  (void)name;
  return "";
#endif
}

// The 68000 ROM in the host layout LOADROM16SWAP copies: each word low byte first.
std::string swapped(std::string bigEndian) {
  bigEndian.resize(0x10000, '\0');
  for (size_t i = 0; i + 1 < bigEndian.size(); i += 2) std::swap(bigEndian[i], bigEndian[i + 1]);
  return bigEndian;
}

// Phrase 1 from 0x400 to 0x13FF: codes that swing the decoder up and down.
std::string sampleRom() {
  std::string rom(0x10000, '\0');
  const uint8_t entry[8] = {0x00, 0x04, 0x00, 0x00, 0x13, 0xFF, 0, 0};
  for (int i = 0; i < 8; ++i) rom[8 + i] = char(entry[i]);
  for (int i = 0x400; i < 0x1400; ++i) rom[size_t(i)] = char((i / 8) % 2 ? 0x77 : 0xFF);
  return rom;
}

std::string driver(bool withSound) {
  std::string text =
      "[general] GAMENAME \"Sound Test\" DIRECTORY soundtest\n"
      "[graphics] gfx 2000 LOADROM g.bin 2000 0\n"
      "  DECODECHARS 10 0 1000 DECODESPRITES 1 0 1000 10 DECODESCROLL2 1 0 1000 10 DECODESCROLL3 1 0 1000 "
      "40\n"
      "ROMSIZE 10000\n[program] LOADROM16SWAP p.bin 10000 0\n";
  if (withSound) text += "[sound] Z80ROM 8000 LOADROM z.bin 8000 0 SAMPLEROM 10000 LOADROM s.bin 10000 0\n";
  return text +
         "[programRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM\n"
         "[dataReadByteRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM\n"
         "[dataReadWordRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM\n"
         "[dataWriteByteRegions] 800100 8001ff VIDEOPORTS ff0000 ffffff MAINRAM\n"
         "[dataWriteWordRegions] 800100 8001ff VIDEOPORTS ff0000 ffffff MAINRAM\n"
         "[configuration] LAYERCONTROL 66 SCROLL1BASE 0 SCROLL1COUNT 10 SCROLL2BASE 0 SCROLL2COUNT 1\n"
         "  SCROLL3BASE 0 SCROLL3COUNT 1 PRIORITY 68 6a 6c 6e MASKS 0 4 8 0 UNUSED 0 FORCESCROLL2 0\n";
}

class GameSound : public testing::Test {
 protected:
  void SetUp() override {
    z80 = program("latch_log");
    m68k = program("sound_commands");
    if (z80.empty() || m68k.empty())
      GTEST_SKIP() << "the test programs were not assembled (cross binutils missing)";
    dir.enter();
    resetSettings();
    messageLogOpen(std::nullopt);
    z80.resize(0x8000, '\0');
    writeFile("z.bin", z80);
    writeFile("p.bin", swapped(m68k));
    writeFile("g.bin", std::string(0x2000, '\0'));
    writeFile("s.bin", sampleRom());
    writeFile("sound.drv", driver(true));
    writeFile("silent.drv", driver(false));
    frame.assign(FRAME_BUFFER_SIZE, 0);
  }
  void TearDown() override {
    unloadGame();
    messageLogClose();
    resetSettings();
    dir.leave();
  }
  static int load(const char* name) {
    testing::internal::CaptureStdout();
    EngineMessages messages = loadGame(name);
    testing::internal::GetCapturedStdout();
    return messages.failure ? 0 : 1;
  }
  // Runs frames and returns their output samples.
  std::vector<int16_t> run(int frames) {
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i) {
      emulateFrame(frame.data());
      SoundSamples s = frameSoundSamples();
      out.insert(out.end(), s.data, s.data + s.count);
    }
    return out;
  }
  static double rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / s.size());
  }
  TempDir dir;
  std::string z80, m68k;
  std::vector<uint8_t> frame;
};

TEST_F(GameSound, LatchWritesOfThe68000ReachTheZ80InOrder) {
  ASSERT_EQ(load("sound.drv"), 1);
  SoundBoard* board = gameSoundBoard();
  ASSERT_NE(board, nullptr);
  emulationStart();
  run(12);
  const uint8_t* ram = board->state.ram;
  // Command 1, fade 0x40, the word write's low byte 0x21, command 0x22; the
  // even-byte write of 0x77 reached no latch.
  ASSERT_EQ(ram[0], 4);
  const uint8_t expected[] = {0, 0x01, 1, 0x40, 0, 0x21, 0, 0x22};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ram[0x100 + i], expected[i]) << i;
  EXPECT_EQ(board->state.latches[SOUND_COMMAND_LATCH], 0x22);
  // Phrase 1 plays on voice 0 and is heard in the frame's output.
  EXPECT_EQ(okiStatus(board->state.oki), 0xF1);
  EXPECT_GT(rms(run(4)), 200);
}

TEST_F(GameSound, EveryFrameGivesItsShareOfSamples) {
  settings.sampleRate = 44100;
  ASSERT_EQ(load("sound.drv"), 1);
  emulationStart();
  EXPECT_EQ(frameSoundRate(), 44100u);
  std::vector<int16_t> out = run(300);
  EXPECT_EQ(out.size(), 300u * 44100 * 25 / 1491);  // 300 frames: 221,830.99 samples
}

// The sound settings a host sets while a game runs: kept within their
// ranges, the output stage opened again for a new rate or for sound on or
// off, a new volume alone given to the running stage.
TEST_F(GameSound, SoundSettingsReopenTheOutputOnlyForANewRateOrOnOff) {
  settings.sampleRate = 44100;
  settings.volume = 100;
  ASSERT_EQ(load("sound.drv"), 1);
  emulationStart();
  struct Case {
    EngineSoundSettings set;
    bool reopened;
    EngineSoundSettings kept;
    uint32_t outputRate;
  } cases[] = {
      {{true, 44100, 40}, false, {true, 44100, 40}, 44100},
      {{true, 22050, 40}, true, {true, 22050, 40}, 22050},
      {{true, 22050, 250}, false, {true, 22050, 100}, 22050},
      {{true, 1, -7}, true, {true, 8000, 0}, 8000},
      {{true, 1000000, 60}, true, {true, 192000, 60}, 192000},
      {{false, 192000, 60}, true, {false, 192000, 60}, 0},
      {{true, 48000, 75}, true, {true, 48000, 75}, 48000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.set.on << " " << c.set.sampleRate << " Hz, volume " << c.set.volume);
    EXPECT_EQ(engineSetSoundSettings(c.set), c.reopened);
    const EngineSoundSettings now = engineSoundSettings();
    EXPECT_EQ(now.on, c.kept.on);
    EXPECT_EQ(now.sampleRate, c.kept.sampleRate);
    EXPECT_EQ(now.volume, c.kept.volume);
    EXPECT_EQ(frameSoundRate(), c.outputRate);
    EXPECT_EQ(run(60).size(), 60u * c.outputRate * 25 / 1491);
  }
}

TEST_F(GameSound, ADriverWithoutSoundRunsSilent) {
  ASSERT_EQ(load("sound.drv"), 1);
  EXPECT_EQ(dataTable(WRITE_BYTE_TABLE)[0].lastAddress, SOUND_COMMAND_LAST);
  unloadGame();
  ASSERT_EQ(load("silent.drv"), 1);
  EXPECT_EQ(gameSoundBoard(), nullptr);
  // The writes to 0x800180-0x800183 are ignored first, as for every driver before.
  for (DataTable table : {WRITE_BYTE_TABLE, WRITE_WORD_TABLE}) {
    EXPECT_EQ(dataTable(table)[0].firstAddress, 0x800180u);
    EXPECT_EQ(dataTable(table)[0].lastAddress, 0x800183u);
    EXPECT_EQ(dataTable(table)[1].firstAddress, 0x800100u);  // then the driver's video ports
  }
  emulationStart();
  std::vector<int16_t> out = run(60);
  EXPECT_EQ(out.size(), 60u * 48000 * 25 / 1491);  // 60 frames: 48,289.7 samples
  EXPECT_EQ(rms(out), 0);
}

// "Sound no": no samples at all, while the board runs as before.
TEST_F(GameSound, SoundOffMakesNoSamplesButRunsTheBoard) {
  settings.sound = 0;
  ASSERT_EQ(load("sound.drv"), 1);
  emulationStart();
  EXPECT_EQ(frameSoundRate(), 0u);
  EXPECT_TRUE(run(12).empty());
  EXPECT_EQ(gameSoundBoard()->state.ram[0], 4);
  EXPECT_EQ(soundBoardSamples(*gameSoundBoard()).count, 0u);
}

TEST_F(GameSound, LoadingAgainStartsTheBoardFromPowerOn) {
  ASSERT_EQ(load("sound.drv"), 1);
  emulationStart();
  run(12);
  unloadGame();
  ASSERT_EQ(load("sound.drv"), 1);
  EXPECT_EQ(gameSoundBoard()->state.ram[0], 0);
  EXPECT_EQ(gameSoundBoard()->state.z80.tStates, 0u);
  EXPECT_EQ(gameSoundBoard()->state.latches[SOUND_COMMAND_LATCH], 0xFF);
}

// The board's sound after a load is the saved board's, through an output
// stage started again: the same as the output stage restarted at the save.
TEST_F(GameSound, ALoadedStateRestartsTheOutputFromTheLoadedBoard) {
  ASSERT_EQ(load("sound.drv"), 1);
  emulationStart();
  run(12);  // the 68000's writes are done; phrase 1 plays for another second
  std::vector<uint8_t> saved(gameSoundStateSize());
  ASSERT_EQ(saved.size(), soundBoardStateSize(*gameSoundBoard()));
  gameSoundSaveState(saved.data());
  frameSoundSetVolume(settings.volume);  // restarts the output stage
  const std::vector<int16_t> fromSave = run(6);
  ASSERT_GT(rms(fromSave), 200);
  run(10);
  const uint32_t starts = gameSoundStarts();
  ASSERT_TRUE(gameSoundLoadState(saved.data(), uint32_t(saved.size())));
  EXPECT_EQ(gameSoundStarts(), starts + 1);
  EXPECT_TRUE(run(6) == fromSave);
}

TEST_F(GameSound, RefusedStatesLeaveTheBoardAndItsOutput) {
  ASSERT_EQ(load("silent.drv"), 1);
  EXPECT_EQ(gameSoundStateSize(), 0u);
  uint8_t none[4] = {};
  EXPECT_FALSE(gameSoundLoadState(none, sizeof none));
  unloadGame();

  ASSERT_EQ(load("sound.drv"), 1);
  emulationStart();
  run(12);
  std::vector<uint8_t> saved(gameSoundStateSize());
  gameSoundSaveState(saved.data());
  saved[0] ^= 0x20;  // "z80 " is not the Z80's tag
  const uint32_t starts = gameSoundStarts();
  EXPECT_FALSE(gameSoundLoadState(saved.data(), uint32_t(saved.size())));
  EXPECT_FALSE(gameSoundLoadState(saved.data(), 100));
  EXPECT_EQ(gameSoundStarts(), starts);
  std::vector<uint8_t> after(saved.size());
  gameSoundSaveState(after.data());
  saved[0] ^= 0x20;
  EXPECT_EQ(after, saved);
}

}  // namespace
