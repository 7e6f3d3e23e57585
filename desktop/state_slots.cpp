/*
 * Keeps the chosen state slot and runs the save, load and dump commands on the engine. Each
 * command returns early with "" when the engine has nothing to work on, and otherwise ends in
 * tellDone or tellFailure, so the returned text is non-empty only after success. The slot lives in
 * StateSlots and is mirrored in the choices under STATE_SLOT_KEY.
 */
#include "desktop/state_slots.h"

#include "base/message_log.h"
#include "platform/platform.h"

namespace {

// The program writes every message box to the message log as well.
std::string tellFailure(const Failure& failure) {
  // The empty return lets a caller pass the failure on as "no note to show".
  platformMessageBox(failure.text.c_str(), failure.caption.c_str());
  return "";
}

std::string tellDone(const std::string& text) {
  messageLogWrite("%s\n", text.c_str());
  return text;
}

std::string slotText(const StateSlots& slots) { return "slot " + std::to_string(slots.slot); }

}  // namespace

void takeStateSlot(StateSlots& slots, const Choices& choices) {
  const std::string* text = choices.find(STATE_SLOT_KEY);
  if (!text) return;
  // Exactly one digit is accepted, so "0", "10" and an empty text fall through to the log line and
  // the slot stays as it was. '7' - '0' gives 7.
  if (text->size() == 1 && (*text)[0] >= '1' && (*text)[0] <= '9') {
    slots.slot = (*text)[0] - '0';
    return;
  }
  messageLogWrite("%s: %s=%s is not a slot from 1 to 9; slot %d is used\n", CHOICES_FILE_NAME, STATE_SLOT_KEY,
                  text->c_str(), int(slots.slot));
}

std::string stepStateSlot(StateSlots& slots, Choices& choices, int32_t step) {
  // Steps stop at the ends and do not wrap: slot 1 with step -1 gives 0, which becomes 1 again.
  int32_t chosen = slots.slot + step;
  if (chosen < 1) chosen = 1;
  if (chosen > ENGINE_STATE_SLOTS) chosen = ENGINE_STATE_SLOTS;
  slots.slot = chosen;
  const std::string value = std::to_string(slots.slot);
  const std::string* kept = choices.find(STATE_SLOT_KEY);
  // At either end the value is usually unchanged, and the file is then not written again.
  if (!kept || *kept != value) {
    choices.set(STATE_SLOT_KEY, value);
    std::string error;
    if (!writeRunChoices(choices, &error))
      platformMessageBox(("The state slot could not be remembered: " + error).c_str(), "Error");
  }
  return "State " + slotText(slots);
}

std::string saveStateToSlot(const StateSlots& slots) {
  if (!engineGameLoaded()) return "";
  const std::string path = engineStateFilePath(slots.slot);
  // A Failure tests true when it carries a problem, so the success line below is reached only
  // without one.
  if (Failure failed = engineSaveStateFile(path.c_str())) return tellFailure(failed);
  return tellDone("State saved to " + path + " (" + slotText(slots) + ")");
}

std::string loadStateFromSlot(const StateSlots& slots) {
  if (!engineGameLoaded()) return "";
  const std::string path = engineStateFilePath(slots.slot);
  if (Failure refused = engineLoadStateFile(path.c_str())) return tellFailure(refused);
  return tellDone("State loaded from " + path + " (" + slotText(slots) + ")");
}

std::string writeDump(EngineDump what, const std::string& folder) {
  if (!engineCanDump(what)) return "";
  std::string path;
  if (Failure failed = engineDump(what, folder.c_str(), &path)) return tellFailure(failed);
  return tellDone("Dump written: " + path);
}
