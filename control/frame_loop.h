// The main loop: one command from the user interface, one frame of the board,
// the copy of the visible picture into the display's back surface and the
// present that pumps the window messages.
#pragma once
#include <cstdint>

enum Command : int32_t {
  CMD_RESET = 1,
  CMD_PAUSE = 2,
  CMD_LOAD = 3,
  CMD_ROWSCROLL = 220,
  CMD_SWAPKEYS = 230,
  CMD_FRAMESKIP_0 = 240,  // to CMD_FRAMESKIP_0 + 4
};

// Left by the window procedure and the dialogs; 0 = none. One slot: a second
// command before the next pass replaces the first.
extern int32_t pendingCommand;
extern int32_t paused;  // toggled by CMD_PAUSE, cleared by CMD_RESET and CMD_LOAD
// Set by the host while the user holds the fast-forward key (Tab): the loop
// then runs as fast as the host allows.
extern int32_t fastForward;
// Whether the loop paces this pass to the board's 59.64 frames per second:
// Throttle is on and no fast-forward is held. Sound for the host is wanted
// only while this holds.
bool frameLoopThrottled();

// The display as the loop reaches it; the program fills these in.
struct FrameLoopDisplay {
  // The back surface's first pixel, or null. pitch: the bytes per row this
  // lock reported, 0 when it reported none.
  uint8_t* (*lock)(int32_t* pitch);
  int (*unlock)();
  // Pumps the messages and shows the surface: 0 go on, 1 display failed,
  // 2 close requested.
  int (*present)();
  int32_t (*width)();      // back surface width: 390 or 774
  bool (*scanlineMode)();  // the 2x copy blackens every second row
  // Bits per pixel of the back surface, 8 or 32 (null: always 8), and the
  // rebuild of the display at another depth (null: none; 1 = done).
  int32_t (*depth)();
  int (*changeDepth)(int32_t depth);
};

// Runs until present reports an end; returns 1. frameBuffer holds the pixels
// of the colour depth current at entry. When the colour depth changes
// (setColourDepth), the next pass redraws the picture in the new form, in a
// frame buffer of the loop's own when the new pixels are larger (allocated
// with the label "Frame buffer" and released when the loop returns), and
// asks the display to rebuild at the new depth. The picture is copied to the
// back surface only while the two depths agree.
int frameLoop(uint8_t* frameBuffer, const FrameLoopDisplay& display);

// Makes depth (8 or 32) the colour depth of the run: the colour table is
// converted again from the palette words at once, and the frame loop redraws
// the picture and the display at its next pass. False, changing nothing,
// for another depth.
bool setColourDepth(int32_t depth);

// The start-up picture: the logo on white, in the displayed area, in the
// pixel form of the current colour depth (at depth 32 each R3:G3:B2 byte as
// the display's fixed palette shows it).
void showStartupPicture(uint8_t* frameBuffer);

// Converts the whole frame buffer from one pixel form to the other, in place
// (the buffer holds frameBufferBytes of the larger depth): R3:G3:B2 bytes
// widen through the fixed palette, XRGB words keep the top bits of each
// channel, so depth 8 -> 32 -> 8 gives back every byte.
void convertFrameBuffer(uint8_t* frameBuffer, int32_t fromDepth, int32_t toDepth);

// Copies the displayed area (rows 24-255, columns 8-391) into a surface of
// the same pixel form (depth 8 or 32): 384 x 232 for a 390-wide surface,
// else doubled to 768 x 464, with every second row black in scanline mode.
// Skipped (false) when pitch (bytes) is narrower than an output row.
bool copyToSurface(const uint8_t* frameBuffer, uint8_t* surface, int32_t pitch, int32_t displayWidth,
                   bool scanlineMode, int32_t depth = 8);

// The driver name the game list chose, for CMD_LOAD ("" = none).
void setSelectedDriver(const char* name);
const char* selectedDriver();

// Pacing to the board's 59.64 frames per second on a monotonic clock.
constexpr int64_t FRAME_PERIOD_NS = 16767270;  // 1e9 / 59.64
struct FramePacer {
  int64_t deadline = 0;  // 0: not started
};
// Nanoseconds to wait at time now before the next pass may start. Deadlines
// advance by whole periods, so waits do not drift; after a stall of more than
// a period (a dialog, a slow frame) the schedule restarts from now.
int64_t framePacerWait(FramePacer* pacer, int64_t now);
