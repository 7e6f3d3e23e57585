// bravik_libretro.so through a frontend of the test's own: the demo's frames
// and sound against bravik-headless for the same key presses, the folders
// the ROM set is found in, broken drivers, the options, the files the core
// writes, and saved states.
#include <gtest/gtest.h>
#include <png.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <utility>

#include "tests/libretro/frontend.h"
#include "tests/test_support.h"
#ifndef _WIN32
#include "tests/write_targets.h"
#endif
#include "tools/headless/runner.h"
#include "video/colour.h"

namespace {

namespace fs = std::filesystem;

const std::string DEMO_DRIVER = std::string(BRAVIK_SOURCE_DIR) + "/drv/demo.drv";
const std::string DEMO_ARCHIVE = std::string(BRAVIK_BINARY_DIR) + "/demo/roms/demo.zip";
const std::string DEMO_INPUT = std::string(BRAVIK_SOURCE_DIR) + "/tests/libretro/demo_input.txt";

// The RetroPad button a key of keyboard 1 stands for: the same control of
// the same player.
struct PadKey {
  int key;  // a ScriptKey
  unsigned port, id;
};
const PadKey PAD_KEYS[] = {
    {SCRIPT_LEFT, 0, RETRO_DEVICE_ID_JOYPAD_LEFT}, {SCRIPT_RIGHT, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT},
    {SCRIPT_UP, 0, RETRO_DEVICE_ID_JOYPAD_UP},     {SCRIPT_DOWN, 0, RETRO_DEVICE_ID_JOYPAD_DOWN},
    {SCRIPT_X, 0, RETRO_DEVICE_ID_JOYPAD_Y},       {SCRIPT_X + 1, 0, RETRO_DEVICE_ID_JOYPAD_X},
    {SCRIPT_X + 2, 0, RETRO_DEVICE_ID_JOYPAD_L},   {SCRIPT_X + 3, 0, RETRO_DEVICE_ID_JOYPAD_B},
    {SCRIPT_X + 4, 0, RETRO_DEVICE_ID_JOYPAD_A},   {SCRIPT_X + 5, 0, RETRO_DEVICE_ID_JOYPAD_R},
    {SCRIPT_F1, 0, RETRO_DEVICE_ID_JOYPAD_START},  {SCRIPT_F2, 1, RETRO_DEVICE_ID_JOYPAD_START},
    {SCRIPT_F3, 0, RETRO_DEVICE_ID_JOYPAD_SELECT}, {SCRIPT_F4, 1, RETRO_DEVICE_ID_JOYPAD_SELECT},
};

std::vector<InputEvent> demoInput() {
  std::vector<InputEvent> events;
  std::string error;
  EXPECT_TRUE(parseInputScript(readFile(DEMO_INPUT), events, error)) << error;
  return events;
}

// The runner's output: its hash lines and its WAV file's samples.
struct HeadlessRun {
  std::vector<uint64_t> hashes;
  std::vector<int16_t> samples;
};

// bravik-headless in a folder of its own, with bravik.ini, drv/ and roms/;
// with png, the last frame's picture is written there too.
HeadlessRun runHeadless(const TempDir& dir, uint32_t frames, const std::string& ini,
                        const std::string& png = "") {
  fs::create_directories(dir.file("drv"));
  fs::create_directories(dir.file("roms"));
  copyOver(DEMO_DRIVER, dir.file("drv/demo.drv"));
  copyOver(DEMO_ARCHIVE, dir.file("roms/demo.zip"));
  writeFile(dir.file("bravik.ini"), "Drvdir drv/\nRomdir roms/\n" + ini);
#ifdef _WIN32
  // Through cmd.exe, with the host's own names of the program and its input.
  auto native = [](const std::string& path) { return fs::absolute(path).make_preferred().string(); };
  std::string command = "cd /d \"" + native(dir.path()) + "\" && \"" + native(BRAVIK_HEADLESS) +
                        "\" --hash --frames " + std::to_string(frames) + " --input \"" + native(DEMO_INPUT) +
                        "\" --wav run.wav " +
                        (png.empty() ? std::string() : "--png \"" + native(png) + "\" ") + "demo 2>NUL";
#else
  std::string command = "cd '" + dir.path() + "' && '" + BRAVIK_HEADLESS + "' --hash --frames " +
                        std::to_string(frames) + " --input '" + DEMO_INPUT + "' --wav run.wav " +
                        (png.empty() ? std::string() : "--png '" + png + "' ") + "demo 2>/dev/null";
#endif
  HeadlessRun run;
  FILE* output = popen(command.c_str(), "r");
  if (!output) return run;
  char line[128];
  while (std::fgets(line, sizeof line, output)) {
    unsigned frame = 0;
    unsigned long long hash = 0;
    if (std::sscanf(line, "%u %llx", &frame, &hash) == 2) run.hashes.push_back(hash);
  }
  EXPECT_EQ(pclose(output), 0) << command;
  std::string wav = readFile(dir.file("run.wav"));
  if (wav.size() > 44) {
    run.samples.resize((wav.size() - 44) / 2);
    std::memcpy(run.samples.data(), wav.data() + 44, run.samples.size() * 2);
  }
  return run;
}

class LibretroCore : public testing::Test {
 protected:
  void SetUp() override {
    frontend = Frontend{};
    std::string error;
    ASSERT_TRUE(openCore(BRAVIK_LIBRETRO_CORE, core, error)) << error;
    // Nothing the core writes may land in the frontend's current folder.
    cwd.enter();
  }
  void TearDown() override {
    if (core.handle) {
      core.unload_game();
      closeCore(core);
    }
    cwd.leave();
    EXPECT_TRUE(fs::is_empty(cwd.path())) << "the core wrote into the current folder";
  }

  // A driver folder with demo.drv, the ROM set in roms/ beside it, and the
  // frontend's system and save folders.
  std::string demoContent() {
    fs::create_directories(content.file("roms"));
    fs::create_directories(content.file("system"));
    fs::create_directories(content.file("saves"));
    copyOver(DEMO_DRIVER, content.file("demo.drv"));
    copyOver(DEMO_ARCHIVE, content.file("roms/demo.zip"));
    frontend.systemFolder = content.file("system");
    frontend.saveFolder = content.file("saves");
    return content.file("demo.drv");
  }

  bool load(const std::string& path) {
    retro_game_info game{path.c_str(), nullptr, 0, nullptr};
    return core.load_game(&game);
  }

  // Runs the frames with the script's presses on the pads, from frame first.
  void runFrames(uint32_t first, uint32_t frames, const std::vector<InputEvent>& events) {
    for (uint32_t frame = first; frame < first + frames; ++frame) {
      for (const InputEvent& event : events) {
        if (event.frame != frame) continue;
        for (const PadKey& key : PAD_KEYS)
          if (key.key == event.key) frontend.pads[key.port][key.id] = event.down;
      }
      core.run();
    }
  }

  CoreApi core;
  TempDir cwd, content;
};

TEST_F(LibretroCore, TellsTheFrontendTheBoardsPictureSoundAndContent) {
  retro_system_info system{};
  core.get_system_info(&system);
  EXPECT_STREQ(system.library_name, "Bravik32");
  EXPECT_STREQ(system.valid_extensions, "drv");
  EXPECT_TRUE(system.need_fullpath);
  EXPECT_EQ(core.api_version(), unsigned(RETRO_API_VERSION));
  ASSERT_TRUE(load(demoContent()));
  EXPECT_EQ(frontend.format, RETRO_PIXEL_FORMAT_XRGB8888);
  retro_system_av_info av{};
  core.get_system_av_info(&av);
  EXPECT_EQ(av.geometry.base_width, 384u);
  EXPECT_EQ(av.geometry.base_height, 224u);
  EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
  EXPECT_DOUBLE_EQ(av.timing.fps, 59.64);
  EXPECT_DOUBLE_EQ(av.timing.sample_rate, 48000.0);
  EXPECT_EQ(frontend.declaredOptions,
            (std::vector<std::string>{"bravik32_frameskip", "bravik32_row_scroll", "bravik32_colour_depth"}));
  core.run();
  EXPECT_EQ(frontend.width, 384u);
  EXPECT_EQ(frontend.height, 224u);
  EXPECT_EQ(frontend.polls, 1);
}

// The demo played through its coin, start, moves and shots on the pads of
// players 1 and 2 gives the runner's pictures, frame by frame, and its sound,
// sample by sample, on both channels.
TEST_F(LibretroCore, DemoPlayedOnThePadsIsTheHeadlessRunnersRun) {
  constexpr uint32_t FRAMES = 900;
  TempDir headlessDir;
  HeadlessRun expected = runHeadless(headlessDir, FRAMES, "");
  ASSERT_EQ(expected.hashes.size(), FRAMES);
  // The core reads no bravik.ini, not even the current folder's.
  writeFile(cwd.file("bravik.ini"), "Frameskip 4\nColourDepth 8\nSound no\nSampleRate 8000\n");
  ASSERT_TRUE(load(demoContent()));
  fs::remove(cwd.file("bravik.ini"));
  runFrames(1, FRAMES, demoInput());
  ASSERT_EQ(frontend.hashes.size(), FRAMES);
  for (uint32_t i = 0; i < FRAMES; ++i)
    ASSERT_EQ(frontend.hashes[i], expected.hashes[i]) << "frame " << i + 1;
  ASSERT_EQ(frontend.left.size(), expected.samples.size());
  EXPECT_EQ(frontend.left, expected.samples);
  EXPECT_EQ(frontend.right, expected.samples);
  // 59.64 frames a second at 48,000 Hz: 48000 x 25 / 1491 samples a frame.
  EXPECT_EQ(frontend.left.size(), size_t(uint64_t(FRAMES) * 48000 * 25 / 1491));
  // The run was heard, not silence.
  EXPECT_NE(std::count(frontend.left.begin(), frontend.left.end(), int16_t(0)),
            ptrdiff_t(frontend.left.size()));
}

TEST_F(LibretroCore, FrameSkipOptionSkipsAsTheSettingDoes) {
  constexpr uint32_t FRAMES = 300;
  TempDir headlessDir;
  HeadlessRun expected = runHeadless(headlessDir, FRAMES, "Frameskip 2\n");
  frontend.options["bravik32_frameskip"] = "2";
  ASSERT_TRUE(load(demoContent()));
  runFrames(1, FRAMES, demoInput());
  EXPECT_EQ(frontend.hashes, expected.hashes);
  // Two of every three frames repeat the one before, sent as repeats.
  EXPECT_EQ(frontend.hashes[4], frontend.hashes[3]);
  EXPECT_EQ(frontend.hashes[5], frontend.hashes[3]);
  EXPECT_EQ(frontend.repeats, int(FRAMES / 3 * 2));
  // A frontend that takes no repeats gets every picture.
  core.unload_game();
  frontend.canDupe = false;
  frontend.hashes.clear();
  frontend.repeats = 0;
  std::memset(frontend.pads, 0, sizeof frontend.pads);
  fs::remove(content.file("saves/demo.EPM"));
  ASSERT_TRUE(load(demoContent()));
  runFrames(1, FRAMES, demoInput());
  EXPECT_EQ(frontend.hashes, expected.hashes);
  EXPECT_EQ(frontend.repeats, 0);
}

// The row-scroll option switches scroll 2's wave while it is on, from the
// frame it changed in; switched off again the pictures are the runner's.
// (The demo writes the switch itself only when its own wave flips, at frame
// 512 at the earliest.)
TEST_F(LibretroCore, RowScrollOptionSwitchesTheWaveFromTheFrameItChanged) {
  constexpr uint32_t FRAMES = 200, ON = 50, OFF = 100;
  TempDir headlessDir;
  HeadlessRun expected = runHeadless(headlessDir, FRAMES, "");
  ASSERT_EQ(expected.hashes.size(), FRAMES);
  ASSERT_TRUE(load(demoContent()));
  std::vector<InputEvent> events = demoInput();
  runFrames(1, ON - 1, events);
  frontend.options["bravik32_row_scroll"] = "enabled";
  frontend.optionsChanged = true;
  runFrames(ON, OFF - ON, events);
  frontend.options["bravik32_row_scroll"] = "disabled";
  frontend.optionsChanged = true;
  runFrames(OFF, FRAMES - OFF + 1, events);
  for (uint32_t frame = 1; frame <= FRAMES; ++frame) {
    bool waved = frame >= ON && frame < OFF;
    EXPECT_EQ(frontend.hashes[frame - 1] != expected.hashes[frame - 1], waved) << "frame " << frame;
  }
  // Enabled at load, the wave is on once the title shows scroll 2.
  core.unload_game();
  frontend.hashes.clear();
  frontend.options["bravik32_row_scroll"] = "enabled";
  ASSERT_TRUE(load(demoContent()));
  runFrames(1, ON, events);
  for (uint32_t frame = 20; frame <= ON; ++frame)
    EXPECT_NE(frontend.hashes[frame - 1], expected.hashes[frame - 1]) << "frame " << frame;
}

// R3:G3:B2 from a colour whose fields were scaled to 8 bits.
uint8_t rgb332(uint32_t xrgb) {
  uint32_t red = ((xrgb >> 16 & 0xff) * 7 + 127) / 255, green = ((xrgb >> 8 & 0xff) * 7 + 127) / 255,
           blue = ((xrgb & 0xff) * 3 + 127) / 255;
  return uint8_t(red << 5 | green << 2 | blue);
}

// At colour depth 8 the frontend still gets XRGB8888: the runner's depth-8
// picture with each field scaled. Switched to 32 mid-run, the next frames are
// the runner's full-colour ones.
TEST_F(LibretroCore, ColourDepthOptionGivesTheEightBitPictureInFullColour) {
  constexpr uint32_t FRAMES = 260, SWITCH = 130;
  TempDir headless8, headless32, headlessAtSwitch;
  HeadlessRun expected8 = runHeadless(headless8, FRAMES, "ColourDepth 8\n");
  // The runner's PNG of the frame at the switch: the PNG writer's colours,
  // the ones F12 writes and the window shows.
  runHeadless(headlessAtSwitch, SWITCH, "ColourDepth 8\n", headlessAtSwitch.file("switch.png"));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, headlessAtSwitch.file("switch.png").c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(rgb.size(), size_t(ENGINE_PICTURE_WIDTH) * ENGINE_PICTURE_HEIGHT * 3);
  HeadlessRun expected32 = runHeadless(headless32, FRAMES, "ColourDepth 32\n");
  ASSERT_EQ(expected8.hashes.size(), FRAMES);
  ASSERT_EQ(expected32.hashes.size(), FRAMES);
  frontend.options["bravik32_colour_depth"] = "8";
  ASSERT_TRUE(load(demoContent()));
  std::vector<InputEvent> events = demoInput();
  for (uint32_t frame = 1; frame <= SWITCH; ++frame) {
    runFrames(frame, 1, events);
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint32_t pixel : frontend.picture) {
      uint8_t colour = rgb332(pixel);
      ASSERT_EQ(xrgbOf332(colour), pixel) << "frame " << frame << ": not an R3:G3:B2 colour";
      hash = (hash ^ colour) * 0x100000001b3ull;
    }
    ASSERT_EQ(hash, expected8.hashes[frame - 1]) << "frame " << frame;
  }
  size_t differing = 0;
  for (size_t i = 0; i < frontend.picture.size(); ++i) {
    const uint32_t pixel = frontend.picture[i];
    differing += rgb[3 * i] != uint8_t(pixel >> 16) || rgb[3 * i + 1] != uint8_t(pixel >> 8) ||
                 rgb[3 * i + 2] != uint8_t(pixel);
  }
  EXPECT_EQ(differing, 0u) << "the core's picture of the frame is the PNG's, colour for colour";
  frontend.options["bravik32_colour_depth"] = "32";
  frontend.optionsChanged = true;
  frontend.hashes.clear();
  runFrames(SWITCH + 1, FRAMES - SWITCH, events);
  EXPECT_EQ(frontend.hashes,
            std::vector<uint64_t>(expected32.hashes.begin() + SWITCH, expected32.hashes.end()));
}

// Where the ROM set may be: the driver's folder, the system folder, roms/
// beside the driver, roms/ beside the driver's folder (the run folder's
// drv/demo.drv with roms/demo.zip); the first holding it all wins.
TEST_F(LibretroCore, FindsTheRomSetInEachOfItsFolders) {
  struct Place {
    const char* what;
    std::string driverFolder, setFolder;
  };
  const Place places[] = {{"driver folder", "", ""},
                          {"system folder", "", "system/"},
                          {"roms beside the driver", "", "roms/"},
                          {"roms beside the driver's folder", "drv/", "roms/"},
                          {"the same, the driver's folder named with a dot", "drv/./", "roms/"}};
  for (const Place& place : places) {
    SCOPED_TRACE(place.what);
    TempDir dir;
    fs::create_directories(dir.file("system"));
    fs::create_directories(dir.file("roms"));
    fs::create_directories(dir.file("drv"));
    fs::copy_file(DEMO_DRIVER, dir.file("drv/demo.drv"));
    fs::copy_file(DEMO_DRIVER, dir.file("demo.drv"));
    fs::copy_file(DEMO_ARCHIVE, dir.file(place.setFolder + "demo.zip"));
    frontend.systemFolder = dir.file("system");
    frontend.saveFolder = dir.file("saves");
    fs::create_directories(dir.file("saves"));
    frontend.logLines.clear();
    ASSERT_TRUE(load(dir.file(place.driverFolder + "demo.drv")));
    const std::string found =
        place.driverFolder == "drv/./" ? dir.path() + "/drv/./../roms/" : dir.path() + "/" + place.setFolder;
    EXPECT_TRUE(logHas("ROM set from " + found)) << frontend.logLines.back();
    core.run();
    core.unload_game();
  }
}

TEST_F(LibretroCore, MissingRomSetIsLoggedWithEveryFolderLookedIn) {
  std::string path = demoContent();
  fs::remove(content.file("roms/demo.zip"));
  EXPECT_FALSE(load(path));
  const std::string above = content.path().substr(0, content.path().find_last_of('/') + 1);
  for (const std::string& folder :
       {content.path() + "/", content.path() + "/system/", content.path() + "/roms/", above + "roms/"})
    EXPECT_TRUE(logHas("demo.drv, ROM set in " + folder + ": ")) << folder;
  EXPECT_TRUE(logHas("bdemo.g1")) << frontend.logLines.front();
  EXPECT_TRUE(logHas("[Not found]")) << frontend.logLines.front();
  ASSERT_FALSE(frontend.screenMessages.empty());
  // A short ROM file, as plain files beside the driver, is named as such.
  writeFile(content.file("bdemo.g1"), "short");
  frontend.logLines.clear();
  EXPECT_FALSE(load(path));
  EXPECT_TRUE(logHas("bdemo.g1")) << frontend.logLines.front();
  EXPECT_TRUE(logHas("Bad size")) << frontend.logLines.front();
  // The set put back, the same core loads it.
  fs::copy_file(DEMO_ARCHIVE, content.file("roms/demo.zip"));
  EXPECT_TRUE(load(path));
}

// Broken content is refused with a log line and no crash; the core loads the
// demo afterwards as if nothing had happened.
TEST_F(LibretroCore, RefusesBrokenDriversAndLoadsTheNextGood) {
  std::string good = demoContent();
  std::string demo = readFile(DEMO_DRIVER);
  const std::pair<const char*, std::string> broken[] = {
      {"garbage", std::string("\x00\xff\x13[general]\x01\x02", 10)},
      {"cut in its [general] section", demo.substr(0, demo.find("DIRECTORY") + 9)},
      {"cut in its [program] section", demo.substr(0, demo.find("[program]") + 20)},
      {"a path as set name", "[general]\nGAMENAME \"x\"\nDIRECTORY ../../etc\n"},
      {"empty", ""},
      {"too large", std::string(1 << 21, '#')},
  };
  for (const auto& [what, bytes] : broken) {
    SCOPED_TRACE(what);
    writeFile(content.file("broken.drv"), bytes);
    frontend.logLines.clear();
    EXPECT_FALSE(load(content.file("broken.drv")));
    EXPECT_FALSE(frontend.logLines.empty());
  }
  EXPECT_FALSE(load(content.file("absent.drv")));
  // A driver of the same name in the current folder is not the content.
  writeFile(cwd.file("broken.drv"), readFile(DEMO_DRIVER));
  EXPECT_FALSE(load(content.file("broken.drv")));
  fs::remove(cwd.file("broken.drv"));
  EXPECT_FALSE(load(content.path()));  // a folder
  EXPECT_FALSE(core.load_game(nullptr));
  core.run();  // nothing loaded: nothing runs, nothing is sent
  EXPECT_TRUE(frontend.hashes.empty());
  ASSERT_TRUE(load(good));
  runFrames(1, 40, {});
  EXPECT_EQ(frontend.hashes.size(), 40u);
}

// The hostile inputs of tests/hostile, as content or as the set's archive:
// each is refused, or for the archives that hold the files after all (the
// bombs, whose members are read only as far as the ROMs go, and the streamed
// archive) loaded and run, without a crash, a hang or a file outside the
// folders.
TEST_F(LibretroCore, HostileDriversAndArchivesAreRefusedSafely) {
  const std::string inputs = BRAVIK_HOSTILE_INPUTS;
  auto input = [&](const std::string& name) {
    EXPECT_TRUE(fs::is_regular_file(inputs + name)) << "the build did not make " << inputs << name;
    return inputs + name;
  };
  std::string good = demoContent();
  for (const char* driver :
       {"drv-negative-image-size-allocates-4GiB.drv", "drv-romname-escapes-romdir.drv"}) {
    SCOPED_TRACE(driver);
    fs::copy_file(input(driver), content.file(driver));
    frontend.logLines.clear();
    EXPECT_FALSE(load(content.file(driver)));
    EXPECT_FALSE(frontend.logLines.empty());
  }
  const std::pair<const char*, bool> archives[] = {{"zip-deflate-bomb-4GiB-member.zip", true},
                                                   {"zip-deflate-bomb-6x1GiB.zip", true},
                                                   {"zip-infozip-streamed-data-descriptor.zip", true},
                                                   {"zip-empty-says-span-disks.zip", false},
                                                   {"zip-false-not-enough-memory.zip", false},
                                                   {"zip-zero-length-member-says-not-found.zip", false},
                                                   {"zip-name-truncated-to-254-false-match.zip", false},
                                                   {"fuzz_zip_reader-ubsan-null-memcpy-cdsize0.zip", false}};
  for (const auto& [archive, loads] : archives) {
    SCOPED_TRACE(archive);
    copyOver(input(archive), content.file("roms/demo.zip"));
    frontend.logLines.clear();
    EXPECT_EQ(load(good), loads);
    if (loads) {
      runFrames(1, 5, {});
      core.unload_game();
    } else {
      EXPECT_TRUE(logHas("cannot load " + good))
          << (frontend.logLines.empty() ? "" : frontend.logLines.back());
    }
  }
  copyOver(DEMO_ARCHIVE, content.file("roms/demo.zip"));
  EXPECT_TRUE(load(good));
}

// The message log and the EEPROM file go to the save folder (the system
// folder when the frontend has none, the driver's folder when neither takes
// a file), never to the current folder.
TEST_F(LibretroCore, WritesItsLogAndEepromToTheSaveFolder) {
  std::string path = demoContent();
  ASSERT_TRUE(load(path));
  runFrames(1, 60, {});
  core.unload_game();
  EXPECT_TRUE(fileExists(content.file("saves/bravik.log")));
  EXPECT_TRUE(fileExists(content.file("saves/demo.EPM")));
  frontend.saveFolder.clear();
  ASSERT_TRUE(load(path));
  core.unload_game();
  EXPECT_TRUE(fileExists(content.file("system/bravik.log")));
  EXPECT_TRUE(fileExists(content.file("system/demo.EPM")));
  // A save folder that is no folder, then neither: the driver's folder.
  fs::remove_all(content.file("saves"));
  writeFile(content.file("saves"), "");
  frontend.saveFolder = content.file("saves");
  frontend.systemFolder = content.file("saves");
  ASSERT_TRUE(load(path));
  core.unload_game();
  EXPECT_TRUE(fileExists(content.file("bravik.log")));
  EXPECT_TRUE(fileExists(content.file("demo.EPM")));
  EXPECT_TRUE(logHas("cannot be created in " + content.file("saves") + "/"));
}

void frontendsOwnHandler() { std::abort(); }

// Reloads and a closed and reopened core start the same run again; the
// frontend's allocation handler is its own again once the game is unloaded.
TEST_F(LibretroCore, ReloadedAndReopenedCoreRunsTheSameFrames) {
  std::new_handler before = std::set_new_handler(frontendsOwnHandler);
  std::string path = demoContent();
  ASSERT_TRUE(load(path));
  runFrames(1, 120, demoInput());
  std::vector<uint64_t> first = frontend.hashes;
  core.unload_game();
  EXPECT_EQ(std::get_new_handler(), frontendsOwnHandler);
  fs::remove(content.file("saves/demo.EPM"));
  frontend.hashes.clear();
  ASSERT_TRUE(load(path));
  runFrames(1, 120, demoInput());
  EXPECT_EQ(frontend.hashes, first) << "reloaded in the same core";
  core.unload_game();
  fs::remove(content.file("saves/demo.EPM"));
  closeCore(core);
  frontend.hashes.clear();
  std::string error;
  ASSERT_TRUE(openCore(BRAVIK_LIBRETRO_CORE, core, error)) << error;
  ASSERT_TRUE(load(path));
  runFrames(1, 120, demoInput());
  EXPECT_EQ(frontend.hashes, first);
  core.unload_game();
  EXPECT_EQ(std::get_new_handler(), frontendsOwnHandler);
  std::set_new_handler(before);
}

// A state saved mid-game brings back the same frames and sound; a state cut
// short is refused and the game goes on.
TEST_F(LibretroCore, SerializeRunUnserializeRunGivesTheSameFrames) {
  ASSERT_TRUE(load(demoContent()));
  std::vector<InputEvent> events = demoInput();
  runFrames(1, 300, events);
  size_t size = core.serialize_size();
  if (size == 0) {
    std::vector<uint8_t> none(16);
    EXPECT_FALSE(core.serialize(none.data(), none.size()));
    GTEST_SKIP() << "the engine saves no states yet";
  }
  std::vector<uint8_t> state(size);
  ASSERT_TRUE(core.serialize(state.data(), state.size()));
  // The pads as they were held then: the frontend's, not the state's.
  bool pads[2][16];
  std::memcpy(pads, frontend.pads, sizeof pads);
  frontend.hashes.clear();
  frontend.left.clear();
  runFrames(301, 200, events);
  std::vector<uint64_t> hashes = frontend.hashes;
  std::vector<int16_t> sound = frontend.left;
  ASSERT_TRUE(core.unserialize(state.data(), state.size()));
  std::memcpy(frontend.pads, pads, sizeof pads);
  frontend.hashes.clear();
  frontend.left.clear();
  runFrames(301, 200, events);
  EXPECT_EQ(frontend.hashes, hashes);
  // The same sound at the same pace: the output stage starts again after a
  // load, so its samples fall a fraction of a sample apart (the frame's share
  // of a sample too), but the board plays the same music from the same
  // place; a board left as it was would not.
  ASSERT_NEAR(double(frontend.left.size()), double(sound.size()), 1.0);
  double difference = 0, signal = 0;
  for (size_t i = 0; i < std::min(sound.size(), frontend.left.size()); ++i) {
    double d = double(sound[i]) - frontend.left[i];
    difference += d * d;
    signal += double(sound[i]) * sound[i];
  }
  EXPECT_GT(signal, 0.0);
  EXPECT_LT(std::sqrt(difference), 0.1 * std::sqrt(signal));
  EXPECT_FALSE(core.unserialize(state.data(), state.size() / 2));
  frontend.hashes.clear();
  core.run();
  EXPECT_EQ(frontend.hashes.size(), 1u);
}

// Option values outside those the core declared are refused with one log
// line each and the option's default is used: a frame skip of "1000" draws
// every frame, as 0 does.
TEST_F(LibretroCore, OptionValuesOutsideTheirDeclaredOnesAreRefused) {
  TempDir headlessDir;
  HeadlessRun expected = runHeadless(headlessDir, 120, "");
  frontend.options["bravik32_frameskip"] = "1000";
  frontend.options["bravik32_colour_depth"] = "16";
  frontend.options["bravik32_row_scroll"] = "sometimes";
  ASSERT_TRUE(load(demoContent()));
  runFrames(1, 120, demoInput());
  EXPECT_EQ(frontend.hashes, expected.hashes);
  EXPECT_EQ(frontend.repeats, 0);
  for (const char* said :
       {"the core option bravik32_frameskip is '1000', not one of its values: 0 is used",
        "the core option bravik32_colour_depth is '16', not one of its values: 32 is used",
        "the core option bravik32_row_scroll is 'sometimes', not one of its values: disabled "
        "is used"})
    EXPECT_EQ(std::count_if(frontend.logLines.begin(), frontend.logLines.end(),
                            [&](const std::string& line) { return line.find(said) != std::string::npos; }),
              1)
        << said;
  // " 2" and "2x" are no values either; "3" is.
  for (const char* value : {" 2", "2x", "-1"}) {
    frontend.options["bravik32_frameskip"] = value;
    frontend.optionsChanged = true;
    frontend.repeats = 0;
    runFrames(121, 12, {});
    EXPECT_EQ(frontend.repeats, 0) << value;
  }
  frontend.options["bravik32_frameskip"] = "3";
  frontend.optionsChanged = true;
  frontend.repeats = 0;
  runFrames(133, 12, {});
  EXPECT_EQ(frontend.repeats, 9);
}

// The standard output of the frontend's process: the core writes nothing
// there, not while it looks for the ROM set in folders without it (the zip
// reader's messages), loads ("Loading ..." and the progress marks) or fails;
// what the engine said there goes to the log instead.
TEST_F(LibretroCore, NothingReachesTheFrontendsStandardOutput) {
  std::string path = demoContent();
  // Deep enough that no roms/ beside the driver's folder holds the good set.
  fs::create_directories(content.file("broken/other"));
  fs::copy_file(DEMO_DRIVER, content.file("broken/other/demo.drv"));
  writeFile(content.file("broken/other/demo.zip"), "not an archive");
  fflush(stdout);
  int saved = dup(1);
  TempDir captured;
  FILE* sink = std::fopen(captured.file("stdout").c_str(), "w");
  ASSERT_TRUE(sink);
  dup2(fileno(sink), 1);
  bool loaded = load(path);
  runFrames(1, 30, {});
  core.unload_game();
  bool broken = load(content.file("broken/other/demo.drv"));
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::fclose(sink);
  EXPECT_TRUE(loaded);
  EXPECT_FALSE(broken);
  EXPECT_EQ(readFile(captured.file("stdout")), "");
  EXPECT_TRUE(logHas("Loading Bravik Demo"));
  EXPECT_TRUE(logHas("Could not open zipfile"));
}

// A buffer too small or missing: the state is not written and the log says
// why with the right sizes.
TEST_F(LibretroCore, SerializeIntoATooSmallBufferSaysBothSizes) {
  ASSERT_TRUE(load(demoContent()));
  runFrames(1, 10, {});
  const size_t size = core.serialize_size();
  std::vector<uint8_t> state(size);
  EXPECT_FALSE(core.serialize(state.data(), size - 1));
  EXPECT_TRUE(logHas("it takes " + std::to_string(size) + " bytes, more than the " +
                     std::to_string(size - 1) + " given"));
  EXPECT_FALSE(core.serialize(nullptr, size));
  EXPECT_TRUE(logHas("no buffer was given for its " + std::to_string(size) + " bytes"));
  std::vector<uint8_t> larger(size + 100);
  EXPECT_TRUE(core.serialize(larger.data(), larger.size()));
  EXPECT_TRUE(core.unserialize(larger.data(), size));
}

#ifndef _WIN32
// The targets, the full disk and the writers at once of tests/write_targets.h
// are made with POSIX calls (links, FIFOs, a tmpfs, fork).

// The EEPROM file and the log in the save folder against every kind of
// target: written where they may be, refused and left alone where not.
TEST_F(LibretroCore, EepromAndLogAgainstEveryKindOfTarget) {
  for (const TargetCase& c : TARGET_CASES) {
    SCOPED_TRACE(std::string("demo.EPM, ") + c.label);
    frontend.logLines.clear();
    std::string path = demoContent();
    fs::remove_all(content.file("saves"));
    fs::create_directories(content.file("saves"));
    makeTarget(c.kind, content.file("saves"), "demo.EPM", true);
    ASSERT_TRUE(load(path));
    runFrames(1, 10, {});
    core.unload_game();
    EXPECT_EQ(checkTarget(c, content.file("saves"), "demo.EPM",
                          [](const std::string& bytes) { return bytes.size() == 128; }),
              "");
    if (c.reason) {
      EXPECT_TRUE(logHas("high scores will not be saved")) << c.label;
    }
  }
  for (const TargetCase& c : TARGET_CASES) {
    SCOPED_TRACE(std::string("bravik.log, ") + c.label);
    frontend.logLines.clear();
    std::string path = demoContent();
    fs::remove_all(content.file("saves"));
    fs::create_directories(content.file("saves"));
    makeTarget(c.kind, content.file("saves"), "bravik.log", true);
    frontend.systemFolder.clear();  // a log refused in the save folder goes beside the driver
    ASSERT_TRUE(load(path));
    core.unload_game();
    EXPECT_EQ(
        checkTarget(c, content.file("saves"), "bravik.log",
                    [](const std::string& bytes) { return bytes.find("Frame buffer") != std::string::npos; }),
        "");
    EXPECT_EQ(fileExists(content.file("bravik.log")), c.reason != nullptr);
    fs::remove(content.file("bravik.log"));
    fs::remove(content.file("demo.EPM"));
  }
}

// A full disk under the save folder: the EEPROM file is not saved, the log
// says why, and the file there before is kept whole.
TEST_F(LibretroCore, FullDiskKeepsTheEepromFileAndSaysWhy) {
  std::string path = demoContent();
  const std::string folder = content.file("saves");
  FullDiskRun run = runOnFullDisk(
      folder, [&] { writeFile(folder + "/demo.EPM", OLD_CONTENTS); },
      [&]() -> std::string {
        if (!load(path)) return "not loaded";
        runFrames(1, 10, {});
        core.unload_game();
        std::string said;
        for (const std::string& line : frontend.logLines)
          if (line.find("could not be written") != std::string::npos) said = line;
        if (!isFullDiskReason(said)) return "the log does not say why: " + said;
        if (readFile(folder + "/demo.EPM") != OLD_CONTENTS) return "the old EEPROM file changed";
        if (std::string left = temporaryLeftIn(folder); !left.empty()) return "left " + left;
        return "";
      });
  EXPECT_EQ(run.failure, "") << (run.tmpfs ? "on a full tmpfs" : "under a file-size limit");
}

// Six frontends that share the save folder (forked from this one with the
// game loaded) end their games at once, ten times over: every EEPROM file
// is saved.
TEST_F(LibretroCore, SixCoresSharingTheSaveFolderNeverFailEachOther) {
  ASSERT_TRUE(load(demoContent()));
  runFrames(1, 10, {});
  for (int round = 0; round < 10; ++round)
    EXPECT_EQ(failuresAtOnce(6,
                             [&](int) {
                               frontend.logLines.clear();
                               core.unload_game();
                               return !logHas("could not be written") && !logHas("will not be saved");
                             }),
              0)
        << "round " << round;
  EXPECT_EQ(readFile(content.file("saves/demo.EPM")).size(), 128u);
  EXPECT_EQ(temporaryLeftIn(content.file("saves")), "");
}
#endif

}  // namespace
