/*
 * Carries the library's plain calls over to the modules that do the work, and keeps what belongs
 * to a run: the frame buffer, its capacity and whether the last finished frame was drawn. A run
 * begins in one of the engineStart forms, which all end in beginRun, and ends in engineStop. In
 * between, engineRunFrame hands the controls to the input ports and lets emulateFrame draw into
 * the buffer, which engineFrame then describes without copying it. A null frame buffer stands for
 * "no run", and the calls that draw or show a picture test for it.
 */
#include "control/engine.h"

#include <algorithm>
#include <cstring>

#include "base/message_log.h"
#include "base/progress_marks.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "control/debugger.h"
#include "control/emulation.h"
#include "control/frame_picture.h"
#include "control/frame_sound.h"
#include "control/game.h"
#include "control/input_ports.h"
#include "control/picture_png.h"
#include "control/startup.h"
#include "cpu68k/cpu68k.h"
#include "machine/game_sound.h"
#include "machine/rom_loader.h"
#include "video/colour.h"
#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

// The frame buffer, and the bytes it holds: enough for the largest pixel
// form the run has used, so that going back to a smaller one needs nothing.
uint8_t* frameBuffer = nullptr;
uint32_t frameCapacity = 0;
// Speaks of the last frame that ran to its end, or of a redraw since; engineFrame passes it on as
// drawn.
bool lastDrawn = false;

// A larger pixel form takes a new buffer, with the picture moved into it.
uint8_t* roomFor(int32_t depth) {
  // The old buffer is freed only after its picture has been copied, so a failed allocation returns
  // null with buffer, capacity and picture unchanged. Going from depth 8 to 32 needs a larger
  // buffer; going back finds room in the one already held.
  uint32_t bytes = frameBufferBytes(depth);
  if (bytes <= frameCapacity) return frameBuffer;
  auto* larger = static_cast<uint8_t*>(trackedAlloc(bytes, "Frame buffer"));
  if (!larger) return nullptr;
  std::memcpy(larger, frameBuffer, frameCapacity);
  trackedFree(frameBuffer);
  frameBuffer = larger;
  frameCapacity = bytes;
  return larger;
}

}  // namespace

namespace {

// Takes over the buffer startupCore made, null meaning that the start failed. The capacity is
// worked out from the current colour depth, so this must run after the start-up has set that depth
// and before anything changes it.
bool beginRun(uint8_t* buffer) {
  frameBuffer = buffer;
  if (!frameBuffer) return false;
  frameCapacity = frameBufferBytes(videoColourDepth());
  lastDrawn = false;
  showStartupPicture(frameBuffer);
  return true;
}

}  // namespace

bool engineStart() {
  trackedFree(frameBuffer);  // a run started again without its end
  return beginRun(startupCore());
}

bool engineStart(const RunFolders& folders) {
  trackedFree(frameBuffer);
  return beginRun(startupCore(folders));
}

// The values are brought into range before the start-up sees them: a colourDepth of 16 becomes 32,
// and a sampleRate of 4000 becomes 8000.
bool engineStart(const EngineRunSettings& given) {
  trackedFree(frameBuffer);
  Settings chosen;
  chosen.logdir = given.logdir;
  chosen.frameskip = std::clamp(given.frameskip, 0, MAX_FRAMESKIP);
  chosen.colourDepth = given.colourDepth == COLOUR_DEPTH_8 ? COLOUR_DEPTH_8 : COLOUR_DEPTH_32;
  chosen.sound = given.sound ? 1 : 0;
  chosen.sampleRate = std::clamp(given.sampleRate, MIN_SAMPLE_RATE, MAX_SAMPLE_RATE);
  return beginRun(startupCore(chosen));
}

void engineBeginFrames() { emulationStart(); }

// The log is closed after the machine and the sound output are released, so it is still open while
// they go. Clearing the pointer makes later frame and redraw calls do nothing, and the zero
// capacity keeps roomFor from counting on the freed buffer.
void engineStop() {
  releaseGameMachine();
  frameSoundClose();
  trackedFree(frameBuffer);
  frameBuffer = nullptr;
  frameCapacity = 0;
  messageLogClose();
  removeOutOfMemoryHandler();
}

EngineDirectories engineSettingsDirectories() {
  EngineDirectories directories{settings.drvdir, settings.romdir};
  // An empty datadir leaves saves unset, which stands for the current folder.
  if (!settings.datadir.empty()) directories.saves = settings.datadir;
  directories.sharedDrivers = settings.sharedDrvdir;
  directories.sharedRoms = settings.sharedRomdir;
  return directories;
}

namespace {

// A load or an unload starts the frames and the debugger afresh.
void freshFrames() {
  lastDrawn = false;
  emulationFrameCount = 0;
  emulationAbandonFrame();
  debuggerGameChanged();
}

}  // namespace

EngineMessages engineLoadGame(const char* name, const EngineDirectories& directories) {
  // Done before the load is tried, so a load that fails has also given up the frame in progress
  // and set the frame count to 0.
  freshFrames();
  return loadGame(name, directories);
}

EngineMessages engineLoadGame(const char* name) {
  freshFrames();
  return loadGame(name);
}

Failure engineCheckGame(const char* name, const EngineDirectories& directories) {
  return checkGame(name, directories);
}

EngineSetStatus engineSetStatus(const char* driverPath, const EngineDirectories& directories) {
  return gameSetStatus(driverPath, directories);
}

EngineDriverCheck engineCheckDriver(const char* driverPath, const EngineDirectories& directories) {
  return gameCheckDriver(driverPath, directories);
}

void engineObserveLoadProgress(void (*observer)(void* context, uint32_t done, uint32_t total),
                               void* context) {
  progressObserve(observer, context);
}

// Unlike a load, this leaves the frame count and lastDrawn as they are.
EngineMessages engineUnloadGame() {
  emulationAbandonFrame();
  debuggerGameChanged();
  return unloadGame();
}
bool engineEepromLost() { return eepromLostAtUnload(); }
bool engineGameLoaded() { return gameLoaded != 0; }
const char* engineGameName() { return gameLoaded ? gameName : ""; }

const char* engineGameSetName() {
  const char* name = gameLoaded ? setDirectoryName() : nullptr;
  return name ? name : "";
}

bool engineReset() {
  emulationAbandonFrame();  // the reset line acts at once, inside a frame too
  gameSoundReset();
  // A press latched before the reset would otherwise still be read by the restarted game.
  inputPortsClearLatches();
  return cpuReset() == 0;
}

void engineShowMessages(const EngineMessages& messages) { showGameMessages(messages); }

bool engineRunFrame(const EngineInput& input) {
  if (!frameBuffer) return false;  // no run: nothing to draw into
  // A frame the debugger held inside goes on with the controls it began with.
  if (!emulationFrameInProgress()) inputPortsSetState(input);
  // A false from emulateFrame can mean a skipped frame or one the debugger holds; finished tells
  // which. A held frame leaves lastDrawn alone. With a frame skip of 1, finished frames set it to
  // true and false in turn.
  bool finished = false;
  bool drawn = emulateFrame(frameBuffer, &finished);
  if (finished) lastDrawn = drawn;
  return drawn;
}

EngineFrame engineFrame() {
  int32_t depth = videoColourDepth();
  if (!frameBuffer) return EngineFrame{nullptr, 0, 0, 0, depth, false};
  int32_t pixel = int32_t(pixelBytes(depth));
  // DISPLAY_OFFSET counts pixels, so it is scaled by the pixel's bytes, 1 at depth 8 and 4 at 32.
  // The pitch spans a whole row of the buffer, not just the window, so readers must step by it.
  return EngineFrame{frameBuffer + size_t(DISPLAY_OFFSET) * pixel,
                     DRAW_WINDOW_WIDTH,
                     DISPLAY_ROWS,
                     FRAME_BUFFER_WIDTH * pixel,
                     depth,
                     lastDrawn};
}

std::vector<uint8_t> enginePicturePng(const EngineFrame& frame) {
  // A taller picture is accepted and only its first 224 rows are used, as with the 232 rows of
  // engineFrame.
  if (!frame.pixels || frame.width < ENGINE_PICTURE_WIDTH || frame.height < ENGINE_PICTURE_HEIGHT) return {};
  // The row length goes over in 32-bit words here, hence pitch / 4: 2048 bytes are 512 words.
  if (frame.depth == 32)
    return encodeXrgbPng(reinterpret_cast<const uint32_t*>(frame.pixels), ENGINE_PICTURE_WIDTH,
                         ENGINE_PICTURE_HEIGHT, frame.pitch / 4);
  return encodeRgb332Png(frame.pixels, ENGINE_PICTURE_WIDTH, ENGINE_PICTURE_HEIGHT, frame.pitch);
}

bool engineXrgbPicture(const EngineFrame& frame, uint32_t* out, int32_t outPitch, bool blackLines) {
  if (!frame.pixels || frame.width < ENGINE_PICTURE_WIDTH || frame.height < ENGINE_PICTURE_HEIGHT)
    return false;
  pictureRowsToXrgb(frame.pixels, frame.pitch, frame.depth, ENGINE_PICTURE_WIDTH, ENGINE_PICTURE_HEIGHT, out,
                    outPitch, blackLines);
  return true;
}

uint32_t engineXrgbOf332(uint8_t colour) { return xrgbOf332(colour); }

EngineSound engineFrameSound() {
  SoundSamples samples = frameSoundSamples();
  uint32_t rate = frameSoundRate();
  // A rate of 0 means the sound is off; the count is then forced to 0 so that the caller reads no
  // samples.
  return EngineSound{samples.data, rate ? samples.count : 0, rate};
}

void engineSetSound(bool on) {
  settings.sound = on ? 1 : 0;
  frameSoundStart();
}

EngineSoundSettings engineSoundSettings() {
  return EngineSoundSettings{settings.sound != 0, settings.sampleRate, settings.volume};
}

bool engineSetSoundSettings(const EngineSoundSettings& sound) {
  const int32_t rate = std::clamp(sound.sampleRate, MIN_SAMPLE_RATE, MAX_SAMPLE_RATE);
  const int32_t volume = clampedVolume(sound.volume);
  // Must be worked out before the settings are overwritten below. Going from 48000 to 44100 Hz
  // restarts the output; going from volume 80 to 50 alone does not.
  const bool restart = sound.on != (settings.sound != 0) || rate != settings.sampleRate;
  settings.sampleRate = rate;
  if (restart) {
    settings.volume = volume;
    engineSetSound(sound.on);  // the output stage opens at the new rate and volume
  } else if (volume != settings.volume) {
    frameSoundSetVolume(volume);
  }
  return restart;
}

bool engineThrottle() { return settings.throttle != 0; }

EngineSwitches engineSwitches() {
  return EngineSwitches{machineSwitches.continueMode != 0, machineSwitches.freePlay != 0,
                        machineSwitches.testMode != 0, machineSwitches.playerCount};
}

void engineSetSwitches(const EngineSwitches& switches) {
  machineSwitches.continueMode = switches.continueMode;
  machineSwitches.freePlay = switches.freePlay;
  machineSwitches.testMode = switches.testMode;
  // Only the low two bits are kept, 0 to 3 for one to four players; a 5 becomes 1.
  machineSwitches.playerCount = uint8_t(switches.playerCount & 3);
}

void engineSetSoundTrim(double trim) { frameSoundSetTrim(trim); }
void engineSetVolume(int32_t volume) { frameSoundSetVolume(volume); }

// emulateFrame runs slices 0 and 1 in each frame.
int32_t engineCyclesPerFrame() { return 2 * cyclesPerSlice; }

void engineMeasureTimes(bool on) {
  // Both sums start again from 0 whichever way measuring is switched, so engineTimes must be read
  // before switching it off.
  emulationRenderTiming = RenderTiming{on, 0, 0};
  emulationSoundTiming = SoundTiming{on, 0};
}

EngineTimes engineTimes() {
  return EngineTimes{emulationRenderTiming.seconds, emulationRenderTiming.frames,
                     emulationSoundTiming.seconds};
}

void engineSetFrameSkip(int32_t frames) { emulationSetFrameSkip(frames); }
int32_t engineFrameSkip() { return settings.frameskip; }
int32_t engineSampleRate() { return settings.sampleRate; }

void engineSetRowScroll(bool on) { video.rowScrollEnabled = on ? 1 : 0; }
bool engineRowScroll() { return video.rowScrollEnabled != 0; }

void engineSetLayer(EngineLayer layer, bool on) {
  // The range test keeps the index inside the four layers; any other value is ignored.
  if (layer >= ENGINE_SCROLL1 && layer <= ENGINE_SPRITES) video.layerEnables[layer] = on ? 1 : 0;
}

// A layer draws whenever its value is not 0.
bool engineLayer(EngineLayer layer) {
  return layer >= ENGINE_SCROLL1 && layer <= ENGINE_SPRITES && video.layerEnables[layer] != 0;
}

bool engineSetColourDepth(int32_t depth) {
  int32_t old = videoColourDepth();
  if (depth != COLOUR_DEPTH_8 && depth != COLOUR_DEPTH_32) return false;
  if (depth == old) return true;
  if (!frameBuffer) return setVideoColourDepth(depth);  // no run yet: no picture to convert
  // Room is found before the depth changes, so a failed allocation leaves depth and picture as
  // they were. The conversion needs the old depth, taken at the top, since videoColourDepth
  // already gives the new one by then.
  uint8_t* pixels = roomFor(depth);
  if (!pixels || !setVideoColourDepth(depth)) return false;
  convertFrameBuffer(pixels, old, depth);
  if (gameLoaded) renderFrame(pixels);
  return true;
}

int32_t engineColourDepth() { return videoColourDepth(); }

void engineRedraw() {
  if (!frameBuffer || !gameLoaded) return;
  renderFrame(frameBuffer);
  // The buffer now holds a fresh picture, even if the last frame run was skipped.
  lastDrawn = true;
}
