// The libretro core: a driver file as content, the RetroPads of two players,
// the picture and the sound of each frame, saved states in memory, and three
// core options. The engine gets no bravik.ini: its run starts from the
// defaults with the options' values, its message log and the set's EEPROM
// file go to the frontend's save folder (the system folder, else the
// driver's folder, when it has none or it takes no file), never to the
// frontend's current folder.
#include <libretro.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/printf_format.h"
#include "base/progress_marks.h"
#include "control/engine.h"
#include "libretro/content.h"
#include "platform/platform.h"

namespace {

retro_environment_t environment = nullptr;
retro_video_refresh_t videoRefresh = nullptr;
retro_audio_sample_batch_t audioBatch = nullptr;
retro_input_poll_t inputPoll = nullptr;
retro_input_state_t inputState = nullptr;
retro_log_printf_t frontendLog = nullptr;

bool running = false;             // the engine's run, with a game loaded
std::vector<uint32_t> converted;  // the depth-8 picture as XRGB8888
std::vector<int16_t> stereo;      // the frame's mono sound on both channels
bool rowScrollOption = false;     // the option's last value, applied when it changes
// A frame the frame skip left undrawn is sent as a repeat (no picture) when
// the frontend takes repeats and has the picture it repeats: one sent since
// the load and the last option change (a depth switch converts the picture).
bool canDupe = false;
bool pictureSent = false;

constexpr const char* FRAME_SKIP_KEY = "bravik32_frameskip";
constexpr const char* ROW_SCROLL_KEY = "bravik32_row_scroll";
constexpr const char* COLOUR_DEPTH_KEY = "bravik32_colour_depth";
constexpr double FRAME_RATE = 1491.0 / 25.0;  // 59.64 Hz
constexpr unsigned SAMPLE_RATE = 48000;

void coreLog(retro_log_level level, const char* format, ...) __attribute__((format(BRAVIK_PRINTF, 2, 3)));
void coreLog(retro_log_level level, const char* format, ...) {
  char text[2048];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (frontendLog)
    frontendLog(level, "[Bravik32] %s\n", text);
  else
    std::fprintf(stderr, "[Bravik32] %s\n", text);
}

// A message box's text as one log line: without its line ends.
std::string plain(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The message boxes of the engine's lower layers become log lines.
void logMessageBox(const char* text, const char* caption) {
  coreLog(RETRO_LOG_WARN, "%s: %s", caption ? caption : "", plain(text ? text : "").c_str());
}

void showOnScreen(const std::string& text) {
  retro_message message{text.c_str(), 360};
  if (environment) environment(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
}

// What the engine's lower layers write on the standard output ("Loading
// NAME", the zip reader's messages, the ROM loader's lines) becomes lines of
// the frontend's log: nothing reaches the frontend's standard output.
std::string consoleLine;

void flushConsoleLine() {
  while (!consoleLine.empty() && (consoleLine.back() == ' ' || consoleLine.back() == '\r'))
    consoleLine.pop_back();
  if (!consoleLine.empty()) coreLog(RETRO_LOG_INFO, "%s", consoleLine.c_str());
  consoleLine.clear();
}

void takeConsoleText(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] == '\n') {
      flushConsoleLine();
    } else if (consoleLine.size() < 2000) {
      consoleLine += bytes[i];
    }
  }
}

const char* variable(const char* key) {
  retro_variable v{key, nullptr};
  if (environment && environment(RETRO_ENVIRONMENT_GET_VARIABLE, &v)) return v.value;
  return nullptr;
}

// An option's value when it is one of those the core declared; anything else
// is refused with a log line (once for each value) and fallback is used.
std::map<std::string, std::string> refusedOptionValues;  // the last one refused of each key, for this load
const char* declaredValue(const char* key, std::initializer_list<const char*> values, const char* fallback) {
  const char* value = variable(key);
  if (!value) return fallback;
  for (const char* declared : values)
    if (std::strcmp(value, declared) == 0) return declared;
  std::string& refused = refusedOptionValues[key];
  if (refused != value)
    coreLog(RETRO_LOG_WARN, "the core option %s is '%s', not one of its values: %s is used", key, value,
            fallback);
  refused = value;
  return fallback;
}

int32_t frameSkipOption() { return std::atoi(declaredValue(FRAME_SKIP_KEY, {"0", "1", "2", "3", "4"}, "0")); }

int32_t colourDepthOption() {
  return std::strcmp(declaredValue(COLOUR_DEPTH_KEY, {"32", "8"}, "32"), "8") == 0 ? 8 : 32;
}

bool rowScrollOptionValue() {
  return std::strcmp(declaredValue(ROW_SCROLL_KEY, {"disabled", "enabled"}, "disabled"), "enabled") == 0;
}

// The options as they stand now; row scroll only when its option changed,
// since the game may switch it itself and every load switches it off.
void applyOptions(bool atLoad) {
  engineSetFrameSkip(frameSkipOption());
  if (!engineSetColourDepth(colourDepthOption()))
    coreLog(RETRO_LOG_WARN, "the colour depth could not be changed");
  bool rowScroll = rowScrollOptionValue();
  if (atLoad || rowScroll != rowScrollOption) engineSetRowScroll(rowScroll);
  rowScrollOption = rowScroll;
}

std::string frontendFolder(unsigned command) {
  const char* folder = nullptr;
  if (!environment || !environment(command, &folder)) return "";
  return folderPrefix(folder);
}

void logMessages(const EngineMessages& messages) {
  for (const EngineNotice& notice : messages.notices)
    coreLog(RETRO_LOG_WARN, "%s", plain(notice.text).c_str());
  if (messages.failure)
    coreLog(RETRO_LOG_ERROR, "%s [%s]", plain(messages.failure.text).c_str(),
            messages.failure.caption.c_str());
}

bool isRomFailure(const Failure& f) {
  return f.cause == FailureCause::RomMissing || f.cause == FailureCause::RomShort;
}

// The first folder the whole set is found in. Without one, what each folder
// lacked is logged and the last failure returned.
Failure chooseRomFolder(const DriverPath& driver, const std::vector<std::string>& folders,
                        std::string& chosen) {
  Failure last;
  std::vector<std::string> lacked;
  for (const std::string& folder : folders) {
    last = engineCheckGame(driver.load.c_str(), EngineDirectories{driver.folder, folder});
    if (!last) {
      chosen = folder;
      return {};
    }
    if (!isRomFailure(last)) return last;  // the driver itself is at fault: no folder helps
    lacked.push_back(driver.name + ", ROM set in " + folder + ": " + plain(last.text) + " [" + last.caption +
                     "]");
  }
  for (const std::string& line : lacked) coreLog(RETRO_LOG_ERROR, "%s", line.c_str());
  return last;
}

// The run starts with its log in the first of the folders that takes it;
// that folder is the one the EEPROM file goes to as well.
bool startRun(const std::vector<std::string>& candidates, std::string& saves) {
  EngineRunSettings given;
  given.frameskip = frameSkipOption();
  given.colourDepth = colourDepthOption();
  given.sound = true;
  given.sampleRate = SAMPLE_RATE;
  for (const std::string& folder : candidates) {
    if (folder.empty()) continue;
    given.logdir = folder;
    if (engineStart(given)) {
      saves = folder;
      return true;
    }
    engineStop();  // the handler and the memory the start took
    coreLog(RETRO_LOG_WARN, "the message log bravik.log cannot be created in %s", folder.c_str());
  }
  coreLog(RETRO_LOG_ERROR, "no folder takes the message log and the EEPROM file: the game is not loaded");
  return false;
}

bool loadDriver(const char* path) {
  if (!path || !*path) {
    coreLog(RETRO_LOG_ERROR, "no driver file given: the content is a .drv file");
    return false;
  }
  DriverPath driver = splitDriverPath(path);
  std::string system = frontendFolder(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY);
  std::string saves;
  if (!startRun({frontendFolder(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY), system, driver.folder}, saves))
    return false;
  std::vector<std::string> folders = romFolders(driver, system);
  std::string romFolder;
  if (Failure refused = chooseRomFolder(driver, folders, romFolder)) {
    coreLog(RETRO_LOG_ERROR, "cannot load %s: %s [%s]", path, plain(refused.text).c_str(),
            refused.caption.c_str());
    if (isRomFailure(refused)) {
      std::string looked;
      for (const std::string& folder : folders) looked += (looked.empty() ? "" : ", ") + folder;
      coreLog(RETRO_LOG_ERROR, "the ROM set was looked for as files and as a .zip in: %s", looked.c_str());
    }
    showOnScreen("Bravik32: " + plain(refused.text) + " [" + refused.caption + "]");
    engineStop();
    return false;
  }
  EngineMessages loaded =
      engineLoadGame(driver.load.c_str(), EngineDirectories{driver.folder, romFolder, saves});
  logMessages(loaded);
  if (loaded.failure || !engineGameLoaded()) {
    showOnScreen("Bravik32: " + plain(loaded.failure.text));
    logMessages(engineUnloadGame());
    engineStop();
    return false;
  }
  coreLog(RETRO_LOG_INFO, "%s loaded, ROM set from %s", driver.name.c_str(), romFolder.c_str());
  return true;
}

bool padPressed(unsigned port, unsigned id) { return inputState(port, RETRO_DEVICE_JOYPAD, 0, id) != 0; }

void sendPicture() {
  EngineFrame frame = engineFrame();
  if (!frame.drawn && canDupe && pictureSent) {
    videoRefresh(nullptr, ENGINE_PICTURE_WIDTH, ENGINE_PICTURE_HEIGHT, 0);
    return;
  }
  pictureSent = true;
  if (frame.depth == 32) {
    videoRefresh(frame.pixels, ENGINE_PICTURE_WIDTH, ENGINE_PICTURE_HEIGHT, size_t(frame.pitch));
    return;
  }
  // The 8-bit picture in the colours the window and the PNG writer show too.
  converted.resize(size_t(ENGINE_PICTURE_WIDTH) * ENGINE_PICTURE_HEIGHT);
  if (!engineXrgbPicture(frame, converted.data(), ENGINE_PICTURE_WIDTH * 4, false))
    std::fill(converted.begin(), converted.end(), 0u);
  videoRefresh(converted.data(), ENGINE_PICTURE_WIDTH, ENGINE_PICTURE_HEIGHT,
               size_t(ENGINE_PICTURE_WIDTH) * 4);
}

void sendSound() {
  EngineSound sound = engineFrameSound();
  stereo.resize(size_t(sound.count) * 2);
  for (uint32_t i = 0; i < sound.count; ++i) stereo[2 * i] = stereo[2 * i + 1] = sound.samples[i];
  for (size_t sent = 0; sent < sound.count;) {
    size_t taken = audioBatch(stereo.data() + 2 * sent, sound.count - sent);
    if (taken == 0) break;  // the frontend takes no more this frame
    sent += taken;
  }
}

}  // namespace

extern "C" {

RETRO_API unsigned retro_api_version() { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t callback) {
  environment = callback;
  static const retro_variable variables[] = {
      {FRAME_SKIP_KEY, "Frame skip; 0|1|2|3|4"},
      {ROW_SCROLL_KEY, "Row scroll; disabled|enabled"},
      {COLOUR_DEPTH_KEY, "Colour depth; 32|8"},
      {nullptr, nullptr},
  };
  environment(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(variables));
  static const retro_controller_description pads[] = {{"RetroPad", RETRO_DEVICE_JOYPAD}};
  static const retro_controller_info ports[] = {{pads, 1}, {pads, 1}, {nullptr, 0}};
  environment(RETRO_ENVIRONMENT_SET_CONTROLLER_INFO, const_cast<retro_controller_info*>(ports));
  retro_log_callback logging{};
  frontendLog = environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &logging) ? logging.log : nullptr;
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t callback) { videoRefresh = callback; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t callback) { audioBatch = callback; }
RETRO_API void retro_set_input_poll(retro_input_poll_t callback) { inputPoll = callback; }
RETRO_API void retro_set_input_state(retro_input_state_t callback) { inputState = callback; }

RETRO_API void retro_init() {
  platformObserveMessageBoxes(logMessageBox);
  consoleTake(takeConsoleText);
  progressSetStyle(ProgressStyle::None);
}

RETRO_API void retro_deinit() {
  if (running) retro_unload_game();
  flushConsoleLine();
  platformObserveMessageBoxes(nullptr);
  consoleTake(nullptr);
  progressSetStyle(ProgressStyle::ByTerminal);
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
  *info = retro_system_info{};
  info->library_name = "Bravik32";
  info->library_version = PROGRAM_TITLE + std::strlen("Bravik32 ");
  info->valid_extensions = "drv";
  info->need_fullpath = true;
  info->block_extract = true;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  *info = retro_system_av_info{};
  info->geometry.base_width = info->geometry.max_width = ENGINE_PICTURE_WIDTH;
  info->geometry.base_height = info->geometry.max_height = ENGINE_PICTURE_HEIGHT;
  info->geometry.aspect_ratio = 4.0f / 3.0f;
  info->timing.fps = FRAME_RATE;
  info->timing.sample_rate = SAMPLE_RATE;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API bool retro_load_game(const retro_game_info* game) {
  if (running) retro_unload_game();
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    coreLog(RETRO_LOG_ERROR, "the frontend cannot show XRGB8888 pictures");
    return false;
  }
  static const retro_input_descriptor descriptors[] = {
#define PAD_KEYS(port)                                                       \
  {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Left"},       \
      {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Up"},       \
      {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Down"},   \
      {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Right"}, \
      {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "Button 1"},  \
      {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "Button 2"},  \
      {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_L, "Button 3"},  \
      {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Button 4"},  \
      {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Button 5"},  \
      {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_R, "Button 6"},  \
      {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "Coin"}, \
      {port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Start"}
      PAD_KEYS(0),
      PAD_KEYS(1),
#undef PAD_KEYS
      {0, 0, 0, 0, nullptr},
  };
  environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, const_cast<retro_input_descriptor*>(descriptors));
  canDupe = false;
  if (!environment(RETRO_ENVIRONMENT_GET_CAN_DUPE, &canDupe)) canDupe = false;
  refusedOptionValues.clear();
  pictureSent = false;
  if (!loadDriver(game ? game->path : nullptr)) return false;
  applyOptions(true);
  engineBeginFrames();
  running = true;
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game() {
  if (!running) return;
  running = false;
  logMessages(engineUnloadGame());
  engineStop();
  flushConsoleLine();
}

RETRO_API unsigned retro_get_region() { return RETRO_REGION_NTSC; }

RETRO_API void retro_reset() {
  if (running && !engineReset()) coreLog(RETRO_LOG_ERROR, "the reset failed: the 68000 cannot start");
}

RETRO_API void retro_run() {
  if (!running) return;
  bool updated = false;
  if (environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated) {
    applyOptions(false);
    pictureSent = false;
  }
  inputPoll();
  EngineInput input{};
  readPad(0, padPressed, input.players[0]);
  readPad(1, padPressed, input.players[1]);
  engineRunFrame(input);
  sendPicture();
  sendSound();
}

RETRO_API size_t retro_serialize_size() { return running ? engineStateSize() : 0; }

RETRO_API bool retro_serialize(void* data, size_t size) {
  if (!running) return false;
  const size_t needed = engineStateSize();
  if (!data || size < needed) {
    if (data)
      coreLog(RETRO_LOG_ERROR, "the state cannot be saved: it takes %zu bytes, more than the %zu given",
              needed, size);
    else
      coreLog(RETRO_LOG_ERROR, "the state cannot be saved: no buffer was given for its %zu bytes", needed);
    return false;
  }
  // A buffer larger than a state can be is as good as one of its size.
  Failure saved = engineSaveState(static_cast<uint8_t*>(data), uint32_t(std::min<size_t>(size, UINT32_MAX)));
  if (saved) coreLog(RETRO_LOG_ERROR, "the state cannot be saved: %s", saved.text.c_str());
  return !saved;
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
  if (!running || size > UINT32_MAX) return false;
  Failure loaded = engineLoadState(static_cast<const uint8_t*>(data), uint32_t(size));
  if (loaded) coreLog(RETRO_LOG_ERROR, "the state cannot be loaded: %s", loaded.text.c_str());
  return !loaded;
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}
RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }

}  // extern "C"
