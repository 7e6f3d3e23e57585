// A run of the engine on the debugger's test game (debug_game.s on the
// 68000, debug_sound.s on the sound board's Z80) in a folder of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/settings.h"
#include "control/debug.h"
#include "control/engine.h"
#include "debug_game_symbols.h"
#include "debug_sound_symbols.h"
#include "platform/headless/headless_platform.h"
#include "tests/debug/gdb_client.h"
#include "tests/headless/runner_game.h"
#include "tests/test_support.h"

// Builds a small game set in a temporary folder, starts the engine on it and gives debugger tests
// helpers to run frames and read the held machine. SetUp writes the driver, ROM and settings files
// before it starts the engine and loads the game. A test then sets points, calls runUntilHeld,
// inspects the machine and lets it go. Points, traces and the loaded game live outside the fixture
// object, so TearDown undoes them.
inline std::string debugTestDriver() {
  return "[general] GAMENAME \"Debugger Test\" DIRECTORY dbgtest\n"
         "[graphics] gfx 2000 LOADROM g.bin 2000 0\n"
         "  DECODECHARS 10 0 1000 DECODESPRITES 1 0 1000 10 DECODESCROLL2 1 0 1000 10 DECODESCROLL3 1 0 1000 "
         "40\n"
         "ROMSIZE 10000\n[program] LOADROM16SWAP p.bin 10000 0\n"
         "[sound] Z80ROM 8000 LOADROM z.bin 8000 0\n"
         "[programRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM\n"
         "[dataReadByteRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM\n"
         "[dataReadWordRegions] 0 ffff MAINROM ff0000 ffffff MAINRAM\n"
         "[dataWriteByteRegions] ff0000 ffffff MAINRAM\n"
         "[dataWriteWordRegions] ff0000 ffffff MAINRAM\n"
         "[configuration] LAYERCONTROL 66 SCROLL1BASE 0 SCROLL1COUNT 10 SCROLL2BASE 0 SCROLL2COUNT 1\n"
         "  SCROLL3BASE 0 SCROLL3COUNT 1 PRIORITY 68 6a 6c 6e MASKS 0 4 8 0 UNUSED 0 FORCESCROLL2 0\n";
}

class DebugGame : public testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    headlessClearRecords();
    std::filesystem::create_directories("drv");
    std::filesystem::create_directories("roms");
    writeFile("drv/dbgtest.drv", debugTestDriver());
    // The program ROM in the host layout LOADROM16SWAP copies: each 68000 word low byte first.
    std::string program = readFile(std::string(DEBUG_TEST_PROGRAMS) + "/debug_game.bin");
    // The driver loads 10000 hex bytes, so the image is padded with zeros to that size.
    program.resize(0x10000, '\0');
    // Bytes 12 34 in the file become 34 12.
    for (size_t i = 0; i + 1 < program.size(); i += 2) std::swap(program[i], program[i + 1]);
    writeFile("roms/p.bin", program);
    std::string sound = readFile(std::string(DEBUG_TEST_PROGRAMS) + "/debug_sound.bin");
    sound.resize(0x8000, '\0');
    writeFile("roms/z.bin", sound);
    writeFile("roms/g.bin", runner_game::graphicsRom());
    writeFile("bravik.ini", "Drvdir drv/\nRomdir roms/\nColourDepth 8\nSound no\n" + extraSettings());
    ASSERT_TRUE(engineStart());
    load("dbgtest");
  }
  void TearDown() override {
    debugClearPoints();
    for (uint32_t v = 0; v < 256; ++v) debugBreakOnVector(v, false);
    debugSetTraceDepth(DEBUG_68000, 0);
    debugSetTraceDepth(DEBUG_Z80, 0);
    debugSetTraceSink(DEBUG_68000, nullptr, nullptr);
    debugSetTraceSink(DEBUG_Z80, nullptr, nullptr);
    debugSetAddressErrors(false);
    engineUnloadGame();
    engineStop();
    resetSettings();
    dir.leave();
  }
  // SetUp calls this after construction, so a derived fixture's override is the one that runs; its
  // lines go last in bravik.ini.
  virtual std::string extraSettings() { return ""; }

  // Loads a game (the one loaded first unloaded), the loader's standard
  // output kept out of the test's, and begins its frames.
  static void load(const char* name) {
    if (engineGameLoaded()) engineUnloadGame();
    testing::internal::CaptureStdout();
    EngineMessages loaded = engineLoadGame(name);
    // The capture ends before the assertion, which returns from load on failure and would leave
    // the output captured.
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(loaded.failure) << loaded.failure.text;
    engineBeginFrames();
  }

  // Runs frames until the debugger holds the game; false when it does not
  // within that many calls.
  static bool runUntilHeld(int calls = 20) {
    EngineInput input{};
    // The hold is tested before each call, so a game already held gives true with no frame run;
    // let it go with debugContinue or a step first.
    for (int i = 0; i < calls && !debugHolding(); ++i) engineRunFrame(input);
    return debugHolding();
  }
  static void runFrames(int frames) {
    EngineInput input{};
    for (int i = 0; i < frames; ++i) engineRunFrame(input);
  }
  static uint32_t reg(DebugCpu cpu, int32_t index) {
    // A failed read is recorded but does not end the test, so the caller then gets this fixed
    // value, not an uninitialised one.
    uint32_t v = 0xDEADBEEF;
    EXPECT_TRUE(debugRegister(cpu, index, &v));
    return v;
  }
  static uint32_t pc68000() { return reg(DEBUG_68000, DEBUG_68000_PC); }
  static uint32_t pcZ80() { return reg(DEBUG_Z80, DEBUG_Z80_PC); }
  static uint32_t peekLong(uint32_t address) {
    uint8_t b[4];
    EXPECT_EQ(debugPeek(DEBUG_68000, address, b, 4), 4u);
    // Big-endian: bytes 12 34 56 78 give 0x12345678. The first byte is made unsigned because 0x80
    // << 24 does not fit an int.
    return uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
  }
  static std::vector<uint8_t> state() {
    std::vector<uint8_t> bytes(engineStateSize());
    EXPECT_FALSE(engineSaveState(bytes.data(), uint32_t(bytes.size())));
    return bytes;
  }

  TempDir dir;
};
