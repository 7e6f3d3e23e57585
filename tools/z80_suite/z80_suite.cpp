// z80-suite: runs the Z80 single-instruction test vectors against the core.
// Each record's initial state is loaded into a machine whose page tables map
// all 64 KiB directly, one instruction is stepped with port reads answered
// from the record, and the registers, the listed memory, the port writes and
// the T-state count are compared with the record's final state.
//
//   z80-suite FILE_OR_FOLDER...
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/z80_suite/vector_file.h"
#include "z80/z80.h"

namespace {

// main gathers the files, runFile parses each one and passes its records singly to runRecord,
// which returns a text of differences that is empty on a pass. The records share one memory array,
// one bus and one port log, so runRecord resets the log before the step and zeroes the listed
// cells after it. The bus maps straight onto the vector's storage, so buildBus must run before the
// first step and the vector must not be resized later.
std::vector<uint8_t> memory(0x10000);
Z80Bus bus;

// The ports of the record being run: reads are answered in order, writes
// collected for the comparison.
struct PortLog {
  const std::vector<Z80PortAccess>* expected = nullptr;
  size_t nextRead = 0;
  std::vector<Z80PortAccess> writes;
  std::string errors;
};
PortLog portLog;

// The search resumes after the last answered read and passes over writes and other ports for good.
// With reads of ports 10, 20 and 30 listed, IN(20) is answered and moves nextRead to 2, so a later
// IN(10) is unexpected.
uint8_t portIn(void*, uint16_t port) {
  const std::vector<Z80PortAccess>& list = *portLog.expected;
  for (size_t i = portLog.nextRead; i < list.size(); ++i) {
    if (!list[i].write && list[i].port == port) {
      portLog.nextRead = i + 1;
      return list[i].value;
    }
  }
  char text[48];
  std::snprintf(text, sizeof text, " unexpected IN(%04X)", port);
  // The step still gets a value and finishes; the record fails because comparePorts adds this text
  // to the differences.
  portLog.errors += text;
  return 0xFF;
}

void portOut(void*, uint16_t port, uint8_t value) { portLog.writes.push_back({port, value, true}); }

void buildBus() {
  z80BusInit(bus);
  z80MapRead(bus, 0, 0x10000, memory.data());
  z80MapWrite(bus, 0, 0x10000, memory.data());
  bus.in = portIn;
  bus.out = portOut;
}

// A format may use only two of the numbers, since printf ignores surplus arguments. Output beyond
// 95 characters is cut.
void appendf(std::string* out, const char* format, unsigned a, unsigned b, unsigned c = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c);
  *out += text;
}

void comparePorts(const Z80VectorRecord& r, std::string* diff) {
  std::vector<Z80PortAccess> wanted;
  for (const Z80PortAccess& p : r.ports)
    if (p.write) wanted.push_back(p);
  // Comparing the sizes first keeps the loop from indexing past the shorter list; order counts as
  // well as content.
  bool same = wanted.size() == portLog.writes.size();
  for (size_t i = 0; same && i < wanted.size(); ++i)
    same = wanted[i].port == portLog.writes[i].port && wanted[i].value == portLog.writes[i].value;
  if (!same) {
    *diff += " OUT";
    for (const Z80PortAccess& p : portLog.writes) appendf(diff, " %04X=%02X", p.port, p.value);
    *diff += " (want";
    for (const Z80PortAccess& p : wanted) appendf(diff, " %04X=%02X", p.port, p.value);
    *diff += ")";
  }
  *diff += portLog.errors;
}

// Returns the differing fields, empty when the record passes.
std::string runRecord(const Z80VectorRecord& r) {
  Z80State s = r.initial.cpu;
  for (const auto& [address, value] : r.initial.ram) memory[address] = value;
  // The pointer is into the caller's record, so it is good only while that record lives.
  portLog.expected = &r.ports;
  portLog.nextRead = 0;
  portLog.writes.clear();
  portLog.errors.clear();
  int32_t t = z80Step(s, bus);

  std::string diff;
  size_t count = 0;
  const Z80VectorField* fields = z80VectorFields(&count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t got = fields[i].load(s), want = fields[i].load(r.final.cpu);
    if (got != want) {
      diff += std::string(" ") + fields[i].key;
      appendf(&diff, "=%X(want %X)", got, want);
    }
  }
  for (const auto& [address, value] : r.final.ram)
    if (memory[address] != value) appendf(&diff, " [%04X]=%02X(want %02X)", address, memory[address], value);
  // A negative count would turn into a huge unsigned number here and so be reported as a mismatch.
  if (static_cast<uint32_t>(t) != r.tStates)
    appendf(&diff, " T-states=%u(want %u)", static_cast<unsigned>(t), r.tStates);
  comparePorts(r, &diff);

  // The final list can name cells that the initial one lacks, so both are cleared; otherwise the
  // next record would start with these values.
  for (const auto& cell : r.initial.ram) memory[cell.first] = 0;
  for (const auto& cell : r.final.ram) memory[cell.first] = 0;
  return diff;
}

bool readFile(const std::filesystem::path& path, std::string* text) {
  // Opening at the end makes tellg give the size, and binary mode keeps that equal to the bytes
  // read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  text->resize(static_cast<size_t>(size));
  in.seekg(0);
  // A short read sets the stream's fail state and so returns false.
  return static_cast<bool>(in.read(text->data(), size));
}

struct Tally {
  int passed = 0, failed = 0;
};

void runFile(const std::filesystem::path& path, Tally* total) {
  std::string name = path.filename().string();
  std::vector<Z80VectorRecord> records;
  std::string text;
  std::string error;
  if (!readFile(path, &text)) error = "cannot read the file";
  // The error text doubles as the status: parsing is skipped when reading has already failed.
  if (error.empty() && !parseZ80VectorFile(text, &records, &error)) records.clear();
  if (!error.empty()) {
    std::printf("%s: unreadable (%s)\n", name.c_str(), error.c_str());
    total->failed += 1;
    return;
  }
  Tally tally;
  std::vector<std::string> shown;
  for (const Z80VectorRecord& r : records) {
    std::string diff = runRecord(r);
    if (diff.empty()) {
      ++tally.passed;
      continue;
    }
    ++tally.failed;
    // Four failing records at most are printed per file, but all are counted.
    if (shown.size() < 4) shown.push_back("  " + r.name + ":" + diff);
  }
  std::printf("%s: %d passed, %d failed\n", name.c_str(), tally.passed, tally.failed);
  for (const std::string& line : shown) std::printf("%s\n", line.c_str());
  total->passed += tally.passed;
  total->failed += tally.failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: z80-suite FILE_OR_FOLDER...\n");
    return 2;
  }
  buildBus();
  std::vector<std::filesystem::path> files;
  Tally total;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    std::filesystem::path p(argv[i]);
    // With the error code passed, a failed query yields false instead of throwing, and the
    // argument ends up as not found.
    if (std::filesystem::is_directory(p, ec)) {
      for (const auto& entry : std::filesystem::directory_iterator(p, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    } else if (std::filesystem::exists(p, ec)) {
      files.push_back(p);
    } else {
      std::printf("%s: not found\n", argv[i]);
      total.failed += 1;
    }
  }
  // Directory order is unspecified, so sorting keeps the report stable; it also overrides the
  // order of the arguments.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) runFile(f, &total);
  std::printf("%d passed, %d failed\n", total.passed, total.failed);
  return total.failed ? 1 : 0;
}
