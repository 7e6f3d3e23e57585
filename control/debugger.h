// The debugger's side of the frame and of the game's life, for the engine's
// own files (programs use control/debug.h).
#pragma once

// The debugger holds the game: the frame must not go on.
bool debuggerHolding();
// Before each 68000 run and each stretch of the sound board's slice: hangs
// in the hooks that what is set needs, or none (full speed).
void debuggerPrepare();
// A frame has ended (its sound taken, before its picture).
void debuggerFrameEnded();
// A game was loaded or unloaded, or a state loaded: nothing is held, no
// step is under way (breakpoints and watchpoints stay).
void debuggerGameChanged();
