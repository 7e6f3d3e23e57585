// A small libretro frontend for the tests: it loads bravik_libretro.so with
// dlopen, answers the environment calls the core makes (folders, options,
// log, pixel format), holds the pads' state and keeps what the core sends:
// each frame's picture hash, the last picture, the sound's left and right
// samples and the log lines.
#pragma once
#include <libretro.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CoreApi {
  void* handle = nullptr;
  unsigned (*api_version)() = nullptr;
  void (*init)() = nullptr;
  void (*deinit)() = nullptr;
  void (*set_environment)(retro_environment_t) = nullptr;
  void (*set_video_refresh)(retro_video_refresh_t) = nullptr;
  void (*set_audio_sample)(retro_audio_sample_t) = nullptr;
  void (*set_audio_sample_batch)(retro_audio_sample_batch_t) = nullptr;
  void (*set_input_poll)(retro_input_poll_t) = nullptr;
  void (*set_input_state)(retro_input_state_t) = nullptr;
  void (*get_system_info)(retro_system_info*) = nullptr;
  void (*get_system_av_info)(retro_system_av_info*) = nullptr;
  bool (*load_game)(const retro_game_info*) = nullptr;
  void (*unload_game)() = nullptr;
  void (*run)() = nullptr;
  void (*reset)() = nullptr;
  size_t (*serialize_size)() = nullptr;
  bool (*serialize)(void*, size_t) = nullptr;
  bool (*unserialize)(const void*, size_t) = nullptr;
};

struct Frontend {
  std::string systemFolder;  // "" answers the call as unknown
  std::string saveFolder;
  std::map<std::string, std::string> options;
  bool optionsChanged = false;
  std::vector<std::string> declaredOptions;  // keys the core declared
  retro_pixel_format format = RETRO_PIXEL_FORMAT_0RGB1555;
  std::vector<std::string> logLines;
  std::vector<std::string> screenMessages;
  bool pads[2][16] = {};
  // What the core sent.
  std::vector<uint64_t> hashes;   // one per frame
  std::vector<uint32_t> picture;  // the last frame, 384 x 224 XRGB8888
  unsigned width = 0, height = 0;
  std::vector<int16_t> left, right;  // the sound's channels
  int polls = 0;
  bool canDupe = true;  // the frontend takes repeated frames (no picture)
  bool keep = true;     // hash and copy each picture, keep the sound (off: a benchmark's frontend)
  int repeats = 0;
};

extern Frontend frontend;

// Opens the core and connects the callbacks; false (with the reason in
// error) when the library or one of its functions is missing.
bool openCore(const std::string& path, CoreApi& core, std::string& error);
void closeCore(CoreApi& core);

// Every log line containing the text.
bool logHas(const std::string& text);
