// Virtual key codes the emulator uses, with the values of the desktop
// platform the program was first written for; the backends translate host
// keys into them.
#pragma once

enum VirtualKey : int {
  VK_BACK_KEY = 0x08,
  VK_TAB_KEY = 0x09,
  VK_RETURN_KEY = 0x0D,  // both Enter keys
  VK_PAUSE_KEY = 0x13,
  VK_ESCAPE_KEY = 0x1B,
  VK_LEFT_KEY = 0x25,
  VK_UP_KEY = 0x26,
  VK_RIGHT_KEY = 0x27,
  VK_DOWN_KEY = 0x28,
  VK_C_KEY = 0x43,
  VK_D_KEY = 0x44,
  VK_F_KEY = 0x46,
  VK_G_KEY = 0x47,
  VK_P_KEY = 0x50,
  VK_V_KEY = 0x56,
  VK_X_KEY = 0x58,
  VK_ADD_KEY = 0x6B,       // numeric keypad +
  VK_SUBTRACT_KEY = 0x6D,  // numeric keypad -
  VK_F1_KEY = 0x70,
  VK_F2_KEY = 0x71,
  VK_F3_KEY = 0x72,
  VK_F4_KEY = 0x73,
  VK_F5_KEY = 0x74,
  VK_F6_KEY = 0x75,
  VK_F7_KEY = 0x76,
  VK_F8_KEY = 0x77,
  VK_F10_KEY = 0x79,
  VK_F12_KEY = 0x7B,
};
