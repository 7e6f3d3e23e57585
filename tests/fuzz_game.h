// The stripes test game loaded for a fuzzer, in a folder of its own under
// the temporary folder (removed when the fuzzer ends); the fuzzer's current
// folder stays as it was. Its frames are begun.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "control/engine.h"
#include "platform/headless/headless_platform.h"
#include "tests/headless/runner_game.h"

inline bool loadStripesForFuzzing(const char* tag) {
  std::string folder =
      std::filesystem::temp_directory_path() / (std::string(tag) + "." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path home = std::filesystem::current_path();
  if (chdir(folder.c_str()) != 0) return false;
  static std::string made;
  made = folder;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
  });
  writeFile("stripes.drv", runner_game::driver());
  writeFile("p.bin", runner_game::programRom());
  writeFile("g.bin", runner_game::graphicsRom());
  writeFile("bravik.ini", "ColourDepth 8\nSound no\n");
  headlessEchoMessageBoxes(nullptr);
  const std::string here = folder + "/";
  if (!engineStart() || engineLoadGame("stripes.drv", EngineDirectories{here, here}).failure) return false;
  if (chdir(home.c_str()) != 0) return false;
  engineBeginFrames();
  return true;
}
