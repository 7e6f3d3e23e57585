// m68k-suite: runs the single-instruction 68000 test vectors against the core.
// Each record's initial state is loaded into a machine whose tables map all
// 16 MiB as one direct block, one instruction is stepped, and the registers,
// memory words and cycles are compared with the record's final state.
//
//   m68k-suite [--address-errors] FILE_OR_FOLDER...
//
// With --address-errors the core raises address errors as the chip does
// (the debugger's hook, cpu68k_debug.h) and the records of instructions
// that make one are run too; without it they are skipped, as the board
// raises none.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cpu68k/cpu68k.h"
#include "cpu68k/cpu68k_debug.h"
#include "cpu68k/cpu68k_step.h"
#include "tools/m68k_suite/vector_file.h"

namespace {

constexpr uint32_t kMemorySize = 0x1000000;
std::vector<uint8_t> memory(kMemorySize);
int resetCalls = 0;

void resetDevices() { ++resetCalls; }

// Each table holds one region covering all of memory and a REGION_END entry that closes it.
FetchRegion fetchTable[2];
DataRegion readTable[2];
DataRegion writeTable[2];

void buildTables() {
  fetchTable[0] = {0, kMemorySize - 1, reinterpret_cast<intptr_t>(memory.data())};
  fetchTable[1] = {REGION_END, REGION_END, 0};
  readTable[0] = {0, kMemorySize - 1, {nullptr}, memory.data()};
  readTable[1] = {REGION_END, REGION_END, {nullptr}, nullptr};
  writeTable[0] = readTable[0];
  writeTable[1] = readTable[1];
}

// Words are stored low byte first: 0x1234 at 0x1000 puts 0x34 at 0x1000 and 0x12 at 0x1001. The
// mask folds the address to 24 bits and drops bit 0, so a + 1 stays inside the array. peekWord
// must keep the same order and mask.
void pokeWord(uint32_t address, uint32_t value) {
  uint32_t a = address & 0xFFFFFE;
  memory[a] = static_cast<uint8_t>(value);
  memory[a + 1] = static_cast<uint8_t>(value >> 8);
}
uint32_t peekWord(uint32_t address) {
  uint32_t a = address & 0xFFFFFE;
  return memory[a] | (memory[a + 1] << 8);
}

// ---- instruction forms whose cycle figure differs from the real 68000 ----

int eaTime(uint32_t op, bool isLong) {
  // Indexed by addressing mode: 0-6 are the modes themselves, 7-11 are mode 7 with register 0-4
  // (absolute short, absolute long, the two PC-relative forms, immediate). For CLR.W with an
  // absolute long operand, 0x4279, mode 7 and register 1 give index 8 and 12 cycles, so its form
  // charges 6 + 12 = 18.
  static const int shortTimes[12] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4};
  static const int longTimes[12] = {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8};
  uint32_t mode = (op >> 3) & 7;
  uint32_t code = mode < 7 ? mode : 7 + (op & 7);
  // Mode 7 with registers 5-7 would index past the tables.
  if (code > 11) return 0;
  return isLong ? longTimes[code] : shortTimes[code];
}

// A form whose cycle count may differ from the record's without failing it. Only charge is
// compared with the core; figure is text for the closing report, so the two have to be changed
// together.
struct CycleForm {
  const char* form;
  const char* figure;  // what the core charges
  bool (*matches)(uint32_t op);
  int (*charge)(uint32_t op);
};

// The masks remove the register and quick-data fields before comparing: ADDQ.W #3,A0 is 0x5648,
// and 0x5648 & 0xF1F8 = 0x5048. The first match wins, so a new entry must not overlap an earlier
// one that charges differently.
const CycleForm kCycleForms[] = {
    {"ADDQ.W #q,An", "4", [](uint32_t op) { return (op & 0xF1F8) == 0x5048; }, [](uint32_t) { return 4; }},
    {"CLR.L Dn", "8", [](uint32_t op) { return (op & 0xFFF8) == 0x4280; }, [](uint32_t) { return 8; }},
    {"CLR.B/CLR.W <memory>", "6 + EA time",
     [](uint32_t op) { return (op & 0xFF80) == 0x4200 && (op & 0x38) != 0; },
     [](uint32_t op) { return 6 + eaTime(op, false); }},
    {"DIVU <ea>,Dn", "133 + EA time (zero divide 38 + EA time)",
     [](uint32_t op) { return (op & 0xF1C0) == 0x80C0; },
     [](uint32_t op) { return 133 + eaTime(op, false); }},
    {"DIVS <ea>,Dn", "150 + EA time (zero divide 38 + EA time)",
     [](uint32_t op) { return (op & 0xF1C0) == 0x81C0; },
     [](uint32_t op) { return 150 + eaTime(op, false); }},
    {"TRAPV with V set", "38", [](uint32_t op) { return op == 0x4E76; }, [](uint32_t) { return 38; }},
    {"ANDI.L #imm,Dn", "14", [](uint32_t op) { return (op & 0xFFF8) == 0x0280; },
     [](uint32_t) { return 14; }},
    {"BCHG/BSET Dn,Dn", "8", [](uint32_t op) { return (op & 0xF1F8) == 0x0140 || (op & 0xF1F8) == 0x01C0; },
     [](uint32_t) { return 8; }},
    {"BCLR Dn,Dn", "10", [](uint32_t op) { return (op & 0xF1F8) == 0x0180; }, [](uint32_t) { return 10; }},
    {"BCHG/BSET #n,Dn", "12", [](uint32_t op) { return (op & 0xFFF8) == 0x0840 || (op & 0xFFF8) == 0x08C0; },
     [](uint32_t) { return 12; }},
    {"BCLR #n,Dn", "14", [](uint32_t op) { return (op & 0xFFF8) == 0x0880; }, [](uint32_t) { return 14; }},
    {"TAS <memory>", "14 + EA time", [](uint32_t op) { return (op & 0xFFC0) == 0x4AC0 && (op & 0x38) != 0; },
     [](uint32_t op) { return 14 + eaTime(op, false); }},
    {"CHK <ea>,Dn (trap)", "40 + EA time", [](uint32_t op) { return (op & 0xF1C0) == 0x4180; },
     [](uint32_t op) { return 40 + eaTime(op, false); }},
};

// Null means that the opcode has no accepted difference, and a cycle mismatch then counts as a
// failure.
const CycleForm* cycleFormOf(uint32_t op) {
  for (const CycleForm& f : kCycleForms)
    if (f.matches(op)) return &f;
  return nullptr;
}

// ---- condition codes that Motorola leaves undefined ---------------------
// For these the core sets the value its design settles (V = 0 after the
// decimal instructions, N = Z = 0 after a division overflow); the real
// processor's undefined value is not compared.

struct UndefinedFlags {
  const char* form;
  const char* flags;
  uint32_t (*mask)(uint32_t op, uint32_t finalSr);  // SR bits not compared
};

const UndefinedFlags kUndefinedFlags[] = {
    {"ABCD, SBCD, NBCD", "V (core: 0)",
     [](uint32_t op, uint32_t) -> uint32_t {
       // Mask 0xB1F0 leaves out bit 14, which tells ABCD (0xC100) from SBCD (0x8100), and bit 3,
       // which tells the register form from the memory form. The second test takes NBCD.
       bool decimal = (op & 0xB1F0) == 0x8100 || (op & 0xFFC0) == 0x4800;
       return decimal ? 0x02 : 0;
     }},
    {"DIVU, DIVS with overflow", "N, Z (core: 0)",
     [](uint32_t op, uint32_t finalSr) -> uint32_t {
       // Bit 8 is left out of the mask so that DIVU and DIVS both match. Overflow is read from V
       // (0x02) in the record's final SR, not the core's; 0x0C is N and Z.
       bool divide = (op & 0xF0C0) == 0x80C0;
       return divide && (finalSr & 0x02) ? 0x0C : 0;
     }},
};

uint32_t undefinedFlagMask(uint32_t op, uint32_t finalSr) {
  uint32_t mask = 0;
  for (const UndefinedFlags& u : kUndefinedFlags) mask |= u.mask(op, finalSr);
  return mask;
}

// ---- running one record --------------------------------------------------

struct FileTally {
  // Accepted cycle mismatches and undefined-flag differences are also counted in passed.
  int passed = 0, failed = 0, skipped = 0, cycleMismatches = 0, undefinedFlags = 0;
};

void loadState(const VectorState& s) {
  CpuContext c{};
  // Starting from the core's own context keeps the values of fields that are not set below.
  cpuGetContext(&c);
  for (int i = 0; i < 8; ++i) c.dataRegisters[i] = s.registers[i];
  for (int i = 0; i < 7; ++i) c.addressRegisters[i] = s.registers[8 + i];
  uint32_t sr = s.registers[17];
  // The S bit decides which stack pointer is A7. With SR 0x2700, A7 takes the record's SSP (16)
  // and the USP (15) becomes the inactive one; compare undoes the same mapping.
  bool supervisorMode = sr & 0x2000;
  c.addressRegisters[7] = supervisorMode ? s.registers[16] : s.registers[15];
  c.inactiveStackPointer = supervisorMode ? s.registers[15] : s.registers[16];
  c.sr = static_cast<uint16_t>(sr);
  // The record's PC is already past two prefetched words: 0x1004 means that the instruction to
  // step starts at 0x1000.
  c.pc = s.registers[18] - 4;
  c.cyclesRun = 0;
  // Also clears the stopped bit that compare reads, so a STOP in one record does not carry over to
  // the next.
  for (uint8_t& b : c.interruptState) b = 0;
  const FetchRegion* f = fetchTable;
  cpuUseTablesForBothModes(c, f, readTable, readTable, writeTable, writeTable);
  // The record is loaded without a reset, so the current set is filled too.
  c.fetchRegions = f;
  c.readByteRegions = c.readWordRegions = readTable;
  c.writeByteRegions = c.writeWordRegions = writeTable;
  c.resetCallback = resetDevices;
  cpuSetContext(&c);
  for (const auto& w : s.words) pokeWord(w.first, w.second);
}

// In the order of VectorState's registers, which loadState and compare index with the same
// numbers.
const char* kRegisterNames[19] = {"D0", "D1", "D2", "D3", "D4", "D5",  "D6",  "D7", "A0", "A1",
                                  "A2", "A3", "A4", "A5", "A6", "USP", "SSP", "SR", "PC"};

// Compares the core's state with the record; the differing fields go to *diff.
bool compare(const VectorRecord& r, int32_t cycles, std::string* diff, bool* cycleOnly, bool* flagsIgnored) {
  // Puts the core's state into the record's register order, so that one loop can compare all 19
  // values.
  CpuContext c{};
  cpuGetContext(&c);
  uint32_t got[19];
  for (int i = 0; i < 8; ++i) got[i] = c.dataRegisters[i];
  for (int i = 0; i < 7; ++i) got[8 + i] = c.addressRegisters[i];
  bool supervisorMode = c.sr & 0x2000;
  got[15] = supervisorMode ? c.inactiveStackPointer : c.addressRegisters[7];
  got[16] = supervisorMode ? c.addressRegisters[7] : c.inactiveStackPointer;
  got[17] = c.sr;
  // PC in a record is the address of the next prefetch, two words past the
  // next instruction; a stopped processor has not prefetched past STOP.
  bool stopped = c.interruptState[0] & 1;
  got[18] = stopped ? c.pc : c.pc + 4;
  char text[160];
  bool stateOk = true;
  uint32_t opcode = peekWord(r.initial.registers[18] - 4);
  uint32_t ignored = undefinedFlagMask(opcode, r.final.registers[17]);
  *flagsIgnored = false;
  for (int i = 0; i < 19; ++i) {
    uint32_t want = r.final.registers[i];
    if (i == 17) {
      want &= 0xFFFF;
      // The XOR leaves the differing SR bits. If the core has 0x2700 and the record 0x2702 after
      // ABCD, only bit 0x02 differs, the mask covers it, and the record can still pass. One
      // differing bit outside the mask reports the whole SR.
      if (got[i] != want && ((got[i] ^ want) & ~ignored) == 0) {
        *flagsIgnored = true;
        continue;
      }
    }
    if (got[i] != want) {
      std::snprintf(text, sizeof text, " %s=%08X(want %08X)", kRegisterNames[i], got[i], want);
      *diff += text;
      stateOk = false;
    }
  }
  // Only the words that the record's final state lists are checked.
  for (const auto& w : r.final.words) {
    uint32_t value = peekWord(w.first);
    if (value != w.second) {
      std::snprintf(text, sizeof text, " [%06X]=%04X(want %04X)", w.first & 0xFFFFFF, value, w.second);
      *diff += text;
      stateOk = false;
    }
  }
  // Cycles are judged apart from the state, so that runFile can tell a pure timing difference,
  // which kCycleForms may excuse, from a wrong result.
  bool cyclesOk = static_cast<uint32_t>(cycles) == r.cycles;
  if (!cyclesOk) {
    std::snprintf(text, sizeof text, " cycles=%d(want %u)", cycles, r.cycles);
    *diff += text;
  }
  *cycleOnly = stateOk && !cyclesOk;
  return stateOk && cyclesOk;
}

bool addressErrors = false;

// Parses one vector file, then loads, steps and compares its records one at a time, and adds the
// file's tally to total.
void runFile(const std::filesystem::path& path, FileTally* total) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<VectorRecord> records;
  std::string error;
  std::string name = path.filename().string();
  // A file that cannot be opened sets failbit without eofbit. An unreadable file counts as one
  // failure, so the exit status shows it.
  if (!in.good() && !in.eof()) error = "cannot read the file";
  if (error.empty() && !parseVectorFile(bytes, &records, &error)) records.clear();
  if (!error.empty()) {
    std::printf("%s: unreadable (%s)\n", name.c_str(), error.c_str());
    total->failed += 1;
    return;
  }
  FileTally tally;
  std::vector<std::string> shown;
  for (const VectorRecord& r : records) {
    if (r.addressError && !addressErrors) {
      ++tally.skipped;
      continue;
    }
    loadState(r.initial);
    int32_t cycles = 0;
    cpuStep(&cycles);
    std::string diff;
    bool cycleOnly = false;
    bool flagsIgnored = false;
    uint32_t opcode = peekWord(r.initial.registers[18] - 4);
    bool ok = compare(r, cycles, &diff, &cycleOnly, &flagsIgnored);
    // A timing difference is accepted only at the exact charge of the form. CLR.W (A0), 0x4250,
    // must take 6 + 4 = 10 cycles in the core; another count that differs from the record's fails.
    if (!ok && cycleOnly) {
      const CycleForm* form = cycleFormOf(opcode);
      if (form && form->charge(opcode) == cycles) {
        ++tally.cycleMismatches;
        ok = true;
      }
    }
    if (ok) {
      ++tally.passed;
      if (flagsIgnored) ++tally.undefinedFlags;
    } else {
      ++tally.failed;
      // Four failing records per file are shown in detail; the count still covers the rest.
      if (shown.size() < 4) shown.push_back("  " + r.name + ":" + diff);
    }
    // Zeroes the words this record listed so that they do not leak into the next one, without
    // clearing all 16 MiB each time.
    for (const auto& w : r.initial.words) pokeWord(w.first, 0);
    for (const auto& w : r.final.words) pokeWord(w.first, 0);
  }
  std::printf("%s: %d passed, %d failed, %d skipped, %d cycle mismatches, %d undefined-flag differences\n",
              name.c_str(), tally.passed, tally.failed, tally.skipped, tally.cycleMismatches,
              tally.undefinedFlags);
  for (const std::string& line : shown) std::printf("%s\n", line.c_str());
  total->passed += tally.passed;
  total->failed += tally.failed;
  total->skipped += tally.skipped;
  total->cycleMismatches += tally.cycleMismatches;
  total->undefinedFlags += tally.undefinedFlags;
}

}  // namespace

// Does nothing itself: the outcome of an address error is judged by compare like that of any other
// record.
void noteAddressError(const CpuAddressError&) {}

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && std::string(argv[1]) == "--address-errors") {
    addressErrors = true;
    first = 2;
  }
  if (argc <= first) {
    std::fprintf(stderr, "usage: m68k-suite [--address-errors] FILE_OR_FOLDER...\n");
    return 2;
  }
  cpuInit();
  buildTables();
  // Static, so the hooks outlive the call that hands their address to the core. They are installed
  // only with --address-errors, in step with the skip in runFile.
  static const CpuDebugHooks hooks{nullptr, nullptr, nullptr, nullptr, noteAddressError};
  if (addressErrors) cpuSetDebugHooks(&hooks);
  std::vector<std::filesystem::path> files;
  FileTally total;
  for (int i = first; i < argc; ++i) {
    // The error_code overloads return false instead of throwing, so a path that cannot be examined
    // ends up reported as not found.
    std::error_code ec;
    std::filesystem::path p(argv[i]);
    // A folder gives its own .bin files, without descending into subfolders; a file named directly
    // is taken whatever its extension.
    if (std::filesystem::is_directory(p, ec)) {
      for (const auto& entry : std::filesystem::directory_iterator(p, ec))
        if (entry.path().extension() == ".bin") files.push_back(entry.path());
    } else if (std::filesystem::exists(p, ec)) {
      files.push_back(p);
    } else {
      std::printf("%s: not found\n", argv[i]);
      total.failed += 1;
    }
  }
  // Directory iteration has no defined order; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) runFile(f, &total);
  std::printf("cycle figures that differ from the real 68000 (charged by the core):\n");
  for (const CycleForm& f : kCycleForms) std::printf("  %-24s %s\n", f.form, f.figure);
  std::printf("undefined condition codes not compared:\n");
  for (const UndefinedFlags& u : kUndefinedFlags) std::printf("  %-24s %s\n", u.form, u.flags);
  std::printf("%d skipped (address error), %d cycle mismatches, %d undefined-flag differences\n",
              total.skipped, total.cycleMismatches, total.undefinedFlags);
  std::printf("%d passed, %d failed\n", total.passed, total.failed);
  // Exit status 1 covers failed records, unreadable files and paths not found; 2 is kept for wrong
  // usage.
  return total.failed ? 1 : 0;
}
