/*
 * Turns settings text into the shared globals settings and machineSwitches and checks the outcome.
 * Each test hands a file name to readSettings, mostly for a file it has just written, then
 * compares the globals and, where it matters, the messages from settingsNotes(). The globals
 * outlive a test, so they are reset before each one and again before each row of a table. Values
 * that are no number leave the default without a note where notes are checked, while numbers that
 * are not allowed are replaced and noted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <utility>

#include "base/driver_file.h"
#include "base/settings.h"
#include "tests/test_support.h"

namespace {

// GoogleTest builds a new fixture object for each test, so every test gets its own temporary
// folder and starts from reset settings.
class SettingsFile : public testing::Test {
 protected:
  void SetUp() override { resetSettings(); }
  // Writes over the same bravik.ini each time and does not call resetSettings, so a test that
  // reads several contents must reset between them itself.
  void read(const std::string& content) {
    writeFile(dir.file("bravik.ini"), content);
    readSettings(dir.file("bravik.ini").c_str());
  }
  TempDir dir;
};

TEST_F(SettingsFile, MissingFileKeepsDefaults) {
  readSettings(dir.file("none.ini").c_str());
  EXPECT_EQ(settings.frameskip, 0);
  EXPECT_EQ(settings.useSwap, 0);
  EXPECT_EQ(settings.debugMode, 0);
  // These three folders have no default and test as false while unset, unlike statedir, which
  // starts as "states/".
  EXPECT_FALSE(settings.romdir);
  EXPECT_FALSE(settings.logdir);
  EXPECT_FALSE(settings.drvdir);
  EXPECT_EQ(settings.statedir, "states/");
  EXPECT_EQ(settings.throttle, 1);
  EXPECT_EQ(settings.colourDepth, 32);
  EXPECT_EQ(settings.interruptsPerFrame, 1);
  EXPECT_EQ(settings.sound, 1);
  EXPECT_EQ(settings.sampleRate, 48000);
  EXPECT_EQ(settings.volume, 100);
  EXPECT_EQ(machineSwitches.testMode, 0);
  EXPECT_EQ(machineSwitches.playerCount, 0);
}

TEST_F(SettingsFile, EveryKeyIsRead) {
  // Values differ from the defaults checked above, so a key that was skipped would show. Keys need
  // no line of their own, "yes" counts in any case, and quotes let a folder name hold a space.
  read(
      "Frameskip 2\r\nuseSwap yes\r\ndebugMode Yes\r\nRomdir \"my roms/\"\r\nLogdir logs/\r\n"
      "Drvdir drv/\r\nStatedir saved/\r\ntestMode yes continueMode YES demoSounds yes videoFlip yes\r\n"
      "freezeScreen yes freePlay yes Throttle no ColourDepth 8\r\n"
      "InterruptsPerFrame 2\r\nSound no\r\nSampleRate 44100\r\nVolume 35\r\n");
  EXPECT_EQ(settings.frameskip, 2);
  EXPECT_EQ(settings.useSwap, 1);
  EXPECT_EQ(settings.debugMode, 1);
  EXPECT_EQ(settings.romdir, "my roms/");
  EXPECT_EQ(settings.logdir, "logs/");
  EXPECT_EQ(settings.drvdir, "drv/");
  EXPECT_EQ(settings.statedir, "saved/");
  EXPECT_EQ(settings.throttle, 0);
  EXPECT_EQ(settings.colourDepth, 8);
  EXPECT_EQ(settings.interruptsPerFrame, 2);
  EXPECT_EQ(settings.sound, 0);
  EXPECT_EQ(settings.sampleRate, 44100);
  EXPECT_EQ(settings.volume, 35);
  EXPECT_EQ(machineSwitches.testMode, 1);
  EXPECT_EQ(machineSwitches.continueMode, 1);
  EXPECT_EQ(machineSwitches.demoSounds, 1);
  EXPECT_EQ(machineSwitches.videoFlip, 1);
  EXPECT_EQ(machineSwitches.freezeScreen, 1);
  EXPECT_EQ(machineSwitches.freePlay, 1);
}

// Both results are checked for every row, so a row for one key also shows that the other stays at
// its default.
struct ValueCase {
  const char* content;
  int32_t frameskip;
  int32_t debugMode;
};

TEST_F(SettingsFile, ValueConversions) {
  // Numbers follow C notation: 0x10 is 16, and 014 is octal, 8 + 4 = 12. A switch is turned on by
  // the word yes, not by 1, and a key between # marks is not read.
  const ValueCase cases[] = {
      {"Frameskip 0x10", 16, 0}, {"Frameskip 255", 255, 0}, {"Frameskip 014", 12, 0},
      {"Frameskip", 0, 0},       {"Frameskip zz", 0, 0},    {"debugMode YES", 0, 1},
      {"debugMode 1", 0, 0},     {"debugmode yes", 0, 1},   {"# debugMode yes # x", 0, 0},
      {"debugMode", 0, 0},
  };
  for (const ValueCase& c : cases) {
    resetSettings();
    read(c.content);
    EXPECT_EQ(settings.frameskip, c.frameskip) << c.content;
    EXPECT_EQ(settings.debugMode, c.debugMode) << c.content;
  }
}

// Only the two depths the renderer draws are taken; anything else keeps
// full colour, and a number that is neither leaves a note.
TEST_F(SettingsFile, ColourDepthIsEightOrThirtyTwo) {
  struct Case {
    const char* content;
    int32_t depth;
    const char* note;  // null: none
  };
  // The depth is judged after conversion, not as text: 010 is octal 8 and so is accepted, and 0x20
  // is 32. Text that is no number keeps 32 silently.
  const Case cases[] = {
      {"ColourDepth 8", 8, nullptr},
      {"colourdepth 0x20", 32, nullptr},
      {"ColourDepth 010", 8, nullptr},
      {"ColourDepth 16", 32, "ColourDepth 16 is not 8 or 32: 32 is used\n"},
      {"ColourDepth -8", 32, "ColourDepth -8 is not 8 or 32: 32 is used\n"},
      {"ColourDepth", 32, nullptr},
      {"ColourDepth eight", 32, nullptr},
  };
  for (const Case& c : cases) {
    resetSettings();
    read(c.content);
    EXPECT_EQ(settings.colourDepth, c.depth) << c.content;
    // Asserted rather than expected, because indexing an empty list below would be undefined.
    ASSERT_EQ(settingsNotes().size(), c.note ? 1u : 0u) << c.content;
    if (c.note) {
      EXPECT_EQ(settingsNotes()[0], c.note);
    }
  }
}

// A value the frame loop would wrap (it counts in 8 bits) is clamped, and the
// note for the message log names the key, the value and what is used.
TEST_F(SettingsFile, OutOfRangeFrameskipIsClampedWithANote) {
  struct Case {
    const char* content;
    int32_t frameskip;
    const char* note;
  };
  // 0x100000000 is 2 to the 32nd, whose low 32 bits are 0, so cutting it to 32 bits before the
  // range check would give 0 instead of 255. The twenty nines do not fit in 64 bits either. The
  // note quotes the number as the file spells it.
  const Case cases[] = {
      {"Frameskip 300", 255, "Frameskip 300 is outside 0 to 255: 255 is used\n"},
      {"Frameskip -1", 0, "Frameskip -1 is outside 0 to 255: 0 is used\n"},
      {"Frameskip 0x100000000", 255, "Frameskip 0x100000000 is outside 0 to 255: 255 is used\n"},
      {"Frameskip 99999999999999999999", 255,
       "Frameskip 99999999999999999999 is outside 0 to 255: 255 is used\n"},
  };
  for (const Case& c : cases) {
    resetSettings();
    read(c.content);
    EXPECT_EQ(settings.frameskip, c.frameskip) << c.content;
    ASSERT_EQ(settingsNotes().size(), 1u) << c.content;
    EXPECT_EQ(settingsNotes()[0], c.note);
  }
  // There is no reset here on purpose: the last row left a note, and a new read must drop it.
  read("Frameskip 3");
  EXPECT_TRUE(settingsNotes().empty());
}

// The output rate and the volume are clamped as the frame skip is.
TEST_F(SettingsFile, SoundValuesOutsideTheirRangeAreClampedWithANote) {
  struct Case {
    const char* content;
    int32_t sampleRate;
    int32_t volume;
    const char* note;
  };
  // A word that is no number keeps the default; taken as 0, "fast" would be clamped to 8000 with a
  // note. Volume 0 is the lower limit itself, so it leaves none.
  const Case cases[] = {
      {"SampleRate 1000", 8000, 100, "SampleRate 1000 is outside 8000 to 192000: 8000 is used\n"},
      {"SampleRate 0x100000", 192000, 100, "SampleRate 0x100000 is outside 8000 to 192000: 192000 is used\n"},
      {"Volume 101", 48000, 100, "Volume 101 is outside 0 to 100: 100 is used\n"},
      {"Volume -3", 48000, 0, "Volume -3 is outside 0 to 100: 0 is used\n"},
      {"SampleRate 22050 Volume 0", 22050, 0, nullptr},
      {"SampleRate fast Volume", 48000, 100, nullptr},
  };
  for (const Case& c : cases) {
    resetSettings();
    read(c.content);
    EXPECT_EQ(settings.sampleRate, c.sampleRate) << c.content;
    EXPECT_EQ(settings.volume, c.volume) << c.content;
    ASSERT_EQ(settingsNotes().size(), c.note ? 1u : 0u) << c.content;
    if (c.note) {
      EXPECT_EQ(settingsNotes()[0], c.note);
    }
  }
}

// Only a regular file of settings size is read: a FIFO would block the start.
TEST_F(SettingsFile, NoSettingsFileIsReadFromAFifoOrAHugeFile) {
  std::string fifo = nonRegularFile(dir.path(), ".ini");
  ASSERT_FALSE(fifo.empty());
  readSettings(fifo.c_str());
  EXPECT_EQ(settings.frameskip, 0);
  ASSERT_EQ(settingsNotes().size(), 1u);
  EXPECT_EQ(settingsNotes()[0],
            fifo + " is not a regular file: it was not read, every setting keeps its default\n");
  // The valid key comes first and the spaces push the file 12 bytes over the limit, so reading
  // only the part that fits would set 7. The single note also shows that the one about the FIFO is
  // gone.
  read("Frameskip 7 " + std::string(MAX_DRIVER_FILE_SIZE, ' '));
  EXPECT_EQ(settings.frameskip, 0);
  ASSERT_EQ(settingsNotes().size(), 1u);
  EXPECT_NE(settingsNotes()[0].find("is larger than 1048576 bytes: it was not read"), std::string::npos);
}

// The two meaningful counts are taken in any notation; anything else keeps
// the board's one request per frame.
TEST_F(SettingsFile, InterruptsPerFrameIsOneOrTwo) {
  // Unlike Frameskip, a number too high is not clamped to the nearest limit: 3 gives 1, not 2.
  const std::pair<const char*, int32_t> cases[] = {
      {"InterruptsPerFrame 2", 2},   {"interruptsperframe 0x2", 2}, {"InterruptsPerFrame 1", 1},
      {"InterruptsPerFrame 3", 1},   {"InterruptsPerFrame 0", 1},   {"InterruptsPerFrame -2", 1},
      {"InterruptsPerFrame two", 1}, {"InterruptsPerFrame", 1},
  };
  for (const auto& [content, expected] : cases) {
    resetSettings();
    read(content);
    EXPECT_EQ(settings.interruptsPerFrame, expected) << content;
  }
  read("InterruptsPerFrame 3");
  ASSERT_EQ(settingsNotes().size(), 1u);
  EXPECT_EQ(settingsNotes()[0], "InterruptsPerFrame 3 is not 1 or 2: 1 is used\n");
}

TEST_F(SettingsFile, TextKeyWithoutValueStaysUnset) {
  // Logdir ends the text, so no word follows that could be its value; it stays unset, and the key
  // before it still counts.
  read("Frameskip 1 Logdir");
  EXPECT_FALSE(settings.logdir);
  EXPECT_EQ(settings.frameskip, 1);
}

}  // namespace
