// Virtual key codes the emulator uses, with the values of the desktop
// platform the program was first written for; the backends translate host
// keys into them. The letters A-Z and the digits 0-9 are their own capital
// or digit character; the keys named below are the others a backend gives.
#pragma once

enum VirtualKey : int {
  VK_BACK_KEY = 0x08,
  VK_TAB_KEY = 0x09,
  VK_RETURN_KEY = 0x0D,  // both Enter keys
  VK_PAUSE_KEY = 0x13,
  VK_ESCAPE_KEY = 0x1B,
  VK_SPACE_KEY = 0x20,
  VK_PAGE_UP_KEY = 0x21,
  VK_PAGE_DOWN_KEY = 0x22,
  VK_END_KEY = 0x23,
  VK_HOME_KEY = 0x24,
  VK_LEFT_KEY = 0x25,
  VK_UP_KEY = 0x26,
  VK_RIGHT_KEY = 0x27,
  VK_DOWN_KEY = 0x28,
  VK_INSERT_KEY = 0x2D,
  VK_DELETE_KEY = 0x2E,
  VK_0_KEY = 0x30,  // to 0x39
  VK_A_KEY = 0x41,  // to 0x5A
  VK_C_KEY = 0x43,
  VK_D_KEY = 0x44,
  VK_F_KEY = 0x46,
  VK_G_KEY = 0x47,
  VK_P_KEY = 0x50,
  VK_V_KEY = 0x56,
  VK_X_KEY = 0x58,
  VK_Z_KEY = 0x5A,
  VK_NUMPAD0_KEY = 0x60,   // to 0x69: the keypad's digits
  VK_MULTIPLY_KEY = 0x6A,  // numeric keypad *
  VK_ADD_KEY = 0x6B,       // numeric keypad +
  VK_SUBTRACT_KEY = 0x6D,  // numeric keypad -
  VK_DECIMAL_KEY = 0x6E,   // numeric keypad .
  VK_DIVIDE_KEY = 0x6F,    // numeric keypad /
  VK_F1_KEY = 0x70,
  VK_F2_KEY = 0x71,
  VK_F3_KEY = 0x72,
  VK_F4_KEY = 0x73,
  VK_F5_KEY = 0x74,
  VK_F6_KEY = 0x75,
  VK_F7_KEY = 0x76,
  VK_F8_KEY = 0x77,
  VK_F9_KEY = 0x78,
  VK_F10_KEY = 0x79,
  VK_F11_KEY = 0x7A,
  VK_F12_KEY = 0x7B,
  VK_LEFT_SHIFT_KEY = 0xA0,
  VK_RIGHT_SHIFT_KEY = 0xA1,
  VK_LEFT_CONTROL_KEY = 0xA2,
  VK_RIGHT_CONTROL_KEY = 0xA3,
  VK_SEMICOLON_KEY = 0xBA,  // the keys of the main block by their US-layout character
  VK_EQUALS_KEY = 0xBB,
  VK_COMMA_KEY = 0xBC,
  VK_MINUS_KEY = 0xBD,
  VK_PERIOD_KEY = 0xBE,
  VK_SLASH_KEY = 0xBF,
  VK_LEFT_BRACKET_KEY = 0xDB,
  VK_BACKSLASH_KEY = 0xDC,
  VK_RIGHT_BRACKET_KEY = 0xDD,
  VK_QUOTE_KEY = 0xDE,
};
