// The window's saved states and dumps: the slot (1-9, F6 down and F7 up,
// remembered in the menu-choices file as state.slot), "&Spar status" and F5
// saving the running game to Statedir/SET.sN, "&Last status" and F8 loading
// it, and the "Dump" entries. Each says what it wrote in the title for a few
// seconds and in the message log; a refusal or a failure is shown in a
// message box and written to the log, and the game runs on unchanged.
#pragma once
#include <cstdint>

#include "control/engine.h"

constexpr const char* STATE_SLOT_KEY = "state.slot";

int32_t stateSlot();
// At start-up, once the choices file is read: the remembered slot (another
// value is passed over with a line in the message log).
void takeStateSlot();
// One slot down or up, kept within 1-9; the title shows the slot chosen and
// the choices file keeps it.
void stepStateSlot(int32_t step);
// Run between frames (the frame loop's commands); a load is true when the
// state was loaded.
void saveStateToSlot();
bool loadStateFromSlot();
void writeDump(EngineDump what);
// Program start: slot 1 (tests).
void resetStateSlots();
