// Random byte streams into the GDB stub, as a client would send them, cut
// into random pieces, on the stripes test game: whatever arrives, the stub
// answers, holds and lets go of the game, and writes registers and memory
// without reading or writing outside a buffer; the points a dropped client
// set go with it. Each input starts from the same machine.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "control/debug.h"
#include "control/engine.h"
#include "control/gdb_stub.h"
#include "platform/headless/headless_platform.h"
#include "tests/fuzz_game.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::vector<uint8_t> initial;

bool startGame() {
  static bool started = false;
  if (started) return true;
  if (!loadStripesForFuzzing("fuzz_gdb_stub")) return false;
  for (int n = 0; n < 3; ++n) engineRunFrame(EngineInput{});
  initial.resize(engineStateSize());
  check(!engineSaveState(initial.data(), uint32_t(initial.size())));
  started = true;
  return true;
}

// What the server does with the stub between two pieces of the stream.
void serve(GdbStub& stub) {
  if (!stub.fault.empty() || stub.killed || stub.detached) {
    gdbStubForget(stub);
    check(debugBreakpoints().empty() && debugWatchpoints().empty());
    gdbStubReset(stub);
    if (debugHolding()) debugContinue();
    debugPause();  // the next client finds the game stopped
    return;
  }
  if (stub.running && !debugHolding()) engineRunFrame(EngineInput{});
  if (debugHolding()) gdbStubHeld(stub);
  check(stub.out.size() < 8 * GDB_PACKET_LIMIT);
  stub.out.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!startGame()) return 0;
  while (debugFrameInProgress() || debugHolding()) {  // the last input's frame ends before the state loads
    if (debugHolding()) debugClearPoints(), debugContinue();
    engineRunFrame(EngineInput{});
  }
  check(!engineLoadState(initial.data(), uint32_t(initial.size())));
  debugClearPoints();
  debugPause();
  GdbStub stub;
  size_t at = 0;
  while (at < size) {
    size_t piece = 1 + data[at] % 64;
    ++at;
    piece = std::min(piece, size - at);
    gdbStubReceive(stub, data + at, piece);
    at += piece;
    serve(stub);
  }
  gdbStubForget(stub);
  return 0;
}
