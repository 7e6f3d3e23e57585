// Loads a generated game from one zip archive through init (and reset), once
// with useSwap off and once with it on, each in a fresh process so that the
// peak resident memory of one load is not mixed with the other or with the
// archive generation. Besides the resident peak (which also counts heap
// memory the C library keeps after a free) it shows the peak of the tracked
// allocator's running total: ROM buffers, undecoded image, decoded sets.
//   bench_load [runs]        (default 3; the best time and the highest peak are shown)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/message_log.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "control/game.h"
#include "platform/headless/headless_platform.h"
#include "tests/machine/zip_builder.h"

namespace {

constexpr uint32_t GRAPHICS_FILE = 1u << 20;  // six files, 6 MiB of graphics
constexpr uint32_t PROGRAM_FILE = 0xC0000;    // two files, 1.5 MiB of program

const char* const DRIVER = R"([general] GAMENAME "Load Bench" DIRECTORY bench
[graphics] gfx 600000
  LOADROMEVENODD g1.bin g2.bin 100000 0
  LOADROMEVENODD g3.bin g4.bin 100000 200000
  LOADROMEVENODD g5.bin g6.bin 100000 400000
  DECODECHARS 8000 0 8
  DECODESPRITES 8000 0 8 100000
  DECODESCROLL2 8000 200000 8 100000
  DECODESCROLL3 2000 400000 8 f0000
ROMSIZE 180000
[program] LOADROMEVENODD p1.bin p2.bin c0000 0
[programRegions] 0 17ffff MAINROM ff0000 ffffff MAINRAM
[dataReadByteRegions] 0 17ffff MAINROM ff0000 ffffff MAINRAM
[dataReadWordRegions] 0 17ffff MAINROM ff0000 ffffff MAINRAM
[dataWriteByteRegions] ff0000 ffffff MAINRAM
[dataWriteWordRegions] ff0000 ffffff MAINRAM
[configuration] a 66 b 0 c 8000 d 0 e 8000 f 0 g 2000 h 68 6a 6c 6e i 0 8 10 0 j 0 k 0
)";

// ROM-like bytes: runs of empty pixels between noisy stretches, so deflate
// works about as hard as on real graphics.
std::string romBytes(uint32_t size, uint32_t seed) {
  std::string out(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (uint32_t i = 0; i < size; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    bool quiet = ((i >> 9) + seed) % 3 == 0;
    out[i] = quiet ? ((x & 7) ? '\xFF' : char(x >> 8)) : char(x >> 16);
  }
  return out;
}

std::string fileName(char kind, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%d.bin", kind, number);
  return name;
}

bool buildSet(const std::string& dir) {
  std::filesystem::create_directories(dir + "/drv");
  ZipArchiveLayout layout;
  for (int i = 1; i <= 6; ++i) {
    ZipEntryLayout e;
    e.name = fileName('g', i);
    e.data = romBytes(GRAPHICS_FILE, uint32_t(i));
    e.method = 8;
    layout.entries.push_back(e);
  }
  for (int i = 1; i <= 2; ++i) {
    ZipEntryLayout e;
    e.name = fileName('p', i);
    e.data = romBytes(PROGRAM_FILE, uint32_t(10 + i));
    // Reset vectors: stack 0x00FFFFF0, start 0x000100 (p1 holds the even bytes).
    const char* vectors = i == 1 ? "\x00\xFF\x00\x01" : "\xFF\xF0\x00\x00";
    e.data.replace(0, 4, vectors, 4);
    e.method = 8;
    layout.entries.push_back(e);
  }
  std::ofstream(dir + "/bench.zip", std::ios::binary) << buildZip(layout);
  std::ofstream(dir + "/drv/bench.drv") << DRIVER;
  return std::filesystem::file_size(dir + "/bench.zip") > 0;
}

long statusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  }
  return -1;
}

// One load in this process; writes "milliseconds peakKb baselineKb" to the
// result file.
int runChild(const char* dir, int useSwap, const char* resultPath) {
  if (chdir(dir) != 0) return 2;
  resetSettings();
  settings.useSwap = useSwap;
  if (!messageLogOpen(std::nullopt)) return 2;
  trackedReset();
  if (!std::freopen("/dev/null", "w", stdout)) return 2;
  headlessEchoMessageBoxes(stderr);
  long baseline = statusKb("VmRSS:");
  auto start = std::chrono::steady_clock::now();
  EngineMessages messages = loadGame("bench");
  showGameMessages(messages);
  int loaded = messages.failure ? 0 : 1;
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  long peak = statusKb("VmHWM:");
  long trackedPeakKb = long(trackedPeak() / 1024);
  unloadGame();
  std::ofstream(resultPath) << ms << " " << peak << " " << baseline << " " << trackedPeakKb << " " << loaded
                            << "\n";
  return loaded ? 0 : 3;
}

struct Result {
  double ms = 1e30;
  long peakKb = 0;
  long baselineKb = 0;
  long trackedPeakKb = 0;
};

bool measure(const std::string& self, const std::string& dir, int useSwap, Result& best) {
  std::string resultPath = dir + "/result.txt";
  pid_t pid = fork();
  if (pid == 0) {
    std::string swap = std::to_string(useSwap);
    execl(self.c_str(), self.c_str(), "--child", dir.c_str(), swap.c_str(), resultPath.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return false;
  Result r;
  int loaded = 0;
  std::ifstream(resultPath) >> r.ms >> r.peakKb >> r.baselineKb >> r.trackedPeakKb >> loaded;
  if (!loaded) return false;
  best.ms = std::min(best.ms, r.ms);
  best.peakKb = std::max(best.peakKb, r.peakKb);
  best.baselineKb = r.baselineKb;
  best.trackedPeakKb = std::max(best.trackedPeakKb, r.trackedPeakKb);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
    return runChild(argv[2], std::atoi(argv[3]), argv[4]);
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  char pattern[] = "/tmp/bravik-bench-load-XXXXXX";
  if (!mkdtemp(pattern) || !buildSet(pattern)) return 1;
  if (argc > 2) std::printf("set kept in %s\n", pattern);
  std::string dir = pattern;
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::printf("archive: %ju bytes (6 MiB graphics + 1.5 MiB program, deflated), %d runs each\n",
              uintmax_t(std::filesystem::file_size(dir + "/bench.zip")), runs);
  int failed = 0;
  for (int useSwap : {0, 1}) {
    Result best;
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) ok = measure(self, dir, useSwap, best);
    if (!ok) {
      std::printf("useSwap %-3s  load failed\n", useSwap ? "on" : "off");
      failed = 1;
      continue;
    }
    std::printf(
        "useSwap %-3s  time %7.1f ms   peak RSS %6.1f MiB (%.1f MiB before the load)   "
        "peak of tracked blocks %6.1f MiB\n",
        useSwap ? "on" : "off", best.ms, best.peakKb / 1024.0, best.baselineKb / 1024.0,
        best.trackedPeakKb / 1024.0);
  }
  if (argc <= 2) std::filesystem::remove_all(dir);
  return failed;
}
