// Inside the SDL backend: the state its files share (the window, the
// renderer, the picture's texture, the events waiting for the frame loop,
// the message boxes) and the calls between them. Only desktop/sdl and the
// present's bench include this.
#pragma once
#include <SDL.h>

#include <deque>
#include <string>
#include <vector>

#include "desktop/host.h"

struct ShownMessageBox {
  std::string text, caption;
  int number = 0;          // makes each box's window a new one
  bool dismissed = false;  // OK, Enter, Escape, a close request
};

struct SdlHost {
  bool ready = false;  // SDL and ImGui started
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int32_t textureRows = 0;
  int menuHeight = 19;
  int32_t viewWidth = 0, viewHeight = 0;  // the view out of full screen
  bool fullScreen = false;
  PictureFit fit;                // how the last present showed the picture
  bool dialogShown = false;      // the last present showed a dialog
  std::deque<HostEvent> events;  // for the frame loop, in order
  bool roundOpen = false;
  std::vector<ShownMessageBox> messageBoxes;  // the first one is on top
  int messageBoxesShown = 0;
  // Keys that dismissed a message box: their auto-repeats go nowhere until
  // they are released, so a held Escape does not go on to the window.
  std::vector<SDL_Keycode> boxKeys;
};
extern SdlHost sdl;

// sdl_window.cpp: the one copy of a present, the frame's picture into the
// texture (bench/present times it alone).
void uploadPicture(const EngineFrame& frame);
// sdl_ui.cpp: the menu bar, the dialog, the banner and the progress bar of
// one present, drawn with ImGui; what the user does becomes events.
void drawScreenParts(const HostScreen& screen);
// The area the picture is shown in: under the menu bar, or in full screen
// the whole screen.
SDL_Rect viewArea();
// Where the picture stands in the window (the view's part the fit gives it).
SDL_Rect pictureArea();
// sdl_message_box.cpp: the top message box, and dismissing them all.
void drawMessageBox();
void dismissMessageBoxes();
// sdl_input.cpp: one of SDL's events, and the pads opened and closed with
// the window.
void handleEvent(const SDL_Event& event);
void startPads();
void stopPads();
