// The sound board's save state: the three chips' records and the board's own
// part, each behind its tag and length.
#include "sound/sound_board_state.h"

#include <cstring>

#include "sound/state_bytes.h"

namespace {

constexpr uint32_t PART_HEADER = 8;  // tag and length
constexpr uint32_t PENDING_WRITE_SIZE = 6;
constexpr uint32_t CARRIED_SAMPLE_SIZE = 6;
constexpr uint32_t BOARD_PART_SIZE = 4 + 4 + SOUND_RAM_SIZE + 1 + 2 + 1 +
                                     SOUND_PENDING_LATCH_WRITES * PENDING_WRITE_SIZE + 8 + 4 + 2 + 1 +
                                     2 * CARRIED_SAMPLE_SIZE + 8 + 8 + 8;
// Between slices the Z80 and the chips stand at most one instruction, and the
// YM2151 at most one sample, past the slice's end.
constexpr uint64_t CLOCK_SLACK = 64;

constexpr char TAG_Z80[4] = {'Z', '8', '0', ' '};
constexpr char TAG_YM2151[4] = {'O', 'P', 'M', ' '};
constexpr char TAG_OKI[4] = {'O', 'K', 'I', ' '};
constexpr char TAG_BOARD[4] = {'B', 'O', 'R', 'D'};

constexpr uint32_t STATE_SIZE =
    4 * PART_HEADER + Z80_STATE_SIZE + YM2151_STATE_SIZE + OKI_STATE_SIZE + BOARD_PART_SIZE;

void writeHeader(StateWriter& w, const char (&tag)[4], uint32_t length) {
  w.bytes(reinterpret_cast<const uint8_t*>(tag), 4);
  w.u32(length);
}

// Steps over the part's header when it is the expected one.
bool readHeader(StateReader& r, const char (&tag)[4], uint32_t length) {
  bool tagged = std::memcmp(r.at, tag, 4) == 0;
  r.at += 4;
  return tagged && r.u32() == length;
}

void saveBoardPart(const SoundBoard& board, StateWriter& w) {
  const SoundBoardState& s = board.state;
  w.u32(board.programSize), w.u32(uint32_t(board.samples.size));
  w.bytes(s.ram, SOUND_RAM_SIZE);
  w.u8(s.bank), w.u8(s.latches[0]), w.u8(s.latches[1]), w.u8(s.pendingCount);
  for (const SoundLatchWrite& p : s.pending) w.u32(p.cycle), w.u8(p.latch), w.u8(p.value);
  w.u64(s.sliceEnd), w.u32(s.sliceRemainder);
  w.i16(s.okiHeld), w.u8(s.okiCarryCount);
  for (const SoundHeldSample& c : s.okiCarry) w.u32(c.index), w.i16(c.value);
  w.u64(s.ymSamples), w.u64(s.okiAt), w.u64(s.okiPhase);
}

// False when the part was saved from a board with other ROMs.
bool readBoardPart(const SoundBoard& board, StateReader& r, SoundBoardState& s) {
  uint32_t programSize = r.u32(), sampleSize = r.u32();
  r.bytes(s.ram, SOUND_RAM_SIZE);
  s.bank = r.u8(), s.latches[0] = r.u8(), s.latches[1] = r.u8(), s.pendingCount = r.u8();
  for (SoundLatchWrite& p : s.pending) p.cycle = r.u32(), p.latch = r.u8(), p.value = r.u8();
  s.sliceEnd = r.u64(), s.sliceRemainder = r.u32();
  s.okiHeld = r.i16(), s.okiCarryCount = r.u8();
  for (SoundHeldSample& c : s.okiCarry) c.index = r.u32(), c.value = r.i16();
  s.ymSamples = r.u64(), s.okiAt = r.u64(), s.okiPhase = r.u64();
  return programSize == board.programSize && sampleSize == board.samples.size;
}

bool within(uint64_t value, uint64_t first, uint64_t last) { return value >= first && value <= last; }

// What the board itself can hold between slices: the queue within its size
// and in the 68000's order, the carried fractions below their units, and the
// Z80 and both chips standing where the last slice left them.
bool plausible(const SoundBoardState& s) {
  if (s.pendingCount > SOUND_PENDING_LATCH_WRITES || s.okiCarryCount > 2) return false;
  for (uint32_t i = 0; i < s.pendingCount; ++i)
    if (s.pending[i].latch > SOUND_FADE_LATCH || (i && s.pending[i].cycle < s.pending[i - 1].cycle))
      return false;
  for (uint32_t i = 0; i < s.okiCarryCount; ++i)
    if (s.okiCarry[i].index >= SOUND_SLICE_YM_SAMPLES) return false;
  if (s.sliceRemainder >= SOUND_SLICE_T_DENOMINATOR) return false;
  if (s.sliceEnd > UINT64_MAX / 2) return false;  // centuries of sound: no board has run that long
  const uint64_t end = s.sliceEnd;
  if (!within(s.z80.tStates, end, end + CLOCK_SLACK) || !within(s.okiAt, end, end + CLOCK_SLACK))
    return false;
  if (!within(s.ymSamples, end / YM2151_CLOCKS_PER_SAMPLE, (end + CLOCK_SLACK) / YM2151_CLOCKS_PER_SAMPLE))
    return false;
  return s.okiPhase < uint64_t(okiClocksPerSample(s.oki)) * SOUND_CLOCK_HZ;
}

}  // namespace

uint32_t soundBoardStateSize(const SoundBoard&) { return STATE_SIZE; }

void soundBoardSaveState(const SoundBoard& board, uint8_t* out) {
  StateWriter w{out};
  writeHeader(w, TAG_Z80, Z80_STATE_SIZE);
  z80SaveState(board.state.z80, w.at);
  w.at += Z80_STATE_SIZE;
  writeHeader(w, TAG_YM2151, YM2151_STATE_SIZE);
  ym2151SaveState(board.state.ym2151, w.at);
  w.at += YM2151_STATE_SIZE;
  writeHeader(w, TAG_OKI, OKI_STATE_SIZE);
  okiSaveState(board.state.oki, w.at);
  w.at += OKI_STATE_SIZE;
  writeHeader(w, TAG_BOARD, BOARD_PART_SIZE);
  saveBoardPart(board, w);
}

bool soundBoardLoadState(SoundBoard& board, const uint8_t* in, uint32_t size) {
  if (!in || size != STATE_SIZE) return false;
  // Decoded whole into a record of its own: the board changes only once every part is sound.
  SoundBoardState s;
  std::memset(&s, 0, sizeof s);
  StateReader r{in};
  if (!readHeader(r, TAG_Z80, Z80_STATE_SIZE) || !z80LoadState(s.z80, r.at, Z80_STATE_SIZE)) return false;
  r.at += Z80_STATE_SIZE;
  if (!readHeader(r, TAG_YM2151, YM2151_STATE_SIZE) || !ym2151LoadState(s.ym2151, r.at, YM2151_STATE_SIZE))
    return false;
  r.at += YM2151_STATE_SIZE;
  // The OKI's clock is the board's own, not the state's to choose.
  if (!readHeader(r, TAG_OKI, OKI_STATE_SIZE) || !okiLoadState(s.oki, r.at, OKI_STATE_SIZE) ||
      s.oki.clockHz != board.state.oki.clockHz)
    return false;
  r.at += OKI_STATE_SIZE;
  if (!readHeader(r, TAG_BOARD, BOARD_PART_SIZE) || !readBoardPart(board, r, s) || !plausible(s))
    return false;
  soundBoardSetState(board, s);
  soundBoardClearSamples(board);
  return true;
}
