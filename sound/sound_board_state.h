// The sound board in a save state: everything the board holds between two
// frames, as bytes of a fixed little-endian layout, in four parts, each a
// 4-byte tag and its length (32 bits) before its bytes:
//
//   "Z80 "  the Z80's record (z80SaveState)
//   "OPM "  the YM2151 (ym2151SaveState)
//   "OKI "  the OKI MSM6295 (okiSaveState)
//   "BORD"  the board: the program and sample ROM sizes it was saved with,
//           its RAM, bank, latches and the latch writes still waiting, the
//           clocks (slice end and carried fraction, the chips' positions,
//           the OKI's phase) and the OKI samples carried into the next slice
//
// A change of any part's layout changes its length, so an older state is
// refused rather than misread. The ROMs are not stored: the state loads only
// into a board of the same game (the same ROM sizes are checked).
//
// Not stored: the output stage (the resampler of the host's sound), which is
// not the board's; whoever drives it restarts it after a load, so the sound
// after a load starts from the converter's silence. The board's own samples
// not yet taken are dropped by a load: they belong to the time left behind.
#pragma once
#include <cstdint>

#include "sound/sound_board.h"

uint32_t soundBoardStateSize(const SoundBoard& board);
// out holds soundBoardStateSize(board) bytes.
void soundBoardSaveState(const SoundBoard& board, uint8_t* out);
// False, changing nothing, when size is not the state's size, a tag or length
// is not the expected one, the ROM sizes are not the board's, or any value is
// one the board cannot hold.
bool soundBoardLoadState(SoundBoard& board, const uint8_t* in, uint32_t size);
