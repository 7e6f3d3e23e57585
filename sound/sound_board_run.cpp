// The board's scheduler: a slice of Z80 code in stretches between the
// YM2151's timer overflows and the 68000's latch writes, the chips brought up
// to the Z80's time on each access, and the slice's samples mixed at its end.
#include <algorithm>
#include <cstring>

#include "sound/sound_board_internal.h"

namespace {

constexpr uint64_t NO_EVENT = UINT64_MAX;
constexpr uint64_t YM_CLOCKS = YM2151_CLOCKS_PER_SAMPLE;
// OKI time is kept in T-states x OKI clock, so that both clocks count in
// whole numbers: one OKI sample is its divider x SOUND_CLOCK_HZ of these.
constexpr uint64_t OKI_UNITS_PER_T = OKI_CLOCK_HZ;
constexpr uint64_t OKI_UNITS_PER_YM_SAMPLE = OKI_UNITS_PER_T * YM_CLOCKS;

uint64_t okiPeriod(const Okim6295& chip) { return uint64_t(okiClocksPerSample(chip)) * SOUND_CLOCK_HZ; }

void applyLatch(SoundBoardState& s, const SoundLatchWrite& write) {
  s.latches[write.latch & 1] = write.value;
}

// The Z80 time of each waiting latch write, its 68000 cycle scaled from the
// 68000's slice onto this one.
void scheduleLatches(SoundBoard& board, uint64_t start, uint32_t length, uint32_t cpuCycles) {
  SoundBoardState& s = board.state;
  s.pendingCount = uint8_t(std::min<uint32_t>(s.pendingCount, SOUND_PENDING_LATCH_WRITES));
  for (uint32_t i = 0; i < s.pendingCount; ++i) {
    uint64_t cycle = std::min(s.pending[i].cycle, cpuCycles);
    board.latchAt[i] = start + (cpuCycles ? cycle * length / cpuCycles : 0);
  }
  board.latchNext = 0;
}

void applyLatchesDue(SoundBoard& board, uint64_t now) {
  SoundBoardState& s = board.state;
  while (board.latchNext < s.pendingCount && board.latchAt[board.latchNext] <= now)
    applyLatch(s, s.pending[board.latchNext++]);
}

uint64_t nextLatchTime(const SoundBoard& board) {
  return board.latchNext < board.state.pendingCount ? board.latchAt[board.latchNext] : NO_EVENT;
}

// A halted CPU that no interrupt wakes spends the stretch in one call;
// anything else runs an instruction at a time, so that an access made by it
// sees the time at its start.
// With a debugger's hooks every step is its own; false when a hook stopped
// the stretch.
bool runZ80Hooked(SoundBoard& board) {
  Z80State& z = board.state.z80;
  const SoundDebugHooks& hooks = *board.debug;
  while (z.tStates < board.stop) {
    if (hooks.instruction(hooks.user, z)) return false;
    uint16_t pc = z.pc;
    z80Step(z, hooks.bus ? *hooks.bus : board.bus);
    if (hooks.executed) hooks.executed(hooks.user, pc);
  }
  return true;
}

bool runZ80(SoundBoard& board) {
  if (board.debug) return runZ80Hooked(board);
  Z80State& z = board.state.z80;
  while (z.tStates < board.stop) {
    bool woken = z.nmiPending || (z.intLine && z.iff1);
    if (z.halted && !woken) {
      z80Run(z, board.bus, int32_t(std::min<uint64_t>(board.stop - z.tStates, INT32_MAX / 2)));
      continue;
    }
    z80Step(z, board.bus);
  }
  return true;
}

// A state that does not follow from the last slice (a damaged copy) is put
// back in step, so that no slice runs for longer than its own length and no
// chip generates more than the slice's buffers hold.
void settleClocks(SoundBoard& board) {
  SoundBoardState& s = board.state;
  const uint64_t start = s.sliceEnd;
  if (s.z80.tStates < start || s.z80.tStates > start + 64) s.z80.tStates = start;
  s.ymSamples = start / YM_CLOCKS;
  s.okiAt = start;
  s.okiPhase %= okiPeriod(s.oki);
  s.sliceRemainder %= SOUND_SLICE_T_DENOMINATOR;
  s.okiCarryCount = uint8_t(std::min<uint32_t>(s.okiCarryCount, 2));
}

// The OKI samples carried from the last slice start this slice's list.
void startOkiList(SoundBoard& board) {
  SoundBoardState& s = board.state;
  board.okiCount = s.okiCarryCount;
  for (uint32_t i = 0; i < s.okiCarryCount; ++i) board.okiSamples[i] = s.okiCarry[i];
  s.okiCarryCount = 0;
}

// Each YM2151 sample hears the last OKI sample that started at or before it;
// the OKI samples that start after the slice's last YM2151 sample carry over.
void mixSlice(SoundBoard& board, uint32_t count) {
  SoundBoardState& s = board.state;
  uint32_t next = 0;
  for (uint32_t k = 0; k < count; ++k) {
    while (next < board.okiCount && board.okiSamples[next].index <= k)
      s.okiHeld = board.okiSamples[next++].value;
    int32_t mixed = (int32_t(board.ym[2 * k]) + board.ym[2 * k + 1] + 2 * int32_t(s.okiHeld)) >> 2;
    if (board.outputCount < SOUND_SAMPLE_BUFFER)
      board.output[board.outputCount++] = int16_t(std::clamp(mixed, -32768, 32767));
    else
      ++board.droppedSamples;
  }
  for (; next < board.okiCount && s.okiCarryCount < 2; ++next) {
    SoundHeldSample carried = board.okiSamples[next];
    carried.index -= count;
    s.okiCarry[s.okiCarryCount++] = carried;
  }
}

}  // namespace

uint32_t soundSliceLength(uint32_t& remainder) {
  uint64_t total = remainder + SOUND_SLICE_T_NUMERATOR;
  remainder = uint32_t(total % SOUND_SLICE_T_DENOMINATOR);
  return uint32_t(total / SOUND_SLICE_T_DENOMINATOR);
}

void soundBringYm(SoundBoard& board, uint64_t t) {
  SoundBoardState& s = board.state;
  uint64_t target = t / YM_CLOCKS;
  if (target > s.ymSamples) {
    uint64_t first = s.ymSamples - board.ymBase;
    uint64_t room = first < SOUND_SLICE_YM_SAMPLES ? SOUND_SLICE_YM_SAMPLES - first : 0;
    uint32_t count = uint32_t(std::min(target - s.ymSamples, room));
    ym2151Generate(s.ym2151, board.ym + 2 * first, count);
    s.ymSamples = target;
  }
  z80SetIntLine(s.z80, ym2151Irq(s.ym2151));
}

uint32_t soundYmClocksAhead(const SoundBoard& board, uint64_t t) {
  uint64_t chip = board.state.ymSamples * YM_CLOCKS;
  return t > chip ? uint32_t(std::min<uint64_t>(t - chip, YM_CLOCKS - 1)) : 0;
}

uint64_t soundYmEventTime(const SoundBoard& board) {
  uint32_t samples = ym2151SamplesUntilTimer(board.state.ym2151);
  if (samples == UINT32_MAX) return NO_EVENT;
  return (board.state.ymSamples + std::max<uint32_t>(samples, 1)) * YM_CLOCKS;
}

void soundShortenStretch(SoundBoard& board) { board.stop = std::min(board.stop, soundYmEventTime(board)); }

// An OKI sample made at time t - phase / OKI_UNITS_PER_T is heard from the
// first YM2151 sample at or after that moment.
void soundBringOki(SoundBoard& board, uint64_t t) {
  SoundBoardState& s = board.state;
  if (t <= s.okiAt) return;
  s.okiPhase += (t - s.okiAt) * OKI_UNITS_PER_T;
  s.okiAt = t;
  const uint64_t period = okiPeriod(s.oki);
  uint64_t due = s.okiPhase / period;
  if (due == 0) return;
  s.okiPhase -= due * period;
  uint32_t room = SOUND_SLICE_OKI_SAMPLES - std::min(board.okiCount, SOUND_SLICE_OKI_SAMPLES);
  uint32_t count = uint32_t(std::min<uint64_t>(due, room));
  int16_t made[SOUND_SLICE_OKI_SAMPLES];
  okiGenerate(s.oki, board.samples, made, count);
  // Units since the slice's first YM2151 sample.
  const uint64_t now = (t - board.ymBase * YM_CLOCKS) * OKI_UNITS_PER_T;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t since = s.okiPhase + (due - 1 - i) * period;
    uint64_t at = now > since ? now - since : 0;
    uint64_t index = (at + OKI_UNITS_PER_YM_SAMPLE - 1) / OKI_UNITS_PER_YM_SAMPLE;
    board.okiSamples[board.okiCount++] = SoundHeldSample{uint32_t(index), made[i], {0, 0}};
  }
}

namespace {

// The rest of a slice, with no hook to stop it.
void finishSlice(SoundBoard& board) {
  const SoundDebugHooks* hooks = board.debug;
  board.debug = nullptr;
  soundBoardContinueSlice(board);
  board.debug = hooks;
}

}  // namespace

void soundBoardRunSlice(SoundBoard& board, uint32_t cpuCycles) {
  soundBoardBeginSlice(board, cpuCycles);
  finishSlice(board);
}

void soundBoardBeginSlice(SoundBoard& board, uint32_t cpuCycles) {
  if (board.inSlice) finishSlice(board);
  SoundBoardState& s = board.state;
  settleClocks(board);
  const uint64_t start = s.sliceEnd;
  const uint32_t length = soundSliceLength(s.sliceRemainder);
  board.sliceEndAt = start + length;
  board.ymBase = s.ymSamples;
  startOkiList(board);
  scheduleLatches(board, start, length, cpuCycles);
  board.inSlice = true;
}

bool soundBoardContinueSlice(SoundBoard& board) {
  if (!board.inSlice) return true;
  SoundBoardState& s = board.state;
  const uint64_t end = board.sliceEndAt;
  Z80State& z = s.z80;
  while (z.tStates < end) {
    applyLatchesDue(board, z.tStates);
    board.stop = std::min({end, nextLatchTime(board), soundYmEventTime(board)});
    if (!runZ80(board)) return false;
    uint64_t reached = std::min(z.tStates, end);
    if (soundYmEventTime(board) <= reached) soundBringYm(board, reached);
  }
  applyLatchesDue(board, NO_EVENT);
  s.pendingCount = 0;
  soundBringYm(board, end);
  soundBringOki(board, end);
  s.sliceEnd = end;
  mixSlice(board, uint32_t(s.ymSamples - board.ymBase));
  board.inSlice = false;
  return true;
}
