// Writes the sound benchmark's game into a folder: the demo's driver with its
// [sound] section replaced (demo_sound.drv), its two sound ROMs and a
// bravik.ini that finds everything there. The demo's ROM set is copied in by
// the build.
//   make-sound-game OUT_DIR PLAYER.bin DEMO.drv
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/host_files.h"
#include "bench/soundboard/sound_game.h"

namespace {

std::string readAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeAll(const std::string& path, const std::string& bytes) {
  WriteResult written = replaceFile(path.c_str(), bytes.data(), bytes.size());
  if (!written.ok())
    std::fprintf(stderr, "make-sound-game: cannot write %s: %s\n", path.c_str(),
                 writeProblemText(written).c_str());
  return written.ok();
}

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The demo's own [sound] section, up to the next section header, taken out:
// the first [sound] of a driver is the one that counts.
std::string withoutSound(std::string driver) {
  size_t start = driver.find("\n[sound]");
  if (start == std::string::npos) return driver;
  size_t end = driver.find("\n[", start + 1);
  driver.erase(start + 1, end == std::string::npos ? std::string::npos : end - start);
  return driver;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: make-sound-game OUT_DIR PLAYER.bin DEMO.drv\n", stderr);
    return 2;
  }
  const std::string out = std::string(argv[1]) + "/";
  std::string code = readAll(argv[2]);
  std::string driver = readAll(argv[3]);
  if (code.empty() || driver.empty()) {
    std::fprintf(stderr, "make-sound-game: cannot read %s or %s\n", argv[2], argv[3]);
    return 1;
  }
  driver = withoutSound(driver) +
           "\n# The sound board: the busy player program and a drum hit. #\n"
           "[sound]\nZ80ROM 18000\nLOADROM sound_player.bin 18000 0\n"
           "SAMPLEROM 20000\nLOADROM sound_samples.bin 20000 0\n";
  bool written = writeAll(out + "demo_sound.drv", driver) &&
                 writeAll(out + "sound_player.bin", text(sound_game::program({code.begin(), code.end()}))) &&
                 writeAll(out + "sound_samples.bin", text(sound_game::samples())) &&
                 writeAll(out + "bravik.ini", "Romdir ./\nDrvdir ./\nThrottle no\n");
  if (!written) std::fprintf(stderr, "make-sound-game: cannot write into %s\n", argv[1]);
  return written ? 0 : 1;
}
