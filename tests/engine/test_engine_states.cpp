// Saved states through the engine interface: a game goes on from a loaded
// state exactly as it went on from the saved moment, in the same run and in
// a new one; every state that does not fit is refused with its cause and
// leaves the game as it was; an interrupted save keeps the older file; the
// dumps hold the memories they copy.
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "base/host_files.h"
#include "base/settings.h"
#include "control/input_ports.h"
#include "control/save_state.h"
#include "cpu68k/cpu68k.h"
#include "machine/eeprom.h"
#include "machine/game_sound.h"
#include "machine/rom_loader.h"
#include "tests/engine/engine_fixture.h"
#include "tests/machine/eeprom_port.h"
#include "video/video.h"

namespace {

std::vector<uint8_t> saveState() {
  std::vector<uint8_t> state(engineStateSize());
  Failure saved = engineSaveState(state.data(), uint32_t(state.size()));
  EXPECT_FALSE(saved) << saved.text;
  return state;
}

// The demo's controls of frame n: the ship steered and firing in a pattern
// that changes often, with a coin and a start early on.
EngineInput controlsOf(uint32_t n) {
  EngineInput input{};
  EnginePlayer& p = input.players[0];
  p.coin = n % 200 == 20;
  p.start = n % 200 == 40;
  p.left = (n / 17) % 3 == 0;
  p.right = (n / 17) % 3 == 2;
  p.up = (n / 23) % 2 == 0;
  p.down = !p.up && n % 5 == 0;
  p.buttons[0] = n % 7 < 3;
  return input;
}

// The frames' picture and sound, hashed as FNV-1a over both.
struct Frames {
  uint64_t pictures = 0xcbf29ce484222325ull;
  uint64_t sound = 0xcbf29ce484222325ull;
  uint32_t samples = 0;
  int32_t loudest = 0;
};

Frames runFrames(uint32_t first, uint32_t count) {
  Frames run;
  for (uint32_t n = first; n < first + count; ++n) {
    engineRunFrame(controlsOf(n));
    run.pictures = (run.pictures ^ frameHash(engineFrame())) * 0x100000001b3ull;
    EngineSound sound = engineFrameSound();
    for (uint32_t i = 0; i < sound.count; ++i) {
      run.sound = (run.sound ^ uint16_t(sound.samples[i])) * 0x100000001b3ull;
      run.loudest = std::max(run.loudest, std::abs(int32_t(sound.samples[i])));
    }
    run.samples += sound.count;
  }
  return run;
}

void setByte(std::vector<uint8_t>& state, size_t at, uint8_t value) { state[at] = value; }

void putLe32(std::vector<uint8_t>& state, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) state[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// The CRC-32 made again, for a state changed on purpose past the CRC.
void sealAgain(std::vector<uint8_t>& state) {
  // zlib's CRC-32 over all but the last four bytes.
  uint32_t crc = uint32_t(crc32(0L, nullptr, 0));
  crc = uint32_t(crc32(crc, state.data(), uInt(state.size() - STATE_CRC_SIZE)));
  putLe32(state, state.size() - STATE_CRC_SIZE, crc);
}

// Where the chunk with the tag starts (its tag), or 0.
size_t chunkAt(const std::vector<uint8_t>& state, const char* tag) {
  size_t at = STATE_HEADER_SIZE + state[16];
  while (at + STATE_CHUNK_HEADER_SIZE <= state.size() - STATE_CRC_SIZE) {
    if (std::memcmp(&state[at], tag, 4) == 0) return at;
    uint32_t length =
        uint32_t(state[at + 4] | state[at + 5] << 8 | state[at + 6] << 16 | state[at + 7] << 24);
    at += STATE_CHUNK_HEADER_SIZE + length;
  }
  return 0;
}

class States : public EngineRun {
 protected:
  void SetUp() override {
    EngineRun::SetUp();
    if (!demoBuilt()) GTEST_SKIP() << "the demo's ROM set is not built";
    addDemo();
    writeFile("bravik.ini", "Drvdir drv/\nRomdir roms/\nColourDepth 32\nSound yes\n");
    ASSERT_TRUE(engineStart());
    EngineMessages loaded = load("demo");
    ASSERT_FALSE(loaded.failure) << loaded.failure.text;
    engineBeginFrames();
  }
};

// N frames, a save, M frames; the load then gives the same M frames, the
// same machine after them, and the frame counter of the saved moment.
TEST_F(States, TheDemoGoesOnFromALoadedStateAsFromTheSavedMoment) {
  const uint32_t N = 300, M = 240;
  runFrames(0, N);
  std::vector<uint8_t> saved = saveState();
  EXPECT_EQ(engineFrameCount(), N);
  Frames straight = runFrames(N, M);
  std::vector<uint8_t> after = saveState();
  EXPECT_EQ(engineFrameCount(), N + M);

  Failure loaded = engineLoadState(saved.data(), uint32_t(saved.size()));
  ASSERT_FALSE(loaded) << loaded.text;
  EXPECT_EQ(engineFrameCount(), N);
  EXPECT_EQ(saveState(), saved) << "a loaded state saves as it was";
  Frames again = runFrames(N, M);
  EXPECT_EQ(again.pictures, straight.pictures);
  EXPECT_EQ(saveState(), after) << "the machine after the frames differs";
  EXPECT_GT(straight.samples, 0u);
}

// The sound after a load starts from the output stage's silence, so two
// loads of the same state are compared: the sound follows the state, not
// what ran before the load.
TEST_F(States, TheDemoSoundsTheSameFromTheSameLoadedState) {
  const uint32_t N = 300, M = 240;
  runFrames(0, N);
  std::vector<uint8_t> saved = saveState();
  ASSERT_NE(chunkAt(saved, "SND "), 0u) << "the demo's state should hold its sound board";
  Frames straight = runFrames(N, M);
  ASSERT_FALSE(engineLoadState(saved.data(), uint32_t(saved.size())));
  Frames first = runFrames(N, M);
  runFrames(N + M, 100);
  ASSERT_FALSE(engineLoadState(saved.data(), uint32_t(saved.size())));
  Frames second = runFrames(N, M);
  EXPECT_EQ(first.pictures, straight.pictures);
  EXPECT_GT(first.loudest, 1000) << "the demo's music should be heard";
  EXPECT_EQ(second.sound, first.sound);
  EXPECT_EQ(second.samples, first.samples);
}

// A state file written by one program and loaded by the next: the same
// frames follow (the desktop's and the runner's way to a state).
TEST_F(States, AStateFileCarriesTheGameIntoANewRun) {
  runFrames(0, 200);
  ASSERT_FALSE(engineSaveStateFile("states/demo.s1"));
  Frames straight = runFrames(200, 120);
  std::vector<uint8_t> after = saveState();
  // The sound from the loaded moment, in this run (a load starts the output afresh).
  ASSERT_FALSE(engineLoadStateFile("states/demo.s1"));
  Frames heard = runFrames(200, 120);
  engineUnloadGame();
  engineStop();

  ASSERT_TRUE(engineStart());
  ASSERT_FALSE(load("demo").failure);
  engineBeginFrames();
  Failure loaded = engineLoadStateFile("states/demo.s1");
  ASSERT_FALSE(loaded) << loaded.text;
  Frames again = runFrames(200, 120);
  EXPECT_EQ(again.pictures, straight.pictures);
  EXPECT_EQ(saveState(), after);
  EXPECT_EQ(again.sound, heard.sound);
  EXPECT_EQ(again.samples, heard.samples);
  EXPECT_GT(again.loudest, 1000) << "the demo's music should be heard";
}

// The frame-skip counter is the saving run's: a load into a run with less
// frame skip draws the next frame (the counter never runs on to 255), and
// one into the same frame skip draws the frames the saving run drew.
TEST_F(States, TheFrameSkipCounterIsTakenWithinTheRunsFrameSkip) {
  engineSetFrameSkip(4);
  runFrames(0, 3);  // drawn, skipped, skipped: two frames counted
  std::vector<uint8_t> saved = saveState();
  std::vector<bool> drawnThen;
  for (int i = 0; i < 12; ++i) drawnThen.push_back(engineRunFrame(EngineInput{}));
  for (int32_t frameSkip : {4, 0, 1}) {
    SCOPED_TRACE(frameSkip);
    engineSetFrameSkip(frameSkip);
    ASSERT_FALSE(engineLoadState(saved.data(), uint32_t(saved.size())));
    std::vector<bool> drawn;
    for (int i = 0; i < 12; ++i) drawn.push_back(engineRunFrame(EngineInput{}));
    if (frameSkip == 4) {
      EXPECT_EQ(drawn, drawnThen);
    } else {
      EXPECT_TRUE(drawn[0]) << "the first frame after the load is drawn";
      EXPECT_EQ(std::count(drawn.begin(), drawn.end(), true), 12 / (frameSkip + 1));
    }
  }
}

struct Refusal {
  const char* label;
  std::function<void(std::vector<uint8_t>&)> spoil;
  const char* cause;  // words of the message
};

// Each spoilt state is refused with its cause, and the game is exactly as it
// was: the same machine, and the same frames after the refusal.
TEST_F(States, AStateThatDoesNotFitIsRefusedAndTheGameRunsOnUnchanged) {
  runFrames(0, 150);
  const std::vector<uint8_t> good = saveState();
  runFrames(150, 60);
  const std::vector<uint8_t> now = saveState();

  const Refusal refusals[] = {
      {"truncated", [](std::vector<uint8_t>& s) { s.erase(s.end() - 1000, s.end()); }, "cut short"},
      {"header only", [](std::vector<uint8_t>& s) { s.resize(10); }, "cut short"},
      {"flipped byte", [](std::vector<uint8_t>& s) { s[s.size() / 2] ^= 0x10; }, "CRC-32"},
      {"flipped CRC", [](std::vector<uint8_t>& s) { s.back() ^= 1; }, "CRC-32"},
      {"other version", [](std::vector<uint8_t>& s) { putLe32(s, 8, STATE_FORMAT_VERSION + 1); },
       "state format 2"},
      {"not a state", [](std::vector<uint8_t>& s) { s[0] = 'X'; }, "not a saved state"},
      {"longer", [](std::vector<uint8_t>& s) { s.push_back(0); }, "is not the"},
      {"other set",
       [](std::vector<uint8_t>& s) {
         s[STATE_HEADER_SIZE] = 'x';
         sealAgain(s);
       },
       "belongs to the game 'xemo'"},
      {"a part's length",
       [](std::vector<uint8_t>& s) {
         putLe32(s, chunkAt(s, "MRAM") + 4, 65534);
         sealAgain(s);
       },
       "part 'MRAM' has 65534 bytes, and this game's has 65536"},
      {"a part's tag",
       [](std::vector<uint8_t>& s) {
         std::memcpy(&s[chunkAt(s, "VREG")], "VRAM", 4);
         sealAgain(s);
       },
       "'VRAM' stands where this game has its part 'VREG'"},
      {"an impossible EEPROM",
       [](std::vector<uint8_t>& s) {
         size_t payload = chunkAt(s, "EEPR") + STATE_CHUNK_HEADER_SIZE;
         putLe32(s, payload + eepromSize() + EEPROM_MAX_SERIAL_BITS, 60);  // command bits
         sealAgain(s);
       },
       "more command bits"},
      {"a damaged sound board",
       [](std::vector<uint8_t>& s) {
         std::memcpy(&s[chunkAt(s, "SND ") + STATE_CHUNK_HEADER_SIZE], "Z81 ", 4);
         sealAgain(s);
       },
       "the sound board's part does not fit this game's board"},
      {"a latched press on no control",
       [](std::vector<uint8_t>& s) {
         putLe32(s, chunkAt(s, "INPT") + STATE_CHUNK_HEADER_SIZE + 49, 0x80);  // the system port's latches
         sealAgain(s);
       },
       "a latched press is on no control"},
      {"a control half pressed",
       [](std::vector<uint8_t>& s) {
         setByte(s, chunkAt(s, "INPT") + STATE_CHUNK_HEADER_SIZE + 3, 2);
         sealAgain(s);
       },
       "neither pressed nor released"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.label);
    std::vector<uint8_t> spoilt = good;
    r.spoil(spoilt);
    Failure refused = engineLoadState(spoilt.data(), uint32_t(spoilt.size()));
    EXPECT_EQ(refused.cause, FailureCause::StateRefused);
    EXPECT_NE(refused.text.find(r.cause), std::string::npos) << refused.text;
    EXPECT_EQ(saveState(), now) << "the refused load changed the game";
  }

  // Files: a missing one, and a state of another game (the stripes).
  Failure missing = engineLoadStateFile("states/demo.s4");
  EXPECT_EQ(missing.cause, FailureCause::StateRefused);
  EXPECT_EQ(missing.text, "There is no saved state 'states/demo.s4'.");
  Frames expected = runFrames(210, 30);
  ASSERT_FALSE(engineLoadState(now.data(), uint32_t(now.size())));

  engineUnloadGame();
  ASSERT_FALSE(load("stripes").failure);
  ASSERT_FALSE(engineSaveStateFile("states/stripes.s1"));
  engineUnloadGame();
  ASSERT_FALSE(load("demo").failure);
  ASSERT_FALSE(engineLoadState(now.data(), uint32_t(now.size())));
  Failure other = engineLoadStateFile("states/stripes.s1");
  EXPECT_NE(other.text.find("belongs to the game 'stripes', and the running game is 'demo'"),
            std::string::npos)
      << other.text;
  EXPECT_EQ(saveState(), now);
  EXPECT_EQ(runFrames(210, 30).pictures, expected.pictures) << "the game does not run on as before";
}

#ifndef _WIN32
void killSelf(const char*) { raise(SIGKILL); }

// A save killed between writing its temporary file and the rename leaves the
// state saved before; the next save clears the leftover and replaces it.
TEST_F(States, ASaveKilledBeforeItsRenameKeepsTheStateSavedBefore) {
  runFrames(0, 60);
  ASSERT_FALSE(engineSaveStateFile("states/demo.s2"));
  const std::string before = readFile("states/demo.s2");
  runFrames(60, 60);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    hostFilesBeforeRename(killSelf);
    Failure ignored = engineSaveStateFile("states/demo.s2");
    _exit(ignored ? 3 : 4);  // not reached: the hook ends the process
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  const std::string leftover = "demo.s2." + std::to_string(child) + "-";
  std::set<std::string> names = entries("states");
  ASSERT_EQ(names.size(), 2u) << "the child did not get to its rename";
  EXPECT_EQ(names.begin()->rfind("demo.s2", 0), 0u);
  EXPECT_EQ(std::next(names.begin())->rfind(leftover, 0), 0u) << *std::next(names.begin());
  EXPECT_EQ(readFile("states/demo.s2"), before);
  Failure loaded = engineLoadStateFile("states/demo.s2");
  EXPECT_FALSE(loaded) << loaded.text;

  runFrames(60, 10);
  std::vector<uint8_t> newer = saveState();
  ASSERT_FALSE(engineSaveStateFile("states/demo.s2"));
  EXPECT_EQ(entries("states"), std::set<std::string>{"demo.s2"});
  EXPECT_EQ(readFile("states/demo.s2"), std::string(newer.begin(), newer.end()));
}
#endif

// A save that cannot be written says why and keeps the older file.
TEST_F(States, AFailedSaveSaysWhyAndKeepsTheOlderFile) {
  ASSERT_FALSE(engineSaveStateFile("states/demo.s3"));
  const std::string before = readFile("states/demo.s3");
  runFrames(0, 30);
  hostFilesFailNextWrite(ENOSPC);
  Failure full = engineSaveStateFile("states/demo.s3");
  EXPECT_EQ(full.cause, FailureCause::FileError);
  EXPECT_NE(full.text.find("No space left on device"), std::string::npos) << full.text;
  EXPECT_EQ(readFile("states/demo.s3"), before);
  EXPECT_FALSE(fileExists("states/demo.s3.tmp"));

  writeFile("blocked", "a file where the folder would be");
  Failure blocked = engineSaveStateFile("blocked/demo.s1");
  EXPECT_EQ(blocked.cause, FailureCause::FileError);
  EXPECT_NE(blocked.text.find("the folder 'blocked' cannot be made"), std::string::npos) << blocked.text;
}

// Statedir names the folder of the slots, made at the first save.
TEST_F(States, SlotsAreFilesOfTheSetUnderStatedir) {
  EXPECT_EQ(engineStateFilePath(1), "states/demo.s1");
  EXPECT_EQ(engineStateFilePath(9), "states/demo.s9");
  EXPECT_EQ(engineStateFilePath(0), "");
  EXPECT_EQ(engineStateFilePath(10), "");
  settings.statedir = "saved/here";
  EXPECT_EQ(engineStateFilePath(5), "saved/here/demo.s5");
  ASSERT_FALSE(engineSaveStateFile(engineStateFilePath(5).c_str()));
  EXPECT_TRUE(fileExists("saved/here/demo.s5"));
}

// The 68000's view of a directly mapped block: the byte at address a.
std::vector<uint8_t> inCpuOrder(const uint8_t* block, size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t a = 0; a < size; ++a) {
    uint16_t word;
    std::memcpy(&word, block + (a & ~size_t(1)), 2);
    bytes[a] = uint8_t(a & 1 ? word : word >> 8);
  }
  return bytes;
}

std::vector<uint8_t> dumped(EngineDump what) {
  std::string path;
  Failure written = engineDump(what, "dumps", &path);
  EXPECT_FALSE(written) << written.text;
  std::string bytes = readFile(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST_F(States, DumpsHoldTheMemoriesTheyCopy) {
  runFrames(0, 300);
  for (int d = 0; d < ENGINE_DUMP_COUNT; ++d) EXPECT_TRUE(engineCanDump(EngineDump(d))) << d;
  std::vector<uint8_t> ram = dumped(ENGINE_DUMP_RAM);
  EXPECT_EQ(ram, inCpuOrder(board.mainRam, MAINRAM_SIZE));
  EXPECT_NE(ram, std::vector<uint8_t>(MAINRAM_SIZE, 0)) << "the demo's RAM is still empty";
  EXPECT_EQ(dumped(ENGINE_DUMP_ROM), inCpuOrder(programRom(), programRomSize()));
  // The reset vector's PC as the 68000 fetches it.
  std::vector<uint8_t> rom = dumped(ENGINE_DUMP_ROM);
  EXPECT_EQ(uint32_t(rom[6] << 8 | rom[7]), cpuFetchWord(6));
  std::vector<uint8_t> qsound(qsound1Memory, qsound1Memory + QSOUND_SIZE);
  qsound.insert(qsound.end(), qsound2Memory, qsound2Memory + QSOUND_SIZE);
  EXPECT_EQ(dumped(ENGINE_DUMP_QSOUND_RAM), qsound);
  EXPECT_EQ(dumped(ENGINE_DUMP_EEPROM),
            std::vector<uint8_t>(eepromContents(), eepromContents() + eepromSize()));
  const SoundBoard* sound = gameSoundBoard();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(dumped(ENGINE_DUMP_Z80_RAM),
            std::vector<uint8_t>(sound->state.ram, sound->state.ram + SOUND_RAM_SIZE));
  std::vector<uint8_t> messages = dumped(ENGINE_DUMP_MESSAGES);
  std::string logText = log();
  EXPECT_EQ(std::string(messages.begin(), messages.end()), logText);
  EXPECT_NE(logText.find("Allocating"), std::string::npos);
  EXPECT_TRUE(fileExists("dumps/demo-ram.bin"));
  EXPECT_TRUE(fileExists("dumps/demo-z80ram.bin"));
}

// The stripes game maps no QSound window and has no sound board: those two
// dumps have nothing to copy; without a game there is nothing at all.
TEST_F(EngineRun, DumpsWithNothingToCopyAreRefused) {
  ASSERT_TRUE(engineStart());
  for (int d = 0; d < ENGINE_DUMP_COUNT; ++d) EXPECT_FALSE(engineCanDump(EngineDump(d))) << d;
  EXPECT_EQ(engineStateSize(), 0u);
  EXPECT_EQ(engineSaveStateFile("states/x.s1").cause, FailureCause::NotAvailable);
  ASSERT_FALSE(load("stripes").failure);
  EXPECT_TRUE(engineCanDump(ENGINE_DUMP_RAM));
  EXPECT_TRUE(engineCanDump(ENGINE_DUMP_ROM));
  EXPECT_TRUE(engineCanDump(ENGINE_DUMP_EEPROM));
  EXPECT_FALSE(engineCanDump(ENGINE_DUMP_QSOUND_RAM));
  EXPECT_FALSE(engineCanDump(ENGINE_DUMP_Z80_RAM));
  std::string path;
  EXPECT_EQ(engineDump(ENGINE_DUMP_Z80_RAM, "dumps", &path).cause, FailureCause::NotAvailable);
  EXPECT_FALSE(fileExists(path));
}

// A press latched but not yet read by the game is part of the state: after a
// load the port still answers it once.
TEST_F(EngineRun, ALatchedPressIsKeptByTheState) {
  ASSERT_TRUE(engineStart());
  ASSERT_FALSE(load("stripes").failure);
  EngineInput tap{};
  tap.players[0].buttons[0] = true;
  inputPortsSetState(tap);
  inputPortsSetState(EngineInput{});  // let go before any read
  EXPECT_EQ(player1Port() & 0x10, 0) << "the tap is latched";
  std::vector<uint8_t> saved = saveState();
  inputPort2ReadByte(0, nullptr);  // the game reads it: the latch is gone
  EXPECT_EQ(player1Port() & 0x10, 0x10);
  ASSERT_FALSE(engineLoadState(saved.data(), uint32_t(saved.size())));
  EXPECT_EQ(player1Port() & 0x10, 0) << "the loaded state holds the tap again";
}

// The stripes game without a sound board: its state has no sound part, and
// the state still carries its frames.
TEST_F(EngineRun, AGameWithoutASoundBoardHasNoSoundPart) {
  ASSERT_TRUE(engineStart());
  ASSERT_FALSE(load("stripes").failure);
  engineBeginFrames();
  EngineInput fire{};
  fire.players[0].buttons[0] = true;
  for (int n = 0; n < 10; ++n) engineRunFrame(n % 3 ? fire : EngineInput{});
  std::vector<uint8_t> saved = saveState();
  EXPECT_EQ(chunkAt(saved, "SND "), 0u);
  EXPECT_NE(chunkAt(saved, "EEPR"), 0u);
  std::vector<uint64_t> straight;
  for (int n = 0; n < 10; ++n) {
    engineRunFrame(n % 2 ? fire : EngineInput{});
    straight.push_back(frameHash(engineFrame()));
  }
  ASSERT_FALSE(engineLoadState(saved.data(), uint32_t(saved.size())));
  for (int n = 0; n < 10; ++n) {
    engineRunFrame(n % 2 ? fire : EngineInput{});
    EXPECT_EQ(frameHash(engineFrame()), straight[size_t(n)]) << n;
  }
}

// The EEPROM file and saved states: the file holds a newer record than an
// older state (a later run's high score); loading that state and quitting
// keeps the file unless the game writes its EEPROM after the load, and what
// the game wrote before the load reaches the file first, or the load is
// refused.
struct StateEepromCase {
  const char* label;
  bool writeBefore;  // the game writes byte 7 before the state load
  bool diskFull;     // ... and the file cannot take it then
  bool writeAfter;   // the game writes byte 5 after the state load
};

void PrintTo(const StateEepromCase& c, std::ostream* out) { *out << c.label; }

class StateEeprom : public EngineRun, public testing::WithParamInterface<StateEepromCase> {};

TEST_P(StateEeprom, NeverRollsTheFileBackSilently) {
  const StateEepromCase& c = GetParam();
  const std::string older(128, 'o'), newer(128, 'n');
  ASSERT_TRUE(engineStart());
  writeFile("stripes.EPM", older);
  ASSERT_FALSE(load("stripes").failure);
  const std::vector<uint8_t> olderState = saveState();
  engineUnloadGame();
  writeFile("stripes.EPM", newer);

  ASSERT_FALSE(load("stripes").failure);
  std::string device = newer;
  if (c.writeBefore) {
    eeprom_port::writeWord(7, 0x17);
    device[7] = '\x17';
  }
  if (c.diskFull) hostFilesFailNextWrite(ENOSPC);
  Failure loaded = engineLoadState(olderState.data(), uint32_t(olderState.size()));
  std::string file = readFile("stripes.EPM");
  if (c.diskFull) {
    EXPECT_EQ(loaded.cause, FailureCause::StateRefused);
    EXPECT_NE(loaded.text.find("the EEPROM file 'stripes.EPM' could not be written first (No space left on "
                               "device), and the state would replace the high scores the game has written"),
              std::string::npos)
        << loaded.text;
    EXPECT_EQ(file, newer);
  } else {
    EXPECT_FALSE(loaded) << loaded.text;
    EXPECT_EQ(file, device) << "what the game wrote reaches the file before the state replaces it";
    device = older;
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(eepromContents()), 128), device);
  if (c.writeAfter) {
    eeprom_port::writeWord(5, 0x42);
    device[5] = '\x42';
    file = device;
  }
  EngineMessages unloaded = engineUnloadGame();
  EXPECT_TRUE(unloaded.notices.empty());
  EXPECT_EQ(readFile("stripes.EPM"), c.diskFull ? device : file);
  const bool kept = !c.diskFull && !c.writeAfter;
  EXPECT_EQ(log().find("The EEPROM file 'stripes.EPM' is kept as it is") != std::string::npos, kept);
}

INSTANTIATE_TEST_SUITE_P(Runs, StateEeprom,
                         testing::Values(StateEepromCase{"state_loaded_then_quit", false, false, false},
                                         StateEepromCase{"game_writes_after_the_load", false, false, true},
                                         StateEepromCase{"game_wrote_before_the_load", true, false, false},
                                         StateEepromCase{"disk_full_at_the_load", true, true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace

// A state file of format 1 as the emulator wrote it before GFXRAM existed
// (tests/engine/states/stripes_format1.st: the stripes game after 40 frames,
// X held from frame 20, so pen 1 is blue) still loads: the frame counter,
// the work RAM and the colours are the saved ones, and the game runs on.
TEST_F(EngineRun, AStateFileOfTheFirstFormatStillLoads) {
  ASSERT_TRUE(engineStart());
  ASSERT_FALSE(load("stripes").failure);
  engineBeginFrames();
  engineRunFrame(EngineInput{});
  Failure loaded = engineLoadStateFile(
      (std::string(BRAVIK_SOURCE_DIR) + "/tests/engine/states/stripes_format1.st").c_str());
  ASSERT_FALSE(loaded) << loaded.text;
  EXPECT_EQ(engineFrameCount(), 40u);
  const uint8_t* ram = board.mainRam;  // the interrupt count, a long at 0xFF0000
  EXPECT_EQ(uint32_t(ram[1] << 24 | ram[0] << 16 | ram[3] << 8 | ram[2]), 0x27u);
  EXPECT_EQ(board.colourTable[0x201], runner_game::BLUE);
  EXPECT_EQ(board.colourTable[0x202], runner_game::GREEN);
  engineRunFrame(EngineInput{});  // X is not held in this run: pen 1 is red again
  EXPECT_EQ(board.colourTable[0x201], runner_game::RED);
  EXPECT_EQ(engineFrameCount(), 41u);
}
