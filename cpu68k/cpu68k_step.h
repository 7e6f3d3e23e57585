// Entry points of the 68000 core meant for tools and tests, not for the
// machine: single-stepping and a look at the dispatch table.
#pragma once
#include <cstdint>

// Executes exactly one instruction at the context's PC without the
// between-instruction checks (no trace exception, no interrupt check, the
// stopped flag ignored); with the debugger's address-error hook set, its
// address error if it makes one. The cycles the instruction charged go to
// *cyclesCharged (may be null) and are added to cyclesRun. Returns RUN_DONE,
// RUN_FETCH_FAULT when the instruction could not be fetched, or the address
// of a RESET executed with a null resetCallback.
uint32_t cpuStep(int32_t* cyclesCharged);

// The handler number the dispatch table gives an opcode word (position in the
// core's handler set), the size of the handler set, and the packed list.
uint32_t cpuHandlerNumber(uint32_t opcode);
uint32_t cpuHandlerCount();
const uint32_t* cpuPackedDispatchList(uint32_t* words);
