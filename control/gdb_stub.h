// The GDB remote serial protocol for the 68000, as bytes in and bytes out:
// the client's stream is cut into packets (acknowledged, or not after
// QStartNoAckMode), each command is answered through the debugger
// (control/debug.h), and a stop of the game is told as a T reply. No socket
// here (control/gdb_server.cpp has it), so a fuzzer can feed it anything.
//
// Commands: qSupported (with PacketSize), QStartNoAckMode, ?, g/G, p/P,
// m/M, X, c, s, C, S, vCont (c, s), Z0-Z4/z0-z4 (watch, rwatch and awatch
// stop reasons), k, D, qXfer:features:read of target.xml (the 68000's core
// registers and its two stack pointers), qAttached, qC, H, qfThreadInfo,
// qsThreadInfo, T, qRcmd ("monitor registers", "monitor peek ADDR LEN");
// every other is answered with the empty packet. Ctrl-C
// (0x03) between packets holds the game.
//
// A packet that cannot be a packet (a bad checksum after QStartNoAckMode,
// a checksum that is no hex, a body beyond GDB_PACKET_LIMIT, bytes outside
// a packet other than acknowledgements and Ctrl-C) ends the session: the
// stub names why and the server drops the client.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "control/debug.h"

constexpr size_t GDB_PACKET_LIMIT = 16384;  // bytes of a body; PacketSize tells the client
constexpr int GDB_BAD_CHECKSUMS = 8;        // in a row before the client is dropped

struct GdbStub {
  enum class Scan : uint8_t { Idle, Body, Escape, Checksum1, Checksum2 } scan = Scan::Idle;
  std::string body;
  uint8_t sum = 0;  // of the body's bytes as they came
  uint8_t given = 0;
  int badChecksums = 0;
  uint64_t packets = 0;  // whole packets taken
  bool noAck = false;
  bool running = false;      // the client let the game go on: a stop reply is owed
  bool interrupted = false;  // by the client's Ctrl-C
  bool killed = false;       // k: the client ends the run
  bool detached = false;
  std::string lastReply;  // sent again when the client asks with '-'
  std::string out;        // bytes for the client
  std::string fault;      // why the session must end; empty while it may go on
  // The points the client set, taken out again when it goes.
  std::vector<int32_t> breakpoints;
  std::vector<int32_t> watchpoints;
};

void gdbStubReset(GdbStub& stub);
// Takes bytes from the client; replies go to stub.out. Stops at a fault.
void gdbStubReceive(GdbStub& stub, const uint8_t* data, size_t size);
// While running: the debugger holds the game, so the stop reply is sent.
void gdbStubHeld(GdbStub& stub);
// The client is gone (dropped, detached or killed): the points it set are
// removed.
void gdbStubForget(GdbStub& stub);
// The T reply (without framing) that tells a stop: the signal (2 interrupt
// for a pause the client's Ctrl-C asked for, 10 bus error for an address
// error, 5 trap for the rest), the watch reason, the PC and stack pointer.
std::string gdbStopReply(const DebugStop& stop, bool interrupted);
// The target description.
const std::string& gdbTargetXml();
