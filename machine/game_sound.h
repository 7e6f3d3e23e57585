// The loaded game's sound board: the driver's optional [sound] section, the
// Z80 program and sample ROM it loads, the 68000's command latch at 0x800181
// and fade latch at 0x800189, and the board run after each 68000 slice. A
// driver without [sound] gets no board: its game runs silent, as before.
#pragma once
#include <cstdint>

#include "base/driver_file.h"
#include "machine/driver_plan.h"
#include "machine/rom_loader.h"
#include "sound/sound_board.h"
#include "sound/sound_board_state.h"

// [sound], up to the next section header; plan.present stays false without
// one. A refusal (DriverRefused) names the line.
Failure readSoundSection(DriverFile& file, SoundPlan& plan);
// The ROM files of the plan's load lines, checked as checkRomFile does.
Failure checkSoundFiles(const SoundPlan& plan, const RomSet& set);
// Replaces the sound ROM buffers with the plan's (tracked blocks "Z80 rom"
// and "Sample rom") and powers the board on; without [sound] the game has no
// board. A ROM file missing or short, or a buffer that cannot be had, fails
// the load and leaves no buffer and no board.
Failure loadSound(const SoundPlan& plan, const RomSet& set);
// No board until the next loadSound.
void dropSound();
// No board, and its ROM buffers released.
void releaseSound();

// The two latches, first in the byte and word write tables: 0x800180-0x800187
// the command, 0x800188-0x80018F the fade level. A byte write to an odd
// address or a word write (its low byte) sets the latch; the latches sit on
// the low half of the data bus, so a byte write to an even address does not.
void installSoundLatches();
constexpr uint32_t SOUND_COMMAND_FIRST = 0x800180, SOUND_COMMAND_LAST = 0x800187;
constexpr uint32_t SOUND_FADE_FIRST = 0x800188, SOUND_FADE_LAST = 0x80018F;

// The game's board, or null when it has none.
SoundBoard* gameSoundBoard();
// The board's reset line, with the 68000's reset.
void gameSoundReset();
// Around each 68000 slice: the latch writes are timed from the slice's start,
// and the board then runs the same half frame.
void gameSoundSliceBegin();
void gameSoundSliceEnd();
// gameSoundSliceEnd in steps a debugger can stop between: the board's slice
// begins, then runs until it ends (true; also without a board) or a
// debugger's hook stops it (false: continue it later).
void gameSoundBoardSliceBegin();
bool gameSoundBoardSliceContinue();
// Counts the times the board's sound started anew: a board powered on (a
// new game) or loaded from a saved state. The output stage follows it: the
// sound it resamples then starts again from silence.
uint32_t gameSoundStarts();

// The board in a saved state (sound/sound_board_state.h): its bytes, 0
// without a board. A load is false, changing nothing, without a board or for
// bytes the board refuses (another game's, damaged).
uint32_t gameSoundStateSize();
void gameSoundSaveState(uint8_t* out);
bool gameSoundLoadState(const uint8_t* in, uint32_t size);
