// The core's memory bus: data-table lookups, byte, word and long accesses
// with the straddling and unmapped rules, and the memory-handler calls.
//
// A direct access touches host memory only when its last byte lies inside
// the region; a word that does not fit is split into two byte accesses and a
// long into two word accesses, each looked up on its own, so no address, odd
// or not, can reach past the end of a host block.
#include "cpu68k/cpu_internal.h"

namespace m68k {

DirectRegionMemory directMemory[TABLE_COUNT];

// A first address no 24-bit address reaches through the span checks: every
// offset from it is at least 0x80000000, far above any span.
constexpr uint32_t kForgotten = 0x80000000u;
alignas(16) uint32_t directFirst[TABLE_COUNT] = {kForgotten, kForgotten, kForgotten, kForgotten};

void forgetDirectRegions() {
  alignas(16) static constexpr uint32_t kAllForgotten[TABLE_COUNT] = {kForgotten, kForgotten, kForgotten,
                                                                      kForgotten};
  std::memcpy(directFirst, kAllForgotten, sizeof directFirst);
}

namespace {

bool overlaps(const DataRegion* a, const DataRegion* b) {
  return a->firstAddress <= b->lastAddress && b->firstAddress <= a->lastAddress;
}

// Remembers a direct region found by the walk unless an earlier entry could
// take some of its addresses.
[[gnu::noinline]] void remember(int table, const DataRegion* start, const DataRegion* r) {
  if (rs.watching) return;  // every access must reach the slow path to be seen
  if (r->lastAddress > 0xFFFFFF || r->firstAddress > r->lastAddress) return;
  for (const DataRegion* e = start; e != r; ++e)
    if (overlaps(e, r)) return;
  uint32_t size = r->lastAddress - r->firstAddress + 1;
  DirectRegionMemory& m = directMemory[table];
  directFirst[table] = r->firstAddress;
  m.byteSpan = size;
  m.wordSpan = size - 1;
  m.longSpan = size >= 4 ? size - 3 : 0;
  m.base = reinterpret_cast<uintptr_t>(r->hostBlock) - r->firstAddress;
}

bool isDirect(int table, const DataRegion* r) {
  return (table == TABLE_WRITE_BYTE || table == TABLE_WRITE_WORD) ? !r->handler.write : !r->handler.read;
}

// The table walk, inlined into each access kind: first match wins. The
// terminator's first address lies above every 24-bit address, so the end
// of the table needs testing only where the address is below an entry.
[[gnu::always_inline]] inline const DataRegion* walk(const DataRegion* start, uint32_t a) {
  if (!start) return nullptr;
  for (const DataRegion* r = start;; ++r) {
    uint32_t first = r->firstAddress;
    if (a >= first) {
      if (a <= r->lastAddress) return r;
    } else if (first == REGION_END) {
      return nullptr;
    }
  }
}
// The walk, remembering the direct region it finds.
template <int Table>
[[gnu::always_inline]] inline const DataRegion* findRegion(const DataRegion* start, uint32_t a) {
  const DataRegion* r = walk(start, a);
  if (r && isDirect(Table, r)) remember(Table, start, r);
  return r;
}

uintptr_t hostOf(const DataRegion* r, uint32_t a) {
  return reinterpret_cast<uintptr_t>(r->hostBlock) + (a - r->firstAddress);
}

uint32_t next(uint32_t a, uint32_t by) { return (a + by) & 0xFFFFFFu; }

// The word at a in region r, which covers a.
uint32_t readWordIn(const DataRegion* r, uint32_t a) {
  if (r->handler.read) return callReadHandler(r, a) & 0xFFFF;
  if (a < r->lastAddress) return hostLoad16(hostOf(r, a));
  return (readByte(a, rs.pc) << 8) | readByte(next(a, 1), rs.pc);
}

void writeWordIn(const DataRegion* r, uint32_t a, uint32_t v) {
  if (r->handler.write) {
    callWriteHandler(r, a, v & 0xFFFF);
  } else if (a < r->lastAddress) {
    hostStore16(hostOf(r, a), v);
  } else {
    writeByte(a, (v >> 8) & 0xFF, rs.pc);
    writeByte(next(a, 1), v & 0xFF, rs.pc);
  }
}

}  // namespace

// The run state is global, so the counter, host PC and fetch base a handler
// sees through the public operations are the ones the run goes on with.
// A handler may change the tables: what the bus remembered of them is
// dropped before the call (nothing the handler may call remembers a region),
// so the call ends the access.
uint32_t callReadHandler(const DataRegion* r, uint32_t a) {
  ReadHandler handler = r->handler.read;
  forgetDirectRegions();
  return handler(a, r);
}
void callWriteHandler(const DataRegion* r, uint32_t a, uint32_t v) {
  WriteHandler handler = r->handler.write;
  forgetDirectRegions();
  handler(a, v, r);
}

// The byte and word accesses walk the table; a direct region found is
// remembered and reached out of line, so that the handler path keeps
// nothing across its call.
[[gnu::noinline]] static uint32_t readByteDirect(const DataRegion* table, const DataRegion* r, uint32_t a) {
  remember(TABLE_READ_BYTE, table, r);
  return *reinterpret_cast<const uint8_t*>(hostOf(r, a) ^ 1);
}

[[gnu::always_inline]] static inline uint32_t readByteWalk(const DataRegion* table, uint32_t a) {
  const DataRegion* r = walk(table, a);
  if (!r) return 0xFF;
  if (r->handler.read) return callReadHandler(r, a) & 0xFF;
  return readByteDirect(table, r, a);
}

[[gnu::noinline]] static uint32_t readWordDirect(const DataRegion* table, const DataRegion* r, uint32_t a) {
  remember(TABLE_READ_WORD, table, r);
  return readWordIn(r, a);
}

[[gnu::always_inline]] static inline uint32_t readWordWalk(const DataRegion* table, uint32_t a) {
  const DataRegion* r = walk(table, a);
  if (!r) return 0xFFFF;
  if (r->handler.read) return callReadHandler(r, a) & 0xFFFF;
  return readWordDirect(table, r, a);
}

[[gnu::always_inline]] static inline uint32_t readLongWalk(const DataRegion* table, uint32_t a) {
  const DataRegion* r = findRegion<TABLE_READ_WORD>(table, a);
  if (!r) return 0xFFFFFFFFu;
  if (r->handler.read) {
    uint32_t high = callReadHandler(r, a) & 0xFFFF;
    if (a + 2 <= r->lastAddress) return (high << 16) | (callReadHandler(r, a + 2) & 0xFFFF);
    return (high << 16) | readWord(next(a, 2), rs.pc);
  }
  if (a + 3 <= r->lastAddress) return hostLoad32(hostOf(r, a));
  uint32_t high = readWordIn(r, a);
  return (high << 16) | readWord(next(a, 2), rs.pc);
}

[[gnu::noinline]] static void writeByteDirect(const DataRegion* table, const DataRegion* r, uint32_t a,
                                              uint32_t v) {
  remember(TABLE_WRITE_BYTE, table, r);
  *reinterpret_cast<uint8_t*>(hostOf(r, a) ^ 1) = static_cast<uint8_t>(v);
}

[[gnu::always_inline]] static inline void writeByteWalk(const DataRegion* table, uint32_t a, uint32_t v) {
  const DataRegion* r = walk(table, a);
  if (!r) return;
  if (r->handler.write) {
    callWriteHandler(r, a, v & 0xFF);
    return;
  }
  writeByteDirect(table, r, a, v);
}

[[gnu::noinline]] static void writeWordDirect(const DataRegion* table, const DataRegion* r, uint32_t a,
                                              uint32_t v) {
  remember(TABLE_WRITE_WORD, table, r);
  writeWordIn(r, a, v);
}

[[gnu::always_inline]] static inline void writeWordWalk(const DataRegion* table, uint32_t a, uint32_t v) {
  const DataRegion* r = walk(table, a);
  if (!r) return;
  if (r->handler.write) {
    callWriteHandler(r, a, v & 0xFFFF);
    return;
  }
  writeWordDirect(table, r, a, v);
}

[[gnu::always_inline]] static inline void writeLongWalk(const DataRegion* table, uint32_t a, uint32_t v) {
  const DataRegion* r = findRegion<TABLE_WRITE_WORD>(table, a);
  if (!r) {
    writeWord(next(a, 2), v & 0xFFFF, rs.pc);
    return;
  }
  if (r->handler.write) {
    callWriteHandler(r, a, v >> 16);
    if (a + 2 <= r->lastAddress)
      callWriteHandler(r, a + 2, v & 0xFFFF);
    else
      writeWord(next(a, 2), v & 0xFFFF, rs.pc);
    return;
  }
  if (a + 3 <= r->lastAddress) {
    hostStore32(hostOf(r, a), v);
    return;
  }
  writeWordIn(r, a, v >> 16);
  writeWord(next(a, 2), v & 0xFFFF, rs.pc);
}

// With the debugger watching, each access the program makes is reported once
// after it is made; the accesses a straddling word or long splits into are
// part of it and are not reported on their own. While it watches, the four
// current data tables are kept here and the CPU's are null: every access
// then finds no table at once and comes here, so that without watching the
// accesses pay nothing for it.
namespace {

const DataRegion* shownTables[TABLE_COUNT];
int watchDepth = 0;

const DataRegion*& currentTable(int table) {
  switch (table) {
    case TABLE_READ_BYTE:
      return cpu.readByteRegions;
    case TABLE_READ_WORD:
      return cpu.readWordRegions;
    case TABLE_WRITE_BYTE:
      return cpu.writeByteRegions;
    default:
      return cpu.writeWordRegions;
  }
}

void report(uint32_t a, uint32_t size, uint32_t v, bool write) {
  if (watchDepth == 0 && debugHooks && debugHooks->access) debugHooks->access(a, size, v, write);
}

// A null table: nothing mapped, unless the debugger watches.
[[gnu::noinline]] uint32_t hiddenRead(uint32_t a, uint32_t size) {
  if (!rs.watching)
    return size == 1   ? readByteWalk(nullptr, a)
           : size == 2 ? readWordWalk(nullptr, a)
                       : readLongWalk(nullptr, a);
  ++watchDepth;
  const DataRegion* table = shownTables[size == 1 ? TABLE_READ_BYTE : TABLE_READ_WORD];
  uint32_t v = size == 1   ? readByteWalk(table, a)
               : size == 2 ? readWordWalk(table, a)
                           : readLongWalk(table, a);
  --watchDepth;
  report(a, size, v, false);
  return v;
}

[[gnu::noinline]] void hiddenWrite(uint32_t a, uint32_t v, uint32_t size) {
  if (!rs.watching) {
    if (size == 1)
      writeByteWalk(nullptr, a, v);
    else if (size == 2)
      writeWordWalk(nullptr, a, v);
    else
      writeLongWalk(nullptr, a, v);
    return;
  }
  ++watchDepth;
  const DataRegion* table = shownTables[size == 1 ? TABLE_WRITE_BYTE : TABLE_WRITE_WORD];
  if (size == 1)
    writeByteWalk(table, a, v);
  else if (size == 2)
    writeWordWalk(table, a, v);
  else
    writeLongWalk(table, a, v);
  --watchDepth;
  report(a, size, size == 1 ? v & 0xFF : size == 2 ? v & 0xFFFF : v, true);
}

}  // namespace

void hideDataTables() {
  if (!rs.watching) return;
  for (int t = 0; t < TABLE_COUNT; ++t) {
    if (currentTable(t)) shownTables[t] = currentTable(t);
    currentTable(t) = nullptr;
  }
}

void showDataTables(CpuContext& c) {
  if (!rs.watching) return;
  c.readByteRegions = shownTables[TABLE_READ_BYTE];
  c.readWordRegions = shownTables[TABLE_READ_WORD];
  c.writeByteRegions = shownTables[TABLE_WRITE_BYTE];
  c.writeWordRegions = shownTables[TABLE_WRITE_WORD];
}

uint32_t readByteSlow(uint32_t a) {
  const DataRegion* table = cpu.readByteRegions;
  if (!table) [[unlikely]]
    return hiddenRead(a, 1);
  return readByteWalk(table, a);
}
uint32_t readWordSlow(uint32_t a) {
  const DataRegion* table = cpu.readWordRegions;
  if (!table) [[unlikely]]
    return hiddenRead(a, 2);
  return readWordWalk(table, a);
}
uint32_t readLongSlow(uint32_t a) {
  const DataRegion* table = cpu.readWordRegions;
  if (!table) [[unlikely]]
    return hiddenRead(a, 4);
  return readLongWalk(table, a);
}
void writeByteSlow(uint32_t a, uint32_t v) {
  const DataRegion* table = cpu.writeByteRegions;
  if (!table) [[unlikely]]
    return hiddenWrite(a, v, 1);
  writeByteWalk(table, a, v);
}
void writeWordSlow(uint32_t a, uint32_t v) {
  const DataRegion* table = cpu.writeWordRegions;
  if (!table) [[unlikely]]
    return hiddenWrite(a, v, 2);
  writeWordWalk(table, a, v);
}
void writeLongSlow(uint32_t a, uint32_t v) {
  const DataRegion* table = cpu.writeWordRegions;
  if (!table) [[unlikely]]
    return hiddenWrite(a, v, 4);
  writeLongWalk(table, a, v);
}

}  // namespace m68k
