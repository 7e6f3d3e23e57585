#include "desktop/state_slots.h"

#include <string>

#include "base/message_log.h"
#include "desktop/choices_file.h"
#include "desktop/frame_loop.h"
#include "desktop/window_state.h"
#include "platform/platform.h"

namespace {

int32_t slot = 1;

// The program writes every message box to the message log as well.
void tellFailure(const Failure& failure) {
  platformMessageBox(failure.text.c_str(), failure.caption.c_str());
}

void tellDone(const std::string& text) {
  messageLogWrite("%s\n", text.c_str());
  showTitleNotice(text);
}

std::string slotText() { return "slot " + std::to_string(slot); }

}  // namespace

int32_t stateSlot() { return slot; }

void takeStateSlot() {
  const std::string* text = runChoices().find(STATE_SLOT_KEY);
  if (!text) return;
  if (text->size() == 1 && (*text)[0] >= '1' && (*text)[0] <= '9') {
    slot = (*text)[0] - '0';
    return;
  }
  messageLogWrite("%s: %s=%s is not a slot from 1 to 9; slot %d is used\n", CHOICES_FILE_NAME, STATE_SLOT_KEY,
                  text->c_str(), int(slot));
}

void stepStateSlot(int32_t step) {
  int32_t chosen = slot + step;
  if (chosen < 1) chosen = 1;
  if (chosen > ENGINE_STATE_SLOTS) chosen = ENGINE_STATE_SLOTS;
  slot = chosen;
  showTitleNotice("State " + slotText());
  Choices& choices = runChoices();
  const std::string value = std::to_string(slot);
  const std::string* kept = choices.find(STATE_SLOT_KEY);
  if (kept && *kept == value) return;
  choices.set(STATE_SLOT_KEY, value);
  std::string error;
  if (!writeRunChoices(&error))
    platformMessageBox(("The state slot could not be remembered: " + error).c_str(), "Error");
}

void saveStateToSlot() {
  if (!engineGameLoaded()) return;
  const std::string path = engineStateFilePath(slot);
  if (Failure failed = engineSaveStateFile(path.c_str())) return tellFailure(failed);
  tellDone("State saved to " + path + " (" + slotText() + ")");
}

bool loadStateFromSlot() {
  if (!engineGameLoaded()) return false;
  const std::string path = engineStateFilePath(slot);
  if (Failure refused = engineLoadStateFile(path.c_str())) {
    tellFailure(refused);
    return false;
  }
  if (paused) engineRedraw();
  tellDone("State loaded from " + path + " (" + slotText() + ")");
  return true;
}

void writeDump(EngineDump what) {
  if (!engineCanDump(what)) return;
  std::string path;
  if (Failure failed = engineDump(what, ENGINE_DUMP_FOLDER, &path)) return tellFailure(failed);
  tellDone("Dump written: " + path);
}

void resetStateSlots() { slot = 1; }
