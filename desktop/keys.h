// The keys the desktop knows, by SDL's key codes (a key that types a
// character has that character, letters in lower case; any other has its
// scan code with bit 30 set), so the SDL backend hands its key events on as
// they come and everything above turns them into the emulator's controls.
// Each key has a name ("Left", "X", "F1", "Keypad 0") that the key set-up
// shows and the choices file keeps.
#pragma once
#include <cstdint>
#include <string>

enum Key : int32_t {
  KEY_NONE = 0,
  KEY_BACKSPACE = 8,
  KEY_TAB = 9,
  KEY_RETURN = 13,
  KEY_ESCAPE = 27,
  KEY_SPACE = 32,
  KEY_QUOTE = 39,
  KEY_COMMA = 44,
  KEY_MINUS = 45,
  KEY_PERIOD = 46,
  KEY_SLASH = 47,
  KEY_0 = 48,  // to KEY_0 + 9
  KEY_SEMICOLON = 59,
  KEY_EQUALS = 61,
  KEY_LEFT_BRACKET = 91,
  KEY_BACKSLASH = 92,
  KEY_RIGHT_BRACKET = 93,
  KEY_A = 97,  // to KEY_A + 25
  KEY_C = KEY_A + 2,
  KEY_D = KEY_A + 3,
  KEY_F = KEY_A + 5,
  KEY_G = KEY_A + 6,
  KEY_P = KEY_A + 15,
  KEY_V = KEY_A + 21,
  KEY_X = KEY_A + 23,
  KEY_DELETE = 127,
  KEY_F1 = 0x4000003A,  // to KEY_F1 + 11
  KEY_F2 = KEY_F1 + 1,
  KEY_F3 = KEY_F1 + 2,
  KEY_F4 = KEY_F1 + 3,
  KEY_F5 = KEY_F1 + 4,
  KEY_F6 = KEY_F1 + 5,
  KEY_F7 = KEY_F1 + 6,
  KEY_F8 = KEY_F1 + 7,
  KEY_F9 = KEY_F1 + 8,
  KEY_F10 = KEY_F1 + 9,
  KEY_F11 = KEY_F1 + 10,
  KEY_F12 = KEY_F1 + 11,
  KEY_PAUSE = 0x40000048,
  KEY_INSERT = 0x40000049,
  KEY_HOME = 0x4000004A,
  KEY_PAGE_UP = 0x4000004B,
  KEY_END = 0x4000004D,
  KEY_PAGE_DOWN = 0x4000004E,
  KEY_RIGHT = 0x4000004F,
  KEY_LEFT = 0x40000050,
  KEY_DOWN = 0x40000051,
  KEY_UP = 0x40000052,
  KEY_KEYPAD_DIVIDE = 0x40000054,
  KEY_KEYPAD_MULTIPLY = 0x40000055,
  KEY_KEYPAD_MINUS = 0x40000056,
  KEY_KEYPAD_PLUS = 0x40000057,
  KEY_KEYPAD_ENTER = 0x40000058,
  KEY_KEYPAD_1 = 0x40000059,  // to KEY_KEYPAD_1 + 8
  KEY_KEYPAD_0 = 0x40000062,
  KEY_KEYPAD_PERIOD = 0x40000063,
  KEY_LEFT_CONTROL = 0x400000E0,
  KEY_LEFT_SHIFT = 0x400000E1,
  KEY_LEFT_ALT = 0x400000E2,
  KEY_RIGHT_CONTROL = 0x400000E4,
  KEY_RIGHT_SHIFT = 0x400000E5,
  KEY_RIGHT_ALT = 0x400000E6,
};

// Every key code above has a place 0 to KEY_PLACES - 1 (key states are kept
// by place); any other code has none (-1).
constexpr int KEY_PLACES = 178;
int keyPlace(int32_t key);
// The key at a place, KEY_NONE for a place no key of the list has.
int32_t keyAtPlace(int place);

bool isEnterKey(int32_t key);  // both Enter keys
// A key's name ("Left", "X", "F1", "Keypad 0", ...); "" for a code without
// one. keyByName is its inverse (KEY_NONE for no such name).
const char* keyName(int32_t key);
int32_t keyByName(const std::string& name);
