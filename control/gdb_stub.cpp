// The GDB remote serial protocol: packet framing, the commands, the stop
// replies and the target description.
#include "control/gdb_stub.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The registers in the target description's order: d0-d7, a0-a5, fp (a6),
// sp (a7), ps (SR), pc, then the two stack pointers.
constexpr int32_t kRegisterOrder[] = {
    DEBUG_68000_D0 + 0, DEBUG_68000_D0 + 1, DEBUG_68000_D0 + 2, DEBUG_68000_D0 + 3, DEBUG_68000_D0 + 4,
    DEBUG_68000_D0 + 5, DEBUG_68000_D0 + 6, DEBUG_68000_D0 + 7, DEBUG_68000_A0 + 0, DEBUG_68000_A0 + 1,
    DEBUG_68000_A0 + 2, DEBUG_68000_A0 + 3, DEBUG_68000_A0 + 4, DEBUG_68000_A0 + 5, DEBUG_68000_A0 + 6,
    DEBUG_68000_A7,     DEBUG_68000_SR,     DEBUG_68000_PC,     DEBUG_68000_USP,    DEBUG_68000_SSP};
constexpr int kRegisterCount = sizeof kRegisterOrder / sizeof kRegisterOrder[0];
// Positions in kRegisterOrder, counted from 0: d0-d7 are 0-7, a0-a5 8-13, fp 14, sp 15, ps 16, pc
// 17. The p and P commands, the stop reply and the target description all number registers this
// way, so a change to the table must be carried into these two.
constexpr int kSpNumber = 15, kPcNumber = 17;

const char kHex[] = "0123456789abcdef";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A hex number of at most 8 digits filling text[at, end); false otherwise.
bool hexNumber(const std::string& text, size_t at, size_t end, uint32_t& value) {
  // An empty range is refused, and eight digits are the most that fit in 32 bits, so the shift
  // below never loses a digit. After a false return value may hold part of the number and must not
  // be used.
  if (at >= end || end - at > 8 || end > text.size()) return false;
  value = 0;
  for (size_t i = at; i < end; ++i) {
    int d = hexDigit(text[i]);
    if (d < 0) return false;
    value = value << 4 | uint32_t(d);
  }
  return true;
}

// "A,B" from text[at, end): two hex numbers.
bool hexPair(const std::string& text, size_t at, size_t end, uint32_t& a, uint32_t& b) {
  // The first comma splits the pair, so "1000,4" gives 0x1000 and 4; a second comma lands in the
  // second number and makes it fail.
  size_t comma = text.find(',', at);
  if (comma == std::string::npos || comma >= end) return false;
  return hexNumber(text, at, comma, a) && hexNumber(text, comma + 1, end, b);
}

std::string hexBytes(const uint8_t* bytes, size_t count) {
  std::string out;
  out.reserve(2 * count);
  for (size_t i = 0; i < count; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

std::string hex32(uint32_t v) {
  // The highest byte goes first, the 68000's own byte order, whatever the host's is: 0x1234
  // becomes "00001234".
  uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  return hexBytes(bytes, 4);
}

bool decodeHex(const std::string& text, size_t at, size_t count, std::vector<uint8_t>& out) {
  // The digits must fill the rest of the text exactly, neither more nor fewer. The size is
  // compared with at first because the unsigned subtraction would otherwise wrap to a huge number.
  if (text.size() < at || text.size() - at != 2 * count) return false;
  out.resize(count);
  for (size_t i = 0; i < count; ++i) {
    int high = hexDigit(text[at + 2 * i]), low = hexDigit(text[at + 2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = uint8_t(high << 4 | low);
  }
  return true;
}

// Frames text as $text#checksum and appends it to stub.out, so several replies can queue up. For
// "OK" the sum is 0x4f + 0x4b = 0x9a, which gives "$OK#9a".
void reply(GdbStub& stub, const std::string& text) {
  std::string framed = "$";
  uint8_t sum = 0;
  for (char c : text) {
    // These four characters have a meaning of their own in the protocol ('*' marks run lengths),
    // so each is sent as '}' and the character XOR 0x20. The checksum covers the bytes as sent, so
    // both the '}' and the changed character are added.
    if (c == '#' || c == '$' || c == '}' || c == '*') {
      framed += '}';
      sum = uint8_t(sum + '}');
      c = char(c ^ 0x20);
    }
    framed += c;
    sum = uint8_t(sum + uint8_t(c));
  }
  framed += '#';
  framed += kHex[sum >> 4];
  framed += kHex[sum & 15];
  stub.out += framed;
  // The framed form is kept, so a '-' from the client can be answered by sending the same bytes
  // again without running the command twice.
  stub.lastReply = framed;
}

// ---- commands -------------------------------------------------------------------

std::string readRegisters() {
  std::string out;
  for (int32_t index : kRegisterOrder) {
    // A register the debugger does not give is sent as zero, so the registers after it keep their
    // places in the string.
    uint32_t v = 0;
    debugRegister(DEBUG_68000, index, &v);
    out += hex32(v);
  }
  return out;
}

std::string writeRegisters(const std::string& body) {
  std::vector<uint8_t> bytes;
  size_t count = (body.size() - 1) / 2;
  // Everything is checked before the first register is written. With an odd number of digits,
  // count is rounded down and decodeHex then refuses the length. Fewer than all registers are
  // accepted: 16 digits, for example, set d0 and d1 only.
  if (count % 4 || count / 4 > size_t(kRegisterCount) || !decodeHex(body, 1, count, bytes)) return "E01";
  for (size_t i = 0; i < count / 4; ++i) {
    uint32_t v =
        uint32_t(bytes[4 * i]) << 24 | bytes[4 * i + 1] << 16 | bytes[4 * i + 2] << 8 | bytes[4 * i + 3];
    debugSetRegister(DEBUG_68000, kRegisterOrder[i], v);
  }
  return "OK";
}

std::string readRegister(const std::string& body) {
  uint32_t n;
  // E01 stands for a request that is malformed or names no register of the table, E02 for one the
  // debugger refuses.
  if (!hexNumber(body, 1, body.size(), n) || n >= uint32_t(kRegisterCount)) return "E01";
  uint32_t v = 0;
  if (!debugRegister(DEBUG_68000, kRegisterOrder[n], &v)) return "E02";
  return hex32(v);
}

std::string writeRegister(const std::string& body) {
  size_t equals = body.find('=');
  uint32_t n;
  std::vector<uint8_t> bytes;
  if (equals == std::string::npos || !hexNumber(body, 1, equals, n) || n >= uint32_t(kRegisterCount) ||
      !decodeHex(body, equals + 1, 4, bytes))
    return "E01";
  uint32_t v = uint32_t(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
  return debugSetRegister(DEBUG_68000, kRegisterOrder[n], v) ? "OK" : "E02";
}

std::string readMemory(const std::string& body) {
  uint32_t address, length;
  // Each byte becomes two hex digits, so half of GDB_PACKET_LIMIT, 8192 bytes, is the most whose
  // reply still fits in a packet body.
  if (!hexPair(body, 1, body.size(), address, length) || length > GDB_PACKET_LIMIT / 2) return "E01";
  std::vector<uint8_t> bytes(length);
  size_t got = debugPeek(DEBUG_68000, address, bytes.data(), length);
  // A read that stops early is answered with the bytes it got; only one that gets nothing at all
  // is an error. A length of zero gives an empty reply.
  if (got == 0 && length > 0) return "E03";
  return hexBytes(bytes.data(), got);
}

// M addr,length:hex  and  X addr,length:binary
std::string writeMemory(const std::string& body, bool binary) {
  size_t colon = body.find(':');
  uint32_t address, length;
  if (colon == std::string::npos || !hexPair(body, 1, colon, address, length)) return "E01";
  std::vector<uint8_t> bytes;
  if (binary) {
    // The escapes were already undone while the packet was received, so the bytes after the colon
    // are the data itself and their count must equal the length given.
    if (body.size() - colon - 1 != length) return "E01";
    bytes.assign(body.begin() + long(colon) + 1, body.end());
  } else if (!decodeHex(body, colon + 1, length, bytes)) {
    return "E01";
  }
  // GDB sends an X of length zero to find out whether binary writes are supported, so this must
  // answer OK without asking the debugger to write.
  if (length == 0) return "OK";
  return debugPoke(DEBUG_68000, address, bytes.data(), bytes.size()) == bytes.size() ? "OK" : "E03";
}

DebugWatchKind watchKind(char type) {
  return type == '2' ? DEBUG_WATCH_WRITE : type == '3' ? DEBUG_WATCH_READ : DEBUG_WATCH_ACCESS;
}

// Z type,addr,kind  and  z type,addr,kind
std::string point(GdbStub& stub, const std::string& body) {
  bool insert = body[0] == 'Z';
  // The empty reply tells the client that the point type is not supported, while an E reply means
  // that this one request failed.
  if (body.size() < 3 || body[2] != ',' || body[1] < '0' || body[1] > '4') return "";
  size_t end = body.find(';');  // conditions after the kind are not taken
  if (end == std::string::npos) end = body.size();
  uint32_t address, kind;
  if (!hexPair(body, 3, end, address, kind)) return "E01";
  // Types 0 and 1, software and hardware breakpoints, are treated alike. The kind must be a valid
  // number, but nothing more is done with it here.
  if (body[1] <= '1') {
    if (insert) {
      int32_t id = debugAddBreakpoint(DEBUG_68000, address);
      if (!id) return "E02";
      // The id is remembered so that gdbStubForget can take the point out when the client goes.
      stub.breakpoints.push_back(id);
      return "OK";
    }
    for (const DebugBreakpoint& b : debugBreakpoints())
      if (b.cpu == DEBUG_68000 && b.address == address) {
        stub.breakpoints.erase(std::remove(stub.breakpoints.begin(), stub.breakpoints.end(), b.id),
                               stub.breakpoints.end());
        debugRemoveBreakpoint(b.id);
      }
    // Removing a breakpoint that does not exist is answered with OK too.
    return "OK";
  }
  // For a watchpoint, kind is its length in bytes, and the range must end within the 24-bit
  // address space. The sum is made in 64 bits so that it cannot wrap: address 0xFFFFFF with length
  // 1 is accepted, with length 2 refused.
  if (kind == 0 || kind > 0x1000000 || address + uint64_t(kind) - 1 > 0xFFFFFF) return "E02";
  DebugWatchKind what = watchKind(body[1]);
  uint32_t last = address + kind - 1;
  if (insert) {
    int32_t id = debugAddWatchpoint(DEBUG_68000, address, last, what);
    if (!id) return "E02";
    stub.watchpoints.push_back(id);
    return "OK";
  }
  // A watchpoint is removed only when first address, last address and kind all match, so a read
  // watch on the same bytes as a write watch stays.
  for (const DebugWatchpoint& w : debugWatchpoints())
    if (w.cpu == DEBUG_68000 && w.first == address && w.last == last && w.kind == what) {
      stub.watchpoints.erase(std::remove(stub.watchpoints.begin(), stub.watchpoints.end(), w.id),
                             stub.watchpoints.end());
      debugRemoveWatchpoint(w.id);
    }
  return "OK";
}

std::string features(const std::string& body) {
  const std::string prefix = "qXfer:features:read:target.xml:";
  if (body.compare(0, prefix.size(), prefix) != 0) return "E00";
  uint32_t offset, length;
  if (!hexPair(body, prefix.size(), body.size(), offset, length)) return "E01";
  const std::string& xml = gdbTargetXml();
  // An offset at or past the end is no error: "l" with nothing after it tells the client that it
  // has the whole document.
  if (offset >= xml.size()) return "l";
  length = std::min<uint32_t>(length, GDB_PACKET_LIMIT / 2);
  std::string part = xml.substr(offset, length);
  // The first letter tells whether to ask again: "m" when more follows, "l" when this part reaches
  // the end. The client goes on from offset plus the bytes received.
  return (offset + part.size() >= xml.size() ? "l" : "m") + part;
}

// c, s, C, S (an address after c and s moves the PC there first).
void resume(GdbStub& stub, bool step, const std::string& address) {
  uint32_t pc;
  // An address that is not a hex number is ignored, and the game goes on from where the PC stands.
  if (!address.empty() && hexNumber(address, 0, address.size(), pc))
    debugSetRegister(DEBUG_68000, DEBUG_68000_PC, pc);
  // Nothing is replied now. The flag records that a stop reply is owed, which gdbStubHeld sends
  // once the debugger holds the game again; it also lets Ctrl-C take effect in idleByte.
  stub.running = true;
  if (step)
    debugStep(DEBUG_68000);
  else
    debugContinue();
}

bool vCont(GdbStub& stub, const std::string& body) {
  if (body.size() < 7 || body[5] != ';') return false;
  // Only the letter of the first action counts; a signal, a thread or further actions after it are
  // not read. For "vCont;s:1;c" the game makes a step.
  char action = body[6];
  if (action != 'c' && action != 'C' && action != 's' && action != 'S') return false;
  resume(stub, action == 's' || action == 'S', "");
  return true;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// "monitor" commands (qRcmd): "registers" prints the 68000's registers as
// the debugger has them, "peek ADDRESS LENGTH" (hex) bytes of its map, for
// a client to compare with what it shows.
std::string monitor(const std::string& body) {
  std::vector<uint8_t> bytes;
  size_t count = (body.size() - 6) / 2;
  // The six characters of "qRcmd," are skipped; the rest is the command line as hex digits, two
  // for each character.
  if ((body.size() - 6) % 2 || !decodeHex(body, 6, count, bytes)) return "E01";
  std::string line(bytes.begin(), bytes.end());
  std::string text;
  char part[48];
  unsigned address = 0, length = 0;
  if (line == "registers") {
    for (int32_t i = 0; i < DEBUG_68000_REGISTERS; ++i) {
      uint32_t v = 0;
      debugRegister(DEBUG_68000, i, &v);
      std::snprintf(part, sizeof part, "%s %08x\n", debugRegisterName(DEBUG_68000, i), v);
      text += part;
    }
  } else if (std::sscanf(line.c_str(), "peek %x %x", &address, &length) == 2 && length <= 256) {
    std::vector<uint8_t> memory(length);
    size_t got = debugPeek(DEBUG_68000, address, memory.data(), length);
    text = hexBytes(memory.data(), got) + "\n";
  } else {
    text = "monitor commands: registers, peek ADDRESS LENGTH (hex)\n";
  }
  // The client expects console text in hex as well, so the answer is encoded as the command was.
  return hexBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Answers one packet; commands that let the game go on answer later.
void command(GdbStub& stub, const std::string& body) {
  if (body.empty()) return reply(stub, "");
  switch (body[0]) {
    case '?':
      return reply(stub, gdbStopReply(debugLastStop(), stub.interrupted));
    case 'g':
      return reply(stub, readRegisters());
    case 'G':
      return reply(stub, writeRegisters(body));
    case 'p':
      return reply(stub, readRegister(body));
    case 'P':
      return reply(stub, writeRegister(body));
    case 'm':
      return reply(stub, readMemory(body));
    case 'M':
      return reply(stub, writeMemory(body, false));
    case 'X':
      return reply(stub, writeMemory(body, true));
    case 'c':
    case 's':
      return resume(stub, body[0] == 's', body.substr(1));
    case 'C':
    case 'S':
      return resume(stub, body[0] == 'S', "");  // the signal is not passed on
    case 'Z':
    case 'z':
      return reply(stub, point(stub, body));
    case 'k':
      // No reply is sent for k. The flag makes gdbStubReceive stop reading, and the server drops
      // the client and notes the request to end the run.
      stub.killed = true;
      return;
    case 'D':
      // The server drops the client only after its replies have been sent, so the OK still reaches
      // it.
      stub.detached = true;
      return reply(stub, "OK");
    case 'H':
    case 'T':
      // There is a single thread, numbered 1, so choosing a thread or asking whether it is alive
      // succeeds whatever the number.
      return reply(stub, "OK");
    default:
      break;
  }
  if (startsWith(body, "qSupported")) {
    char text[96];
    // The size is given in hex, as the protocol has it: 16384 is sent as 4000.
    std::snprintf(text, sizeof text, "PacketSize=%zx;QStartNoAckMode+;qXfer:features:read+;vContSupported+",
                  GDB_PACKET_LIMIT);
    return reply(stub, text);
  }
  if (body == "QStartNoAckMode") {
    reply(stub, "OK");
    // The '+' for this packet was already queued by packetEnded before the command ran. From the
    // next packet on, none is sent and a wrong checksum ends the session.
    stub.noAck = true;
    return;
  }
  if (startsWith(body, "qXfer:features:read:")) return reply(stub, features(body));
  // The answer 1 says that the client attached to something already running, so GDB detaches on
  // quitting instead of killing it.
  if (body == "qAttached" || startsWith(body, "qAttached:")) return reply(stub, "1");
  if (body == "qC") return reply(stub, "QC1");
  if (body == "qfThreadInfo") return reply(stub, "m1");
  if (body == "qsThreadInfo") return reply(stub, "l");
  if (startsWith(body, "qSymbol")) return reply(stub, "OK");
  if (startsWith(body, "qRcmd,")) return reply(stub, monitor(body));
  if (body == "vCont?") return reply(stub, "vCont;c;C;s;S");
  // A vCont whose action is not supported falls through to the empty reply at the end.
  if (startsWith(body, "vCont;") && vCont(stub, body)) return;
  if (startsWith(body, "vKill")) {
    stub.killed = true;
    return reply(stub, "OK");
  }
  reply(stub, "");  // not supported
}

void fault(GdbStub& stub, const char* why) {
  // The first reason is kept, since it is the one that ended the session.
  if (stub.fault.empty()) stub.fault = why;
}

void packetEnded(GdbStub& stub) {
  if (stub.given != stub.sum) {
    // Without acknowledgements there is no way to ask for the packet again, so one wrong checksum
    // is enough to end the session.
    if (stub.noAck) return fault(stub, "a packet with a wrong checksum");
    // The first seven wrong checksums in a row are answered with '-', which asks for the packet
    // again; the eighth is a fault. A good packet sets the count back to zero.
    if (++stub.badChecksums >= GDB_BAD_CHECKSUMS) return fault(stub, "one wrong checksum after another");
    stub.out += '-';
    return;
  }
  stub.badChecksums = 0;
  ++stub.packets;
  // The acknowledgement must be queued before the command runs, so that it stands ahead of the
  // reply in stub.out.
  if (!stub.noAck) stub.out += '+';
  command(stub, stub.body);
}

void idleByte(GdbStub& stub, uint8_t c) {
  switch (c) {
    case '$':
      stub.scan = GdbStub::Scan::Body;
      stub.body.clear();
      stub.sum = 0;
      return;
    case '+':
      return;
    case '-':
      if (!stub.noAck) stub.out += stub.lastReply;
      return;
    case 0x03:  // Ctrl-C
      // With the game already held, no stop reply is owed and the byte is ignored. Otherwise the
      // flag set below lets gdbStopReply report this pause as signal 2 and not as a trap.
      if (!stub.running) return;
      stub.interrupted = true;
      debugPause();
      return;
    default:
      return fault(stub, "a byte outside any packet");
  }
}

void bodyByte(GdbStub& stub, uint8_t c) {
  if (c == '#') {
    stub.scan = GdbStub::Scan::Checksum1;
    return;
  }
  if (c == '$') return fault(stub, "a packet begun inside another");
  // The test also runs when a '}' arrives, before the escaped byte is added, so the body cannot
  // outgrow the limit through escapes either.
  if (stub.body.size() >= GDB_PACKET_LIMIT) return fault(stub, "a packet longer than PacketSize");
  // The checksum is over the bytes as they came, so the '}' counts, although it does not go into
  // the body.
  stub.sum = uint8_t(stub.sum + c);
  if (c == '}')
    stub.scan = GdbStub::Scan::Escape;
  else
    stub.body += char(c);
}

}  // namespace

void gdbStubReset(GdbStub& stub) { stub = GdbStub{}; }

void gdbStubReceive(GdbStub& stub, const uint8_t* data, size_t size) {
  // Bytes left over after a fault or a kill are not looked at. The scan state lives in the stub,
  // so a packet may be split between calls at any byte.
  for (size_t i = 0; i < size && stub.fault.empty() && !stub.killed; ++i) {
    uint8_t c = data[i];
    switch (stub.scan) {
      case GdbStub::Scan::Idle:
        idleByte(stub, c);
        break;
      case GdbStub::Scan::Body:
        bodyByte(stub, c);
        break;
      case GdbStub::Scan::Escape:
        // Any byte is taken as data here, even '#' or '$'. It is summed as it came and stored with
        // the XOR undone: 0x03 becomes '#'.
        stub.sum = uint8_t(stub.sum + c);
        stub.body += char(c ^ 0x20);
        stub.scan = GdbStub::Scan::Body;
        break;
      case GdbStub::Scan::Checksum1:
      case GdbStub::Scan::Checksum2: {
        int d = hexDigit(char(c));
        if (d < 0) {
          fault(stub, "a checksum that is not hexadecimal");
          break;
        }
        if (stub.scan == GdbStub::Scan::Checksum1) {
          stub.given = uint8_t(d << 4);
          stub.scan = GdbStub::Scan::Checksum2;
        } else {
          stub.given = uint8_t(stub.given | d);
          stub.scan = GdbStub::Scan::Idle;
          packetEnded(stub);
        }
        break;
      }
    }
  }
}

void gdbStubHeld(GdbStub& stub) {
  // The server calls this each time it serves while the game is held; clearing the flag makes one
  // resume yield one stop reply.
  if (!stub.running) return;
  stub.running = false;
  reply(stub, gdbStopReply(debugLastStop(), stub.interrupted));
  // Cleared only after the reply was built from it, so that a later pause from elsewhere is not
  // taken for the client's Ctrl-C.
  stub.interrupted = false;
}

void gdbStubForget(GdbStub& stub) {
  // The lists hold only ids still in place, because point() takes an id out when the client
  // removes that point itself.
  for (int32_t id : stub.breakpoints) debugRemoveBreakpoint(id);
  for (int32_t id : stub.watchpoints) debugRemoveWatchpoint(id);
  stub.breakpoints.clear();
  stub.watchpoints.clear();
}

std::string gdbStopReply(const DebugStop& stop, bool interrupted) {
  int signal = 5;
  if (stop.reason == DebugStopReason::Pause && interrupted) signal = 2;
  if (stop.reason == DebugStopReason::AddressError) signal = 10;
  char text[96];
  uint32_t sp = 0, pc = 0;
  debugRegister(DEBUG_68000, DEBUG_68000_A7, &sp);
  debugRegister(DEBUG_68000, DEBUG_68000_PC, &pc);
  // The registers are sent as number and value, the number in hex: 0f for sp and 11 for pc. This
  // spares the client a separate read after each stop.
  std::snprintf(text, sizeof text, "T%02x%02x:%s;%02x:%s;", signal, kSpNumber, hex32(sp).c_str(), kPcNumber,
                hex32(pc).c_str());
  std::string out = text;
  if (stop.reason == DebugStopReason::Watchpoint && stop.cpu == DEBUG_68000) {
    // The address told is one the watchpoint covers, so the client finds it.
    uint32_t address = stop.access.address;
    const char* kind = "awatch";
    for (const DebugWatchpoint& w : debugWatchpoints()) {
      if (w.id != stop.id) continue;
      address = std::max(address, w.first);
      kind = w.kind == DEBUG_WATCH_WRITE ? "watch" : w.kind == DEBUG_WATCH_READ ? "rwatch" : "awatch";
    }
    std::snprintf(text, sizeof text, "%s:%x;", kind, address);
    out += text;
  }
  return out;
}

const std::string& gdbTargetXml() {
  // Built on the first call and kept, so the reference stays valid and the parts that features()
  // cuts out come from one unchanging text.
  static const std::string xml = [] {
    std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n<target version=\"1.0\">\n"
        "<architecture>m68k</architecture>\n<feature name=\"org.gnu.gdb.m68k.core\">\n";
    // The names must stand in the same order as kRegisterOrder, since the position is all that
    // joins a name to its register.
    const char* names[kRegisterCount] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "a0",  "a1",
                                         "a2", "a3", "a4", "a5", "fp", "sp", "ps", "pc", "usp", "ssp"};
    for (int i = 0; i < kRegisterCount; ++i) {
      // The two stack pointers are not part of GDB's core m68k feature, so after the PC that
      // feature is closed and one of their own begins.
      if (i == kPcNumber + 1) text += "</feature>\n<feature name=\"org.bravik32.m68k.stacks\">\n";
      const char* type = i >= 8 && i < 16 ? "data_ptr" : i == kPcNumber ? "code_ptr" : "int";
      if (i >= kPcNumber + 1) type = "data_ptr";
      // Only the first register has a number; the client numbers the rest by counting on from it,
      // which gives the positions in kRegisterOrder.
      text += std::string("<reg name=\"") + names[i] + "\" bitsize=\"32\" type=\"" + type + "\"" +
              (i == 0 ? " regnum=\"0\"" : "") + "/>\n";
    }
    return text + "</feature>\n</target>\n";
  }();
  return xml;
}
