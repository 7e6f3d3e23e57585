/*
 * Loads a libretro core at run time and plays the frontend's part towards it. openCore looks up
 * the core's functions, hands it the callbacks below and initialises it; closeCore shuts it down
 * and unloads it. The callbacks get no context pointer, so they all work on the one global
 * frontend: a test sets its folders, options and pads, calls the core, then reads back the
 * pictures, sound and log lines. Opening or closing a core leaves that state alone, so a test that
 * needs a fresh start has to reset it.
 */
#include "tests/libretro/frontend.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <cstring>

Frontend frontend;

namespace {

// The level is dropped, and a message longer than 4095 characters is cut to fit the buffer.
void logLine(retro_log_level, const char* format, ...) {
  char text[4096];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  frontend.logLines.push_back(text);
}

// The core gets a pointer into the string itself, so the string must not change while the core may
// still use it. For an empty path data is left untouched.
bool folder(const std::string& path, void* data) {
  if (path.empty()) return false;
  *static_cast<const char**>(data) = path.c_str();
  return true;
}

bool environment(unsigned command, void* data) {
  switch (command) {
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = logLine;
      return true;
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
      return folder(frontend.systemFolder, data);
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
      return folder(frontend.saveFolder, data);
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      frontend.format = *static_cast<const retro_pixel_format*>(data);
      return frontend.format == RETRO_PIXEL_FORMAT_XRGB8888 || frontend.format == RETRO_PIXEL_FORMAT_RGB565;
    case RETRO_ENVIRONMENT_SET_VARIABLES:
      // The core's array has no count; an entry with a null key ends it.
      for (auto* v = static_cast<const retro_variable*>(data); v->key; ++v)
        frontend.declaredOptions.push_back(v->key);
      return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
      auto* v = static_cast<retro_variable*>(data);
      auto found = frontend.options.find(v->key);
      // An option the test has not set gives a null value and false, which leaves the choice of a
      // default to the core.
      v->value = found == frontend.options.end() ? nullptr : found->second.c_str();
      return found != frontend.options.end();
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
      *static_cast<bool*>(data) = frontend.optionsChanged;
      // Reading the flag clears it, so one change is reported once and the test must set it again
      // for the next.
      frontend.optionsChanged = false;
      return true;
    case RETRO_ENVIRONMENT_SET_MESSAGE:
      frontend.screenMessages.push_back(static_cast<const retro_message*>(data)->msg);
      return true;
    case RETRO_ENVIRONMENT_GET_CAN_DUPE:
      *static_cast<bool*>(data) = frontend.canDupe;
      return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
    case RETRO_ENVIRONMENT_SET_CONTROLLER_INFO:
      return true;
    default:
      return false;
  }
}

// 64-bit FNV-1a over each pixel's red, green and blue bytes, row by row: the
// headless runner's hash of a full-colour picture.
uint64_t pictureHash(const uint32_t* pixels, unsigned width, unsigned height, size_t pitch) {
  uint64_t hash = 0xcbf29ce484222325ull;
  // Masking here lets the caller pass shifted pixels as they are: 0x00112233 adds 0x11, 0x22, then
  // 0x33. The unused top byte never enters the hash.
  auto add = [&hash](uint32_t byte) { hash = (hash ^ (byte & 0xff)) * 0x100000001b3ull; };
  for (unsigned y = 0; y < height; ++y) {
    // The pitch is in bytes and may exceed the visible row: 2048 means 512 pixels from row to row,
    // even when only 384 are shown.
    const uint32_t* row = pixels + y * (pitch / 4);
    for (unsigned x = 0; x < width; ++x) add(row[x] >> 16), add(row[x] >> 8), add(row[x]);
  }
  return hash;
}

void videoRefresh(const void* data, unsigned width, unsigned height, size_t pitch) {
  frontend.width = width;
  frontend.height = height;
  if (!data) {  // a repeated frame
    ++frontend.repeats;
    // Repeating the last hash keeps the list at one entry per frame, so an index still names a
    // frame. A repeat with no hash before it counts as 0.
    frontend.hashes.push_back(frontend.hashes.empty() ? 0 : frontend.hashes.back());
    return;
  }
  if (!frontend.keep) return;
  const auto* pixels = static_cast<const uint32_t*>(data);
  frontend.hashes.push_back(pictureHash(pixels, width, height, pitch));
  // The copy is packed without the pitch's padding, so pixel (x, y) is at y * width + x.
  frontend.picture.resize(size_t(width) * height);
  for (unsigned y = 0; y < height; ++y)
    std::memcpy(&frontend.picture[size_t(y) * width], pixels + y * (pitch / 4), size_t(width) * 4);
}

void audioSample(int16_t l, int16_t r) {
  frontend.left.push_back(l);
  frontend.right.push_back(r);
}

size_t audioBatch(const int16_t* data, size_t frames) {
  // The return value is the number of frames taken, so the whole batch is claimed even when
  // nothing is kept.
  if (!frontend.keep) return frames;
  // Left and right alternate in the batch: frame 3 is data[6] and data[7].
  for (size_t i = 0; i < frames; ++i) audioSample(data[2 * i], data[2 * i + 1]);
  return frames;
}

void inputPoll() { ++frontend.polls; }

int16_t inputState(unsigned port, unsigned device, unsigned, unsigned id) {
  // These limits are the bounds of pads, so a query for another port, device or button reads as
  // not pressed.
  if (port > 1 || device != RETRO_DEVICE_JOYPAD || id >= 16) return 0;
  return frontend.pads[port][id] ? 1 : 0;
}

#ifdef _WIN32
void* openLibrary(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) error = path + ": LoadLibrary failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
}
void* symbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* openLibrary(const std::string& path, std::string& error) {
  // RTLD_NOW makes a core with unresolved functions fail here, with a message, and not in the
  // middle of a test. RTLD_LOCAL keeps its symbols from being used by libraries loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) error = dlerror();
  return handle;
}
void* symbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeLibrary(void* handle) { dlclose(handle); }
#endif

// F is deduced from the CoreApi field passed in, so the untyped address is cast to that field's
// own signature; a field declared wrongly would not be noticed here.
template <typename F>
bool find(void* handle, const char* name, F& function, std::string& error) {
  function = reinterpret_cast<F>(symbol(handle, name));
  if (!function) error = std::string("the core has no ") + name;
  return function != nullptr;
}

}  // namespace

// Whatever core held is overwritten first, so a core that is still open must go through closeCore
// before its CoreApi is used again.
bool openCore(const std::string& path, CoreApi& core, std::string& error) {
  core = CoreApi{};
  core.handle = openLibrary(path, error);
  if (!core.handle) return false;
  void* h = core.handle;
  // The chain stops at the first function not found, so error names that one and the fields after
  // it stay null.
  bool found = find(h, "retro_api_version", core.api_version, error) &&
               find(h, "retro_init", core.init, error) && find(h, "retro_deinit", core.deinit, error) &&
               find(h, "retro_set_environment", core.set_environment, error) &&
               find(h, "retro_set_video_refresh", core.set_video_refresh, error) &&
               find(h, "retro_set_audio_sample", core.set_audio_sample, error) &&
               find(h, "retro_set_audio_sample_batch", core.set_audio_sample_batch, error) &&
               find(h, "retro_set_input_poll", core.set_input_poll, error) &&
               find(h, "retro_set_input_state", core.set_input_state, error) &&
               find(h, "retro_get_system_info", core.get_system_info, error) &&
               find(h, "retro_get_system_av_info", core.get_system_av_info, error) &&
               find(h, "retro_load_game", core.load_game, error) &&
               find(h, "retro_unload_game", core.unload_game, error) &&
               find(h, "retro_run", core.run, error) && find(h, "retro_reset", core.reset, error) &&
               find(h, "retro_serialize_size", core.serialize_size, error) &&
               find(h, "retro_serialize", core.serialize, error) &&
               find(h, "retro_unserialize", core.unserialize, error);
  if (!found) {
    closeCore(core);
    return false;
  }
  // The order a frontend keeps: the environment before init.
  core.set_environment(environment);
  core.set_video_refresh(videoRefresh);
  core.set_audio_sample(audioSample);
  core.set_audio_sample_batch(audioBatch);
  core.set_input_poll(inputPoll);
  core.set_input_state(inputState);
  core.init();
  return true;
}

// deinit is code inside the library, so it has to run before the library is unloaded. Clearing
// core afterwards drops the dangling pointers and makes a second call do nothing. A loaded game is
// not unloaded here; that is up to the caller, beforehand.
void closeCore(CoreApi& core) {
  if (core.deinit) core.deinit();
  if (core.handle) closeLibrary(core.handle);
  core = CoreApi{};
}

// The text must lie within a single logged message; a match across two is not found.
bool logHas(const std::string& text) {
  for (const std::string& line : frontend.logLines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}
