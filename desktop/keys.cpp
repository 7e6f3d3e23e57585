/*
 * Turns key codes into small array indexes, called places, and into names, and both back again.
 * The codes fall into three ranges laid end to end, so keyPlace and keyAtPlace are range checks
 * with an offset and must change together. Names come from NAMED_KEYS first and otherwise from
 * MADE_NAMES, which is built at compile time. keyByName tries the places in turn through keyName,
 * so both directions use the same names.
 */
#include "desktop/keys.h"

namespace {

// The codes are the characters below 128, then the scan-code keys from F1
// to the keypad's period, then the eight modifiers.
constexpr int32_t SCAN_FIRST = KEY_F1, SCAN_LAST = KEY_KEYPAD_PERIOD;
constexpr int32_t MODIFIER_FIRST = KEY_LEFT_CONTROL, MODIFIER_LAST = 0x400000E7;
// F1 to the keypad's period is 0x3A to 0x63, 42 codes, so the modifiers start at 128 + 42 = 170
// and the eight of them end at 178, KEY_PLACES.
constexpr int SCAN_PLACE = 128, MODIFIER_PLACE = SCAN_PLACE + (SCAN_LAST - SCAN_FIRST + 1);
static_assert(MODIFIER_PLACE + (MODIFIER_LAST - MODIFIER_FIRST + 1) == KEY_PLACES);

struct NamedKey {
  int32_t key;
  const char* name;
};
constexpr NamedKey NAMED_KEYS[] = {
    {KEY_BACKSPACE, "Backspace"},
    {KEY_TAB, "Tab"},
    {KEY_RETURN, "Enter"},
    {KEY_PAUSE, "Pause"},
    {KEY_ESCAPE, "Escape"},
    {KEY_SPACE, "Space"},
    {KEY_PAGE_UP, "Page Up"},
    {KEY_PAGE_DOWN, "Page Down"},
    {KEY_END, "End"},
    {KEY_HOME, "Home"},
    {KEY_LEFT, "Left"},
    {KEY_UP, "Up"},
    {KEY_RIGHT, "Right"},
    {KEY_DOWN, "Down"},
    {KEY_INSERT, "Insert"},
    {KEY_DELETE, "Delete"},
    {KEY_KEYPAD_MULTIPLY, "Keypad *"},
    {KEY_KEYPAD_PLUS, "Keypad +"},
    {KEY_KEYPAD_MINUS, "Keypad -"},
    {KEY_KEYPAD_PERIOD, "Keypad ."},
    {KEY_KEYPAD_DIVIDE, "Keypad /"},
    {KEY_LEFT_SHIFT, "Left Shift"},
    {KEY_RIGHT_SHIFT, "Right Shift"},
    {KEY_LEFT_CONTROL, "Left Ctrl"},
    {KEY_RIGHT_CONTROL, "Right Ctrl"},
    {KEY_SEMICOLON, ";"},
    {KEY_EQUALS, "="},
    {KEY_COMMA, ","},
    {KEY_MINUS, "-"},
    {KEY_PERIOD, "."},
    {KEY_SLASH, "/"},
    {KEY_LEFT_BRACKET, "["},
    {KEY_BACKSLASH, "\\"},
    {KEY_RIGHT_BRACKET, "]"},
    {KEY_QUOTE, "'"},
};

// The names of the letters, digits, function keys and keypad digits, made
// once: "A", "7", "F11", "Keypad 3".
struct MadeNames {
  // All zero at first, so each name written ends in a zero and a place without one reads as an
  // empty string. The longest, "Keypad 0", takes 9 of the 12 bytes.
  char names[KEY_PLACES][12];
  constexpr MadeNames() : names() {
    for (int c = 0; c < 26; ++c) names[KEY_A + c][0] = char('A' + c);
    for (int d = 0; d < 10; ++d) names[KEY_0 + d][0] = char('0' + d);
    for (int f = 0; f < 12; ++f) {
      char* name = names[SCAN_PLACE + f];
      name[0] = 'F';
      // f = 8 gives "F9"; from f = 9 on a second digit follows, so f = 11 gives "F12".
      name[1] = f < 9 ? char('1' + f) : '1';
      if (f >= 9) name[2] = char('0' + f - 9);
    }
    for (int d = 0; d < 10; ++d) {
      // The keypad's 0 has its code after the 9, not before the 1: digit 3 goes to place 161,
      // digit 0 to place 168.
      char* name = names[SCAN_PLACE + (d == 0 ? KEY_KEYPAD_0 : KEY_KEYPAD_1 + d - 1) - SCAN_FIRST];
      const char keypad[] = "Keypad ";
      for (int i = 0; i < 7; ++i) name[i] = keypad[i];
      name[7] = char('0' + d);
    }
  }
};
constexpr MadeNames MADE_NAMES;

}  // namespace

int keyPlace(int32_t key) {
  if (key > 0 && key < SCAN_PLACE) return key;
  if (key >= SCAN_FIRST && key <= SCAN_LAST) return SCAN_PLACE + (key - SCAN_FIRST);
  if (key >= MODIFIER_FIRST && key <= MODIFIER_LAST) return MODIFIER_PLACE + (key - MODIFIER_FIRST);
  return -1;
}

int32_t keyAtPlace(int place) {
  if (place > 0 && place < SCAN_PLACE) return place;
  if (place >= SCAN_PLACE && place < MODIFIER_PLACE) return SCAN_FIRST + (place - SCAN_PLACE);
  if (place >= MODIFIER_PLACE && place < KEY_PLACES) return MODIFIER_FIRST + (place - MODIFIER_PLACE);
  return KEY_NONE;
}

bool isEnterKey(int32_t key) { return key == KEY_RETURN || key == KEY_KEYPAD_ENTER; }

const char* keyName(int32_t key) {
  for (const NamedKey& named : NAMED_KEYS)
    if (named.key == key) return named.name;
  const int place = keyPlace(key);
  return place < 0 ? "" : MADE_NAMES.names[place];
}

int32_t keyByName(const std::string& name) {
  // Keys without a name have "", so an empty name would otherwise match the first of them.
  if (name.empty()) return KEY_NONE;
  for (int place = 1; place < KEY_PLACES; ++place)
    if (name == keyName(keyAtPlace(place))) return keyAtPlace(place);
  return KEY_NONE;
}
