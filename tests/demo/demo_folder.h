// The demo's tests' run folder: drv/ with the demo's and the sf2 board's
// drivers, roms/ with the two ROM sets the build wrote, in the current folder.
#pragma once
#include <filesystem>
#include <string>

const std::string DEMO_BUILD = std::string(BRAVIK_BINARY_DIR) + "/demo";

inline void makeDemoFolders() {
  std::filesystem::create_directories("drv");
  std::filesystem::create_directories("roms");
  std::filesystem::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv", "drv/demo.drv");
  std::filesystem::copy_file(DEMO_BUILD + "/roms/demo.zip", "roms/demo.zip");
  std::filesystem::copy_file(std::string(BRAVIK_SOURCE_DIR) + "/drv/sf2.drv", "drv/sf2.drv");
  std::filesystem::copy_file(DEMO_BUILD + "/sf2/sf2.zip", "roms/sf2.zip");
}
