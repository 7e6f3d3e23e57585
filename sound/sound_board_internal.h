// Shared by the board's two files: bringing a chip up to a moment of the
// Z80's time, and the next moment a stretch of Z80 code must stop at.
#pragma once
#include <cstdint>

#include "sound/sound_board.h"

// Generates the YM2151's samples up to time t (T-states): afterwards the chip
// stands less than one sample (64 clocks) before t. Updates the Z80's INT.
void soundBringYm(SoundBoard& board, uint64_t t);
// Generates the OKI's samples due by time t.
void soundBringOki(SoundBoard& board, uint64_t t);
// How far t lies past the YM2151's last sample, for its busy flag.
uint32_t soundYmClocksAhead(const SoundBoard& board, uint64_t t);
// The next timer overflow of the YM2151 in board time; UINT64_MAX for none.
uint64_t soundYmEventTime(const SoundBoard& board);
// After a write that may start or shorten a timer: the stretch ends no later
// than its overflow.
void soundShortenStretch(SoundBoard& board);
// Points the bank window at the bank the state holds.
void soundMapBank(SoundBoard& board);
