/*
 * Parses a JSON list of Z80 test records in one pass, checking structure and ranges as events
 * arrive. The library calls RecordReader for containers, keys and scalars: open pushes a Frame
 * whose Part follows from the parent's part and key, scalars go to the frame on top, and close
 * pops it and verifies what it gathered. A record reaches the output when its own object closes.
 * The register table drives both the storing of values and the check that each state is complete.
 * The first fault stops the parse.
 */
#include "tools/z80_suite/vector_file.h"

#include <nlohmann/json.hpp>

// The files are read with the JSON library's event interface: records are
// filled as the text goes by, without a document tree in between.

namespace {

using Json = nlohmann::json;

// Every register a record carries, in the order differences are reported.
const Z80VectorField kFields[] = {
    {"pc", 0xFFFF, [](Z80State& s, uint32_t v) { s.pc = static_cast<uint16_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.pc; }},
    {"sp", 0xFFFF, [](Z80State& s, uint32_t v) { s.sp = static_cast<uint16_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.sp; }},
    {"a", 0xFF, [](Z80State& s, uint32_t v) { s.a = static_cast<uint8_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.a; }},
    {"f", 0xFF, [](Z80State& s, uint32_t v) { s.f = static_cast<uint8_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.f; }},
    {"b", 0xFF, [](Z80State& s, uint32_t v) { s.bc = static_cast<uint16_t>((s.bc & 0xFF) | (v << 8)); },
     [](const Z80State& s) -> uint32_t { return s.bc >> 8; }},
    {"c", 0xFF, [](Z80State& s, uint32_t v) { s.bc = static_cast<uint16_t>((s.bc & 0xFF00) | v); },
     [](const Z80State& s) -> uint32_t { return s.bc & 0xFF; }},
    {"d", 0xFF, [](Z80State& s, uint32_t v) { s.de = static_cast<uint16_t>((s.de & 0xFF) | (v << 8)); },
     [](const Z80State& s) -> uint32_t { return s.de >> 8; }},
    {"e", 0xFF, [](Z80State& s, uint32_t v) { s.de = static_cast<uint16_t>((s.de & 0xFF00) | v); },
     [](const Z80State& s) -> uint32_t { return s.de & 0xFF; }},
    {"h", 0xFF, [](Z80State& s, uint32_t v) { s.hl = static_cast<uint16_t>((s.hl & 0xFF) | (v << 8)); },
     [](const Z80State& s) -> uint32_t { return s.hl >> 8; }},
    {"l", 0xFF, [](Z80State& s, uint32_t v) { s.hl = static_cast<uint16_t>((s.hl & 0xFF00) | v); },
     [](const Z80State& s) -> uint32_t { return s.hl & 0xFF; }},
    {"i", 0xFF, [](Z80State& s, uint32_t v) { s.i = static_cast<uint8_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.i; }},
    {"r", 0xFF, [](Z80State& s, uint32_t v) { s.r = static_cast<uint8_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.r; }},
    {"ix", 0xFFFF, [](Z80State& s, uint32_t v) { s.ix = static_cast<uint16_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.ix; }},
    {"iy", 0xFFFF, [](Z80State& s, uint32_t v) { s.iy = static_cast<uint16_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.iy; }},
    {"af_", 0xFFFF, [](Z80State& s, uint32_t v) { s.af2 = static_cast<uint16_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.af2; }},
    {"bc_", 0xFFFF, [](Z80State& s, uint32_t v) { s.bc2 = static_cast<uint16_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.bc2; }},
    {"de_", 0xFFFF, [](Z80State& s, uint32_t v) { s.de2 = static_cast<uint16_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.de2; }},
    {"hl_", 0xFFFF, [](Z80State& s, uint32_t v) { s.hl2 = static_cast<uint16_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.hl2; }},
    {"wz", 0xFFFF, [](Z80State& s, uint32_t v) { s.wz = static_cast<uint16_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.wz; }},
    {"im", 2, [](Z80State& s, uint32_t v) { s.im = static_cast<uint8_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.im; }},
    {"iff1", 1, [](Z80State& s, uint32_t v) { s.iff1 = static_cast<uint8_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.iff1; }},
    {"iff2", 1, [](Z80State& s, uint32_t v) { s.iff2 = static_cast<uint8_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.iff2; }},
    {"ei", 1, [](Z80State& s, uint32_t v) { s.eiDelay = static_cast<uint8_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.eiDelay; }},
    {"q", 0xFF, [](Z80State& s, uint32_t v) { s.q = static_cast<uint8_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.q; }},
    {"p", 1, [](Z80State& s, uint32_t v) { s.p = static_cast<uint8_t>(v); },
     [](const Z80State& s) -> uint32_t { return s.p; }},
};

constexpr size_t kFieldCount = sizeof kFields / sizeof kFields[0];
// One bit per field: the 25 entries give bits 0 to 24, a mask of 0x1FFFFFF. seenFields is a
// uint32_t as well, so the table must stay below 32 entries for the shift to be defined.
constexpr uint32_t kAllFields = (1u << kFieldCount) - 1;

// The names are built once as string_views, so a lookup does not measure each key again; they
// point at the table's literals, which last for the whole run. Keys outside the table, "ram" among
// them, give -1.
int fieldIndex(std::string_view key) {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const Z80VectorField& f : kFields) v.emplace_back(f.key);
    return v;
  }();
  for (size_t i = 0; i < kFieldCount; ++i)
    if (names[i] == key) return static_cast<int>(i);
  return -1;
}

// What a JSON container is in a vector file.
enum class Part { top, record, state, ramList, ramCell, cycles, portList, portEntry, ignored };

// One open JSON container. key and field are overwritten by each new key of an object, while
// values, count and write gather the elements of a RAM cell or port entry until close checks them.
struct Frame {
  Part part;
  bool object;
  std::string key;       // the current key, for objects
  int field = -1;        // in a state: the register the current key names
  uint32_t values[3]{};  // the elements of a RAM cell or port entry
  int count = 0;
  bool write = false;
};

struct RecordReader {
  std::vector<Z80VectorRecord>* records;
  std::string* error;
  std::vector<Frame> stack;
  Z80VectorRecord record;
  // Points at the initial or final state inside record, which is reset in place, so the pointer
  // stays valid while the state's frame and its RAM cells are open.
  Z80VectorState* state = nullptr;
  uint32_t seenFields = 0;
  bool seenInitial = false, seenFinal = false, seenCycles = false;

  // Keeps the first message and returns false so that callers can return its result directly. The
  // record's name is prefixed only once it has been read.
  bool fail(const std::string& message) {
    if (error->empty()) *error = record.name.empty() ? message : record.name + ": " + message;
    return false;
  }

  // The part a new container plays, from the one it opens in.
  Part childPart() const {
    if (stack.empty()) return Part::top;
    const Frame& parent = stack.back();
    switch (parent.part) {
      case Part::top:
        return Part::record;
      case Part::record:
        if (parent.key == "initial" || parent.key == "final") return Part::state;
        if (parent.key == "cycles") return Part::cycles;
        if (parent.key == "ports") return Part::portList;
        return Part::ignored;
      case Part::state:
        return parent.key == "ram" ? Part::ramList : Part::ignored;
      case Part::ramList:
        return Part::ramCell;
      case Part::portList:
        return Part::portEntry;
      default:
        return Part::ignored;
    }
  }

  bool open(bool object) {
    Part part = childPart();
    bool wantObject = part == Part::record || part == Part::state;
    // Records and states must be objects and the other known parts arrays; ignored containers may
    // be either.
    if (part != Part::ignored && object != wantObject) return fail("unexpected JSON structure");
    // A fresh record and cleared flags keep parts of the previous record from passing for this
    // one's.
    if (part == Part::record) record = Z80VectorRecord{}, seenInitial = seenFinal = seenCycles = false;
    if (part == Part::state) {
      bool initial = stack.back().key == "initial";
      state = initial ? &record.initial : &record.final;
      (initial ? seenInitial : seenFinal) = true;
      state->cpu = Z80State{};
      // intData has no entry in kFields, so the file cannot set it and both states get this value.
      state->cpu.intData = 0xFF;
      seenFields = 0;
    }
    if (part == Part::cycles) seenCycles = true;
    // Each container directly inside cycles counts as one, so a list of three arrays adds 3 to
    // tStates.
    if (!stack.empty() && stack.back().part == Part::cycles) ++record.tStates;
    stack.push_back(Frame{part, object, {}});
    return true;
  }

  // Checks counts and ranges before narrowing: a RAM cell is a 16-bit address and an 8-bit value,
  // and a port entry has a third element, the direction letter. [256, 18] is accepted as a cell,
  // [256, 300] is refused.
  bool closeTuple(const Frame& f) {
    if (f.part == Part::ramCell) {
      if (f.count != 2 || f.values[0] > 0xFFFF || f.values[1] > 0xFF) return fail("bad ram entry");
      state->ram.emplace_back(static_cast<uint16_t>(f.values[0]), static_cast<uint8_t>(f.values[1]));
    } else {
      if (f.count != 3 || f.values[0] > 0xFFFF || f.values[1] > 0xFF) return fail("bad port entry");
      record.ports.push_back(
          {static_cast<uint16_t>(f.values[0]), static_cast<uint8_t>(f.values[1]), f.write});
    }
    return true;
  }

  bool close() {
    Frame f = std::move(stack.back());
    stack.pop_back();
    switch (f.part) {
      case Part::ramCell:
      case Part::portEntry:
        return closeTuple(f);
      case Part::state:
        // Compares bits rather than counting keys, so a register given twice cannot make up for
        // one left out.
        if (seenFields != kAllFields) return fail("a state lacks a register");
        return true;
      case Part::record:
        if (record.name.empty()) return fail("record without a name");
        // A scalar under initial, final or cycles is passed over when read, which leaves its flag
        // false and is caught here.
        if (!seenInitial || !seenFinal || !seenCycles) return fail("missing initial, final or cycles");
        records->push_back(std::move(record));
        return true;
      default:
        return true;
    }
  }

  bool number(uint64_t v) {
    if (stack.empty()) return fail("the file is not a list of records");
    Frame& f = stack.back();
    if (f.part == Part::state) {
      if (f.field < 0) return true;
      const Z80VectorField& field = kFields[f.field];
      // The limit is tested before the cast and the store: 256 for a, whose limit is 0xFF, is
      // refused rather than cut to 0.
      if (v > field.max) return fail(std::string("bad field ") + field.key);
      field.store(state->cpu, static_cast<uint32_t>(v));
      seenFields |= 1u << f.field;
    } else if (f.part == Part::ramCell || f.part == Part::portEntry) {
      // Keeps the index within values[3] and reserves a port entry's third place for the letter
      // read by text.
      if (f.count >= 3 || (f.part == Part::portEntry && f.count == 2)) return fail("bad list entry");
      // Clamping keeps large numbers out of range: 0x100000005 cut to 32 bits would be 5 and pass
      // closeTuple, whereas 0xFFFFFFFF fails there.
      f.values[f.count++] = static_cast<uint32_t>(v > 0xFFFFFFFF ? 0xFFFFFFFF : v);
    } else if (f.part != Part::ignored && f.part != Part::record) {
      return fail("unexpected number");
    }
    return true;
  }

  bool text(const std::string& s) {
    if (stack.empty()) return fail("the file is not a list of records");
    Frame& f = stack.back();
    if (f.part == Part::record) {
      if (f.key == "name") record.name = s;
    } else if (f.part == Part::portEntry) {
      if (f.count != 2 || (s != "r" && s != "w")) return fail("bad port entry");
      f.write = s == "w";
      ++f.count;
    } else if (f.part != Part::ignored) {
      return fail("unexpected text");
    }
    return true;
  }

  // Any other scalar is only fine where nothing is read.
  bool other() {
    if (stack.empty()) return fail("the file is not a list of records");
    Part p = stack.back().part;
    if (p == Part::ignored || p == Part::record) return true;
    return fail("unexpected value");
  }

  // The event interface the JSON library calls.
  bool null() { return other(); }
  bool boolean(bool) { return other(); }
  bool number_integer(Json::number_integer_t v) {
    // Negative values go to other, which refuses them inside states and tuples instead of letting
    // them wrap to large unsigned numbers.
    return v >= 0 ? number(static_cast<uint64_t>(v)) : other();
  }
  bool number_unsigned(Json::number_unsigned_t v) { return number(v); }
  bool number_float(Json::number_float_t, const Json::string_t&) { return other(); }
  bool string(Json::string_t& s) { return text(s); }
  bool binary(Json::binary_t&) { return other(); }
  bool start_object(std::size_t) { return open(true); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(false); }
  bool end_array() { return close(); }
  bool key(Json::string_t& k) {
    Frame& f = stack.back();
    f.key = k;
    if (f.part != Part::state) return true;
    // field is set anew for each key of a state, so a number after an unknown key does not land in
    // the previous register.
    f.field = fieldIndex(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return fail("not valid JSON");
  }
};

}  // namespace

const Z80VectorField* z80VectorFields(size_t* count) {
  *count = kFieldCount;
  return kFields;
}

bool parseZ80VectorFile(std::string_view text, std::vector<Z80VectorRecord>* records, std::string* error) {
  records->clear();
  error->clear();
  RecordReader reader{records, error, {}, {}};
  bool ok = Json::sax_parse(text.begin(), text.end(), &reader);
  if (ok && error->empty() && !reader.stack.empty()) reader.fail("the file ends early");
  if (!ok || !error->empty()) {
    if (error->empty()) *error = "not valid JSON";
    // Records completed before the fault are dropped too, so the caller gets the whole file or
    // nothing.
    records->clear();
    return false;
  }
  return true;
}
