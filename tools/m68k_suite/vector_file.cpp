/*
 * Turns a byte buffer of little-endian, magic-tagged sections into test records. parseVectorFile
 * checks the file's magic and takes the count, then readRecord consumes the name, the two states
 * and the bus transactions in that fixed order, calling readState twice. They all advance one
 * shared Reader, whose ok flag stays false after the first read past the end; from then on its
 * reads return 0.
 */
#include "tools/m68k_suite/vector_file.h"

namespace {

constexpr uint32_t kFileMagic = 0x1A3F5D71;
constexpr uint32_t kRecordMagic = 0xABC12367;
constexpr uint32_t kNameMagic = 0x89ABCDEF;
constexpr uint32_t kStateMagic = 0x01234567;
constexpr uint32_t kBusMagic = 0x456789AB;

struct Reader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  bool ok = true;
  bool has(size_t n) const { return ok && bytes.size() - at >= n && at <= bytes.size(); }
  uint32_t u32() {
    if (!has(4)) {
      ok = false;
      return 0;
    }
    uint32_t v = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                 (static_cast<uint32_t>(bytes[at + 3]) << 24);
    at += 4;
    return v;
  }
  uint32_t u16() {
    if (!has(2)) {
      ok = false;
      return 0;
    }
    uint32_t v = bytes[at] | (bytes[at + 1] << 8);
    at += 2;
    return v;
  }
  uint32_t u8() {
    if (!has(1)) {
      ok = false;
      return 0;
    }
    return bytes[at++];
  }
};

bool readState(Reader& in, VectorState* state) {
  in.u32();
  if (in.u32() != kStateMagic) return false;
  for (uint32_t& r : state->registers) r = in.u32();
  in.u32();
  in.u32();
  uint32_t count = in.u32();
  // Each word entry takes 6 bytes, a 4-byte address and a 2-byte value, so 3 entries need 18.
  // Checking before reserve keeps a corrupt count from asking for a huge allocation.
  if (!in.has(static_cast<size_t>(count) * 6)) return false;
  state->words.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t address = in.u32();
    uint32_t value = in.u16();
    state->words.emplace_back(address, static_cast<uint16_t>(value));
  }
  return in.ok;
}

bool readRecord(Reader& in, VectorRecord* record) {
  in.u32();
  if (in.u32() != kRecordMagic) return false;
  in.u32();
  if (in.u32() != kNameMagic) return false;
  uint32_t length = in.u32();
  if (!in.has(length)) return false;
  record->name.assign(reinterpret_cast<const char*>(in.bytes.data() + in.at), length);
  in.at += length;
  if (!readState(in, &record->initial) || !readState(in, &record->final)) return false;
  in.u32();
  if (in.u32() != kBusMagic) return false;
  record->cycles = in.u32();
  uint32_t count = in.u32();
  for (uint32_t i = 0; i < count && in.ok; ++i) {
    uint32_t kind = in.u8();
    in.u32();
    // A transaction of kind 0 ends after its 5 bytes; kinds 1 to 5 carry five more words, 25 bytes
    // in all.
    if (kind == 0) continue;
    if (kind > 5) return false;
    for (int k = 0; k < 5; ++k) in.u32();
    if (kind == 4 || kind == 5) record->addressError = true;
  }
  return in.ok;
}

}  // namespace

bool parseVectorFile(const std::vector<uint8_t>& bytes, std::vector<VectorRecord>* records,
                     std::string* error) {
  Reader in{bytes};
  if (in.u32() != kFileMagic) {
    *error = "not a test-vector file (bad magic)";
    return false;
  }
  uint32_t count = in.u32();
  for (uint32_t i = 0; i < count; ++i) {
    VectorRecord record;
    // Records read before the bad one remain in *records when this returns false.
    if (!readRecord(in, &record)) {
      *error = "record " + std::to_string(i) + " is malformed or truncated";
      return false;
    }
    records->push_back(std::move(record));
  }
  return true;
}
