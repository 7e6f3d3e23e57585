// The window's saved states and dumps: the slot (1-9, F6 down and F7 up,
// remembered in the menu-choices file as state.slot), "&Spar status" and F5
// saving the running game to Statedir/SET.sN, "&Last status" and F8 loading
// it, and the "Dump" entries. Each gives back what it did, for the title to
// show for a few seconds, and writes it to the message log; a refusal or a
// failure is shown in a message box and written to the log, and the game
// runs on unchanged.
#pragma once
#include <cstdint>
#include <string>

#include "control/engine.h"
#include "desktop/choices_file.h"

constexpr const char* STATE_SLOT_KEY = "state.slot";

struct StateSlots {
  int32_t slot = 1;
};

// At start-up, once the choices file is read: the remembered slot (another
// value is passed over with a line in the message log).
void takeStateSlot(StateSlots& slots, const Choices& choices);
// One slot down or up, kept within 1-9; the choices file keeps it. The
// title's note: "State slot N".
std::string stepStateSlot(StateSlots& slots, Choices& choices, int32_t step);
// Run between frames (the frame loop's commands). What was done ("State
// saved to ... (slot N)"), "" when nothing was: no game, or a failure the
// user has been told.
std::string saveStateToSlot(const StateSlots& slots);
std::string loadStateFromSlot(const StateSlots& slots);
// The "Dump" entries' files go to folder (the run's dumps/).
std::string writeDump(EngineDump what, const std::string& folder);
