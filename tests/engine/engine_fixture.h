// A run of the engine in a folder of its own: bravik.ini, the drivers under
// drv/ and the ROM files under roms/, with the stripes game of the runner's
// tests and, once it is built, the demo.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/message_log.h"
#include "base/settings.h"
#include "control/engine.h"
#include "platform/headless/headless_platform.h"
#include "tests/headless/runner_game.h"
#include "tests/test_support.h"

inline const std::string DEMO_ARCHIVE = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";

// 64-bit FNV-1a over the picture's 384 x 224 pixels, as the headless runner
// hashes it.
inline uint64_t frameHash(const EngineFrame& frame) {
  uint64_t hash = 0xcbf29ce484222325ull;
  int32_t rowBytes = frame.width * (frame.depth == 32 ? 4 : 1);
  for (int y = 0; y < 224; ++y)
    for (int32_t x = 0; x < rowBytes; ++x)
      hash = (hash ^ frame.pixels[size_t(y) * frame.pitch + x]) * 0x100000001b3ull;
  return hash;
}

class EngineRun : public testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    headlessClearRecords();
    std::filesystem::create_directories("drv");
    std::filesystem::create_directories("roms");
    writeFile("drv/stripes.drv", runner_game::driver());
    writeFile("roms/p.bin", runner_game::programRom());
    writeFile("roms/g.bin", runner_game::graphicsRom());
    writeFile("bravik.ini", "Drvdir drv/\nRomdir roms/\nColourDepth 8\nSound no\n");
  }
  void TearDown() override {
    engineUnloadGame();
    engineStop();
    resetSettings();
    dir.leave();
  }
  bool demoBuilt() const { return fileExists(DEMO_ARCHIVE); }
  void addDemo() {
    copyOver(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", "drv/demo.drv");
    copyOver(DEMO_ARCHIVE, "roms/demo.zip");
  }
  // Loads with the loader's standard output kept out of the test's.
  static EngineMessages load(const char* name) {
    testing::internal::CaptureStdout();
    EngineMessages messages = engineLoadGame(name);
    testing::internal::GetCapturedStdout();
    return messages;
  }
  static std::string log() {
    messageLogFlush();
    return readFile("bravik.log");
  }
  TempDir dir;
};
