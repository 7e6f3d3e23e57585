/*
 * Runs the desktop program's passes and holds the picture helpers the engine shares with it. A
 * command left in pendingCommand is carried out at the start of a pass, then the frame is emulated
 * into the loop's current buffer, copied to the locked surface and presented. A new colour depth
 * travels in steps: the video code holds the depth asked for, followColourDepth brings the picture
 * to it, and matchDisplay then asks the display to follow or sends the run back.
 */
#include "control/frame_loop.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "control/emulation.h"
#include "control/game.h"
#include "control/input_ports.h"
#include "control/startup_image.h"
#include "cpu68k/cpu68k.h"
#include "machine/game_sound.h"
#include "platform/ddraw.h"
#include "video/frame_buffer.h"
#include "video/video.h"

int32_t pendingCommand = 0;
int32_t paused = 0;
int32_t fastForward = 0;

namespace {

// The loop's own copy, so the caller's string need not outlive setSelectedDriver.
std::string chosenDriver;

// Row 40, column 20, which is 16 rows down and 12 columns in from the corner of the displayed
// area.
constexpr int STARTUP_IMAGE_OFFSET = 40 * FRAME_BUFFER_WIDTH + 20;  // 16,020
constexpr int DISPLAY_PIXELS = DRAW_WINDOW_WIDTH;                   // 384 per row

int32_t toggled(int32_t flag) { return flag == 0 ? 1 : 0; }

void runCommand(int32_t command) {
  switch (command) {
    // A reset or a load starts the game afresh, so neither stays paused.
    case CMD_RESET:
      gameSoundReset();
      cpuReset();
      paused = 0;
      break;
    case CMD_PAUSE:
      paused = toggled(paused);
      break;
    case CMD_LOAD:
      paused = 0;
      // The running game must be unloaded before another loads. With no driver chosen the empty
      // name loads nothing, so the command only unloads.
      if (gameLoaded) unloadGame();
      loadGame(chosenDriver.c_str());
      break;
    case CMD_ROWSCROLL:
      video.rowScrollEnabled = toggled(video.rowScrollEnabled);
      break;
    case CMD_SWAPKEYS:
      swapKeys = toggled(swapKeys);
      break;
    default:
      // Command 242 sets a frame skip of 2; numbers outside 240-244 that have no case of their own
      // are ignored.
      if (command >= CMD_FRAMESKIP_0 && command <= CMD_FRAMESKIP_0 + 4)
        emulationSetFrameSkip(command - CMD_FRAMESKIP_0);
      break;
  }
}

template <typename Pixel>
void doubleRow(const Pixel* source, Pixel* out) {
  // Pixel 5 goes to places 10 and 11, so out must hold 768 pixels.
  for (int x = 0; x < DISPLAY_PIXELS; ++x) {
    out[2 * x] = source[x];
    out[2 * x + 1] = source[x];
  }
}

// Surface rows are written with memcpy: a pitch need not keep 32-bit pixels aligned.
template <typename Pixel>
void copyRows(const Pixel* frame, uint8_t* surface, int32_t pitch, bool single, bool scanlineMode) {
  constexpr size_t ROW = DISPLAY_PIXELS * sizeof(Pixel);
  const Pixel* source = frame + DISPLAY_OFFSET;
  Pixel doubled[2 * DISPLAY_PIXELS];
  for (int row = 0; row < DISPLAY_ROWS; ++row, source += FRAME_BUFFER_WIDTH) {
    if (single) {
      std::memcpy(surface + size_t(row) * pitch, source, ROW);
      continue;
    }
    // Picture row 10 fills surface rows 20 and 21; the last, row 231, fills 462 and 463, so the
    // surface needs 464 rows.
    uint8_t* first = surface + size_t(2 * row) * pitch;
    doubleRow(source, doubled);
    std::memcpy(first, doubled, 2 * ROW);
    if (scanlineMode)
      std::memset(first + pitch, 0, 2 * ROW);
    else
      std::memcpy(first + pitch, doubled, 2 * ROW);
  }
}

uint32_t xrgbOf(uint8_t colour) {
  uint8_t red, green, blue;
  paletteColour(colour, &red, &green, &blue);
  return uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

uint8_t rgb332Of(uint32_t xrgb) {
  // Keeps the top 3, 3 and 2 bits of the channels: 0x00FF8040 gives 7, 4 and 1, which pack to
  // 0xF1.
  return uint8_t((xrgb >> 21 & 7) << 5 | (xrgb >> 13 & 7) << 2 | (xrgb >> 6 & 3));
}

// The frame loop's picture: the caller's buffer, made for the depth current
// at entry, and one of the loop's own for a depth with larger pixels.
struct LoopPicture {
  // Belongs to the caller and is not freed by the loop.
  uint8_t* given;
  // Fixed at entry, as it tells how many bytes given can hold.
  int32_t givenDepth;
  // Allocated at the first need, then kept for later switches until the loop returns.
  uint8_t* own = nullptr;
  uint8_t* pixels;  // the buffer drawn into now
  int32_t depth;    // its pixel form
  // The depth last requested of the display, so that a refusal is not asked again on every pass.
  int32_t displayDepthAsked;
};

int32_t displayDepth(const FrameLoopDisplay& display) { return display.depth ? display.depth() : 8; }

// Brings the picture from one buffer and form into another.
void movePicture(uint8_t* from, int32_t fromDepth, uint8_t* to, int32_t toDepth, uint32_t toCapacity) {
  // When the old form fits the target, it is copied first and widened there. Going from 32 back to
  // an 8-bit buffer it does not fit, so it is narrowed where it lies and only the smaller result
  // is copied.
  if (from != to && frameBufferBytes(fromDepth) <= toCapacity) {
    std::memcpy(to, from, frameBufferBytes(fromDepth));
    from = to;
  }
  convertFrameBuffer(from, fromDepth, toDepth);
  if (from != to) std::memcpy(to, from, frameBufferBytes(toDepth));
}

// Redraws the picture at the depth the run switched to; a buffer that cannot
// be had keeps the old depth, and nothing is lost.
void followColourDepth(LoopPicture& picture) {
  int32_t depth = videoColourDepth();
  if (depth == picture.depth) return;
  uint8_t* target = picture.given;
  uint32_t capacity = frameBufferBytes(picture.givenDepth);
  if (frameBufferBytes(depth) > capacity) {
    capacity = frameBufferBytes(depth);
    if (!picture.own) picture.own = static_cast<uint8_t*>(trackedAlloc(capacity, "Frame buffer"));
    target = picture.own;
  }
  if (!target) {
    // Puts the old depth back, so the next pass sees no change and does not try again.
    setVideoColourDepth(picture.depth);
    return;
  }
  movePicture(picture.pixels, picture.depth, target, depth, capacity);
  picture.pixels = target;
  picture.depth = depth;
  // Done even while paused, when no emulated frame would redraw the picture.
  if (gameLoaded) renderFrame(picture.pixels);
}

// The display follows the picture's depth; one that cannot rebuild sends the
// run back to the depth it still shows.
void matchDisplay(LoopPicture& picture, const FrameLoopDisplay& display) {
  if (!display.changeDepth || picture.depth == picture.displayDepthAsked) return;
  // Noted before asking. If 32 is refused while 8 is shown, the run goes back to 8, the next pass
  // notes 8 here, and a later choice of 32 is asked afresh.
  picture.displayDepthAsked = picture.depth;
  if (displayDepth(display) == picture.depth || display.changeDepth(picture.depth)) return;
  int32_t shown = displayDepth(display);
  if (shown != picture.depth) setColourDepth(shown);
}

int64_t monotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void setSelectedDriver(const char* name) { chosenDriver = name ? name : ""; }
const char* selectedDriver() { return chosenDriver.c_str(); }

bool setColourDepth(int32_t depth) { return setVideoColourDepth(depth); }

bool frameLoopThrottled() { return settings.throttle && !fastForward; }

void showStartupPicture(uint8_t* frameBuffer) {
  std::memset(frameBuffer, 0, FRAME_BUFFER_SIZE);
  for (int row = 0; row < STARTUP_IMAGE_HEIGHT; ++row)
    std::memcpy(frameBuffer + STARTUP_IMAGE_OFFSET + row * FRAME_BUFFER_WIDTH,
                startupImage + row * STARTUP_IMAGE_WIDTH, STARTUP_IMAGE_WIDTH);
  // The zeros around the image become 0xFF, white in R3:G3:B2, and the image's own bytes are
  // inverted with them.
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) frameBuffer[i] = uint8_t(~frameBuffer[i]);
  // The picture was laid out at one byte per pixel, so the buffer must already have room for the
  // current depth.
  convertFrameBuffer(frameBuffer, COLOUR_DEPTH_8, videoColourDepth());
}

// Widening runs from the last pixel down and narrowing from the first up, so
// that no pixel is overwritten before it is read.
void convertFrameBuffer(uint8_t* frameBuffer, int32_t fromDepth, int32_t toDepth) {
  if (fromDepth == toDepth) return;
  if (toDepth == COLOUR_DEPTH_32) {
    // Pixel 100 is written to bytes 400-403 while bytes 0-99 still wait to be read.
    for (int i = FRAME_BUFFER_SIZE - 1; i >= 0; --i) {
      uint32_t pixel = xrgbOf(frameBuffer[i]);
      std::memcpy(frameBuffer + 4 * i, &pixel, 4);
    }
    return;
  }
  for (int i = 0; i < FRAME_BUFFER_SIZE; ++i) {
    uint32_t pixel;
    std::memcpy(&pixel, frameBuffer + 4 * i, 4);
    frameBuffer[i] = rgb332Of(pixel);
  }
}

bool copyToSurface(const uint8_t* frameBuffer, uint8_t* surface, int32_t pitch, int32_t displayWidth,
                   bool scanlineMode, int32_t depth) {
  bool single = !scanlineMode && displayWidth == 390;
  int32_t rowBytes = int32_t((single ? DISPLAY_PIXELS : 2 * DISPLAY_PIXELS) * pixelBytes(depth));
  // A row needs from 384 bytes (single, depth 8) to 3072 (doubled, depth 32). A lock that reported
  // no pitch leaves 0 and is skipped here.
  if (!surface || pitch < rowBytes) return false;
  if (depth == COLOUR_DEPTH_32)
    copyRows(reinterpret_cast<const uint32_t*>(frameBuffer), surface, pitch, single, scanlineMode);
  else
    copyRows(frameBuffer, surface, pitch, single, scanlineMode);
  return true;
}

int64_t framePacerWait(FramePacer* pacer, int64_t now) {
  // The first call starts the schedule at now and waits 0. A call 5 ms later waits 11,767,270 ns.
  if (pacer->deadline == 0 || now - pacer->deadline > FRAME_PERIOD_NS) pacer->deadline = now;
  int64_t wait = pacer->deadline - now;
  // Counted from the deadline and not from now, so a pass that is 2 ms late is made up by a
  // shorter wait next time.
  pacer->deadline += FRAME_PERIOD_NS;
  return wait > 0 ? wait : 0;
}

int frameLoop(uint8_t* frameBuffer, const FrameLoopDisplay& display) {
  emulationStart();
  showStartupPicture(frameBuffer);
  int32_t depth = videoColourDepth();
  LoopPicture picture{frameBuffer, depth, nullptr, frameBuffer, depth, displayDepth(display)};
  FramePacer pacer;
  for (;;) {
    if (pendingCommand != 0) {
      int32_t command = pendingCommand;
      // Emptied before the command runs, so one left meanwhile is kept for the next pass.
      pendingCommand = 0;
      runCommand(command);
    }
    // Must come before the frame is run, which draws in the current pixel form.
    followColourDepth(picture);
    if (gameLoaded && !paused) emulateFrame(picture.pixels);

    matchDisplay(picture, display);
    int32_t pitch = 0;
    // While the depths differ the copy is left out, but the pass still presents.
    if (displayDepth(display) == picture.depth) {
      if (uint8_t* surface = display.lock(&pitch)) {
        copyToSurface(picture.pixels, surface, pitch, display.width(), display.scanlineMode(), picture.depth);
        display.unlock();
      }
    }
    // Called on every pass, paused or not, because it pumps the window messages; both end codes, 1
    // and 2, leave the loop.
    if (display.present() != 0) {
      trackedFree(picture.own);
      return 1;
    }

    // Fast-forward leaves the deadline behind; once it is over a period old, the pacer restarts
    // from now instead of catching up.
    if (frameLoopThrottled()) {
      int64_t wait = framePacerWait(&pacer, monotonicNanoseconds());
      if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }
  }
}
