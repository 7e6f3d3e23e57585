#include "tools/z80_suite/vector_file.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

bool number(const Json& object, const char* key, uint32_t max, uint32_t* out) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_unsigned()) return false;
  uint64_t v = it->get<uint64_t>();
  if (v > max) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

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

bool parseState(const Json& j, Z80VectorState* out, std::string* error) {
  if (!j.is_object()) return *error = "a state is not an object", false;
  Z80State s{};
  s.intData = 0xFF;
  for (const Z80VectorField& f : kFields) {
    uint32_t v;
    if (!number(j, f.key, f.max, &v)) return *error = std::string("bad or missing field ") + f.key, false;
    f.store(s, v);
  }
  out->cpu = s;
  auto ram = j.find("ram");
  if (ram == j.end() || !ram->is_array()) return *error = "missing ram list", false;
  for (const Json& cell : *ram) {
    if (!cell.is_array() || cell.size() != 2 || !cell[0].is_number_unsigned() ||
        !cell[1].is_number_unsigned() || cell[0].get<uint64_t>() > 0xFFFF || cell[1].get<uint64_t>() > 0xFF)
      return *error = "bad ram entry", false;
    out->ram.emplace_back(static_cast<uint16_t>(cell[0].get<uint64_t>()),
                          static_cast<uint8_t>(cell[1].get<uint64_t>()));
  }
  return true;
}

bool parsePorts(const Json& j, std::vector<Z80PortAccess>* out, std::string* error) {
  if (!j.is_array()) return *error = "ports is not a list", false;
  for (const Json& p : j) {
    if (!p.is_array() || p.size() != 3 || !p[0].is_number_unsigned() || !p[1].is_number_unsigned() ||
        !p[2].is_string() || p[0].get<uint64_t>() > 0xFFFF || p[1].get<uint64_t>() > 0xFF)
      return *error = "bad port entry", false;
    const std::string& dir = p[2].get_ref<const std::string&>();
    if (dir != "r" && dir != "w") return *error = "bad port direction", false;
    out->push_back({static_cast<uint16_t>(p[0].get<uint64_t>()), static_cast<uint8_t>(p[1].get<uint64_t>()),
                    dir == "w"});
  }
  return true;
}

bool parseRecord(const Json& j, Z80VectorRecord* r, std::string* error) {
  if (!j.is_object()) return *error = "a record is not an object", false;
  auto name = j.find("name");
  if (name == j.end() || !name->is_string()) return *error = "record without a name", false;
  r->name = name->get<std::string>();
  auto initial = j.find("initial");
  auto final = j.find("final");
  auto cycles = j.find("cycles");
  if (initial == j.end() || final == j.end() || cycles == j.end() || !cycles->is_array())
    return *error = r->name + ": missing initial, final or cycles", false;
  if (!parseState(*initial, &r->initial, error) || !parseState(*final, &r->final, error))
    return *error = r->name + ": " + *error, false;
  r->tStates = static_cast<uint32_t>(cycles->size());
  auto ports = j.find("ports");
  if (ports != j.end() && !parsePorts(*ports, &r->ports, error))
    return *error = r->name + ": " + *error, false;
  return true;
}

}  // namespace

const Z80VectorField* z80VectorFields(size_t* count) {
  *count = sizeof kFields / sizeof kFields[0];
  return kFields;
}

bool parseZ80VectorFile(std::string_view text, std::vector<Z80VectorRecord>* records, std::string* error) {
  Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) return *error = "not valid JSON", false;
  if (!doc.is_array()) return *error = "the file is not a list of records", false;
  records->clear();
  records->reserve(doc.size());
  for (const Json& j : doc) {
    Z80VectorRecord r;
    if (!parseRecord(j, &r, error)) return false;
    records->push_back(std::move(r));
  }
  return true;
}
