// Feeds arbitrary bytes to the menu-choices parser: whatever it keeps must be
// valid, and what it writes must read back the same without a fault. The
// sound set-up's values taken from it always stay within their ranges, and
// the players' devices and keys are always ones the set-up could give.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/settings.h"
#include "desktop/choices_file.h"
#include "desktop/player_input.h"
#include "desktop/sound_choices.h"
#include "platform/gamepad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> faults;
  Choices choices = parseChoices(std::string_view(reinterpret_cast<const char*>(data), size), &faults);
  for (const auto& [key, value] : choices.entries)
    if (!isChoiceKey(key) || !isChoiceValue(value)) __builtin_trap();
  std::vector<std::string> again;
  Choices reread = parseChoices(formatChoices(choices), &again);
  if (!again.empty() || reread.entries != choices.entries) __builtin_trap();
  resetSettings();
  SoundChoices sound;
  takeSoundChoices(sound, choices);
  if (settings.sound != 0 && settings.sound != 1) __builtin_trap();
  if (settings.sampleRate < MIN_SAMPLE_RATE || settings.sampleRate > MAX_SAMPLE_RATE) __builtin_trap();
  if (settings.volume < 0 || settings.volume > MAX_VOLUME) __builtin_trap();
  PlayerInput players = defaultPlayerInput();
  takeInputChoices(players, choices);
  const InputSetup& setup = players.setup;
  for (InputDevice device : setup.devices)
    if (device < 0 || device >= DEVICE_COUNT) __builtin_trap();
  for (int set = SET_KEYBOARD_1; set <= SET_KEYBOARD_2; ++set)
    for (int32_t key : setup.bindings[set])
      if (key != KEY_NONE && !isControlKey(key)) __builtin_trap();
  for (int32_t button : setup.bindings[SET_PAD])
    if (button < 0 || button >= PAD_BUTTON_COUNT) __builtin_trap();
  return 0;
}
