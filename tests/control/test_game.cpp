/*
 * Loads, checks and unloads tiny made-up games and compares what comes of it: global state,
 * message boxes, window titles, the message log and the files on disk. driverText supplies a
 * driver, the GameLoad fixture puts it beside two small ROM files in a temporary working
 * directory, and its load helper passes the result of loadGame to showGameMessages, whose boxes
 * the headless platform records. The parameterised suites reuse that fixture for set names, EEPROM
 * files and clocks. Settings, the loaded game, the slice length and the EEPROM are globals, so the
 * fixture unloads the game and resets the settings after each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cmath>
#include <string>

#include "base/driver_file.h"
#include "base/host_files.h"
#include "base/message_log.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "control/game.h"
#include "machine/eeprom.h"
#include "machine/rom_loader.h"
#include "platform/headless/headless_platform.h"
#include "tests/test_support.h"
#include "video/video.h"

namespace {

// The numbers in these sections are hexadecimal, so g.bin and p.bin are 4096 bytes each. The two
// defaulted arguments are the places where tests break the driver: a graphics load that does not
// fit or names no file, and a fetch range that misses the start address.
std::string driverText(const std::string& general, const std::string& graphicsLoad = "LOADROM g.bin 1000 0",
                       const std::string& fetch = "0 fff MAINROM") {
  // The configuration section closes the text with exactly 28 tokens and a newline, so a test can
  // append a CPUCLOCK line or a further section straight behind it. Keep that count when editing:
  // the clock tests rely on their text starting after the last token.
  return "[general] " + general + "\n[graphics] gfx 1000 " + graphicsLoad +
         " DECODECHARS 10 0 8 DECODESPRITES 4 0 8 80 DECODESCROLL2 4 0 8 80 DECODESCROLL3 1 0 8 40\n"
         "ROMSIZE 1000\n[program] LOADROM16SWAP p.bin 1000 0\n"
         "[programRegions] " +
         fetch +
         " ff0000 ffffff MAINRAM\n"
         "[dataReadByteRegions] 0 fff MAINROM ff0000 ffffff MAINRAM\n[dataReadWordRegions] 0 fff MAINROM\n"
         "[dataWriteByteRegions] ff0000 ffffff MAINRAM\n[dataWriteWordRegions] ff0000 ffffff MAINRAM\n"
         "[configuration] a 0 b 0 c 10 d 0 e 4 f 0 g 1 h 0 0 0 0 i 0 8 10 0 j 0 k 0\n";
}

// Gives each test its own working directory, fresh settings and empty message records. File names
// in the tests are relative, so they resolve as meant only between enter and leave.
class GameLoad : public testing::Test {
 protected:
  // The directory is entered first, because the driver folder and the ROM files below are made
  // relative to it. The program ROM is all zeros, so the 68000's reset vectors read as stack 0 and
  // start address 0, which the default fetch range 0-fff covers.
  void SetUp() override {
    dir.enter();
    resetSettings();
    headlessClearRecords();
    messageLogOpen(std::nullopt);
    std::filesystem::create_directory("drv");
    writeFile("g.bin", std::string(0x1000, '\x5A'));
    writeFile("p.bin", std::string(0x1000, '\0'));
  }
  // Unloading can write the EEPROM file and report a failure, so it comes before the log is closed
  // and the directory is left.
  void TearDown() override {
    unloadGame();
    messageLogClose();
    resetSettings();
    dir.leave();
  }
  // Flushes first, so that lines still held in memory are in the file before it is read.
  std::string log() {
    messageLogFlush();
    return readFile(dir.file("bravik.log"));
  }
  // Loads with standard output captured (progress marks, "Loading ...") and
  // tells the user as the program does; 1 for success, as the load's callers
  // count it.
  static int load(const char* name) {
    // GoogleTest allows one capture of standard output at a time, so nothing may return between
    // this call and the one that ends it.
    testing::internal::CaptureStdout();
    EngineMessages messages = loadGame(name);
    showGameMessages(messages);
    testing::internal::GetCapturedStdout();
    return messages.failure ? 0 : 1;
  }
  static void unload() { showGameMessages(unloadGame()); }
  TempDir dir;
};

// An empty name counts as success although no game is loaded. The missing Switching line shows
// that no clock is chosen either.
TEST_F(GameLoad, EmptyNameChangesNothing) {
  settings.drvdir = "mine/";
  EXPECT_EQ(load(""), 1);
  EXPECT_EQ(gameLoaded, 0);
  EXPECT_EQ(settings.drvdir, "mine/");
  EXPECT_EQ(log().find("Switching"), std::string::npos);
}

// A name given with its .drv extension finds the same file as the bare name. The title goes back
// to the program's own once the load is over, so the progress title is looked up among all
// recorded ones; there the 0x1000 bytes of g.bin show as 4 kb.
TEST_F(GameLoad, FindsTheDriverUnderTheDriverDirectory) {
  writeFile("drv/plain.drv", driverText("GAMENAME \"Plain Game\" DIRECTORY plain"));
  EXPECT_EQ(load("plain"), 1);
  EXPECT_EQ(gameLoaded, 1);
  EXPECT_EQ(settings.drvdir, "./drv/");
  unload();
  EXPECT_EQ(load("plain.drv"), 1);
  EXPECT_TRUE(headlessMessageBoxes().empty());
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5");
  EXPECT_NE(std::find(headlessTitles().begin(), headlessTitles().end(), "Bravik32 0.1.5 - g.bin (4 kb)"),
            headlessTitles().end());
}

TEST_F(GameLoad, ConfiguredDriverDirectorySurvives) {
  std::filesystem::create_directory("games");
  writeFile("games/mine.drv", driverText("GAMENAME Mine DIRECTORY mine"));
  settings.drvdir = "games/";
  EXPECT_EQ(load("mine"), 1);
  EXPECT_EQ(settings.drvdir, "games/");
}

// A folder named like the game (say, the set's unpacked ROMs) is no driver
// file: the lookup goes on to the driver directory.
TEST_F(GameLoad, FolderOfTheGamesNameIsNoDriverFile) {
  // One folder takes the bare name in the working directory, the other the name without extension
  // in drv/. Of the three candidates just drv/plain.drv is a regular file.
  std::filesystem::create_directory("plain");
  std::filesystem::create_directory("drv/plain");
  writeFile("drv/plain.drv", driverText("GAMENAME \"Plain Game\" DIRECTORY plain"));
  EXPECT_EQ(load("plain"), 1);
  EXPECT_EQ(gameLoaded, 1);
  EXPECT_TRUE(headlessMessageBoxes().empty());
  EXPECT_EQ(setDirectoryName(), std::string("plain"));
}

// The clock follows from the name whether or not the driver is found. A name that begins with sf2
// gives 100000 cycles a slice (12 MHz / 120); SF2CE in capitals does not match and gives 66666 (8
// MHz / 120, fraction dropped).
TEST_F(GameLoad, MissingDriverIsReportedAndTheClockStillChanges) {
  EXPECT_EQ(load("sf2nothere"), 0);
  EXPECT_EQ(gameLoaded, 0);
  EXPECT_EQ(cyclesPerSlice, 100000);
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].text, "The driver 'sf2nothere' does not exists or cannot be opened\n");
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Erreur");
  EXPECT_EQ(load("SF2CE"), 0);
  EXPECT_EQ(cyclesPerSlice, 66666);
  std::string text = log();
  EXPECT_NE(text.find("Switching to 12 Mhz\r\n"), std::string::npos);
  EXPECT_NE(text.find("Switching to 8 Mhz\r\n"), std::string::npos);
}

// general is the text put behind [general] in the driver; boxText is the whole message expected,
// with the refused name quoted back in it.
struct NameCase {
  const char* label;
  std::string general;
  std::string boxText;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of the
// object's raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

// GameLoad already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UnsafeSetName : public GameLoad, public testing::WithParamInterface<NameCase> {};

// The set name becomes part of file names such as the EEPROM file's, so it is refused before
// memory is allocated or a file made: the log holds no Allocating line, and no .EPM file turns up
// below the test directory.
TEST_P(UnsafeSetName, RefusesTheLoadBeforeAnythingIsLoaded) {
  writeFile("drv/bad.drv", driverText(GetParam().general));
  EXPECT_EQ(load("bad"), 0);
  EXPECT_EQ(gameLoaded, 0);
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Erreur");
  EXPECT_EQ(headlessMessageBoxes()[0].text, GetParam().boxText);
  EXPECT_EQ(log().find("Allocating"), std::string::npos);
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".EPM") << e.path();
}

// PARENT is held to the same rule as DIRECTORY, with its own wording in the message. Quotes in the
// driver text let a name be empty. Of the two length cases, 256 characters are over the limit of
// 255 by themselves, while 248 are over it only with the eight of the suffix: 248 + 8 = 256.
INSTANTIATE_TEST_SUITE_P(
    Names, UnsafeSetName,
    testing::Values(
        NameCase{"parent_folder", "GAMENAME x DIRECTORY ../evil",
                 "The driver's ROM set name '../evil' is not a plain file name"},
        NameCase{"dot_dot", "GAMENAME x DIRECTORY ..",
                 "The driver's ROM set name '..' is not a plain file name"},
        NameCase{"empty", "GAMENAME x DIRECTORY \"\"",
                 "The driver's ROM set name '' is not a plain file name"},
        NameCase{"backslash", "GAMENAME x DIRECTORY a\\b",
                 "The driver's ROM set name 'a\\b' is not a plain file name"},
        NameCase{"parent_absolute", "GAMENAME x DIRECTORY ok PARENT /etc/x",
                 "The driver's parent set name '/etc/x' is not a plain file name"},
        NameCase{"too_long", "GAMENAME x DIRECTORY " + std::string(256, 'n'),
                 "The driver's ROM set name '" + std::string(256, 'n') + "' is not a plain file name"},
        // 248 characters: "%s.EPM.tmp" would exceed a file name's 255.
        NameCase{"eeprom_name_too_long", "GAMENAME x DIRECTORY " + std::string(248, 'n'),
                 "The driver's ROM set name '" + std::string(248, 'n') + "' is not a plain file name"},
        NameCase{"control_character", "GAMENAME x DIRECTORY \"a\x1b[2Jb\"",
                 "The driver's ROM set name 'a\x1b[2Jb' is not a plain file name"}),
    [](const auto& info) { return std::string(info.param.label); });

// A missing file is created at load with 128 bytes of 0xFF, changes stay in eeprom.data while the
// game runs, and unload writes them out. The file is then overwritten by hand, so a second unload
// that wrote the old contents again would be caught.
TEST_F(GameLoad, EepromFileIsCreatedAtLoadAndWrittenOnceAtUnload) {
  writeFile("drv/eep.drv", driverText("GAMENAME Eep DIRECTORY eep"));
  ASSERT_EQ(load("eep"), 1);
  EXPECT_EQ(readFile("eep.EPM"), std::string(128, '\xFF'));
  eeprom.data[7] = 0x42;
  unload();
  EXPECT_EQ(readFile("eep.EPM")[7], '\x42');
  writeFile("eep.EPM", std::string(128, '\x11'));
  unload();  // nothing loaded: the file is not touched
  EXPECT_EQ(readFile("eep.EPM"), std::string(128, '\x11'));
  ASSERT_EQ(load("eep"), 1);
  EXPECT_EQ(eeprom.data[0], 0x11);
}

// Every EEPROM file the run cannot replace is left as it is, and the user
// reads why in a message box and, in the same words, in the message log.
struct EepromFileCase {
  const char* label;
  // Runs inside the test body, when the temporary directory is current; the parameters themselves
  // are built before any SetUp. A plain function pointer is enough because the lambdas capture
  // nothing.
  void (*make)();
  std::string boxText;
};

void PrintTo(const EepromFileCase& c, std::ostream* out) { *out << c.label; }

// A valid record by its length of 128 bytes. Its value differs from the 0xFF of a newly made file
// and from the 0x99 the test puts in memory, so a changed file can be told apart.
const std::string EEPROM_RECORD(128, '\x42');

class UnsavableEeprom : public GameLoad, public testing::WithParamInterface<EepromFileCase> {};

// An unusable file does not stop the game: the load succeeds with one message box, and only saving
// is given up for the run.
TEST_P(UnsavableEeprom, IsLeftAloneAndReported) {
  writeFile("drv/eep.drv", driverText("GAMENAME Eep DIRECTORY eep"));
  GetParam().make();
  std::error_code ignored;
  // The old contents are read only from a regular file: opening the FIFO would wait for a writer,
  // and the folder and the dangling link have nothing to read. The error_code overload keeps the
  // query from throwing.
  const bool regular = std::filesystem::is_regular_file("eep.EPM", ignored);
  const std::string before = regular ? readFile("eep.EPM") : "";
  ASSERT_EQ(load("eep"), 1);
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].text, GetParam().boxText);
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Message");
  // Makes the record in memory differ from the file, so that a write at unload would show.
  eeprom.data[0] = 0x99;
  unload();
  EXPECT_EQ(headlessMessageBoxes().size(), 1u);  // no second report at unload
  // The user was told at load that nothing would be saved, so the run does not count as lost at
  // unload.
  EXPECT_FALSE(eepromLostAtUnload());
  EXPECT_NE(log().find(GetParam().boxText + "\r\n"), std::string::npos);
  if (regular) {
    EXPECT_EQ(readFile("eep.EPM"), before);
  }
  EXPECT_FALSE(fileExists("eep.EPM.tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnsavableEeprom,
    testing::Values(
        EepromFileCase{"read_only",
                       [] {
                         writeFile("eep.EPM", EEPROM_RECORD);
                         chmod("eep.EPM", 0444);
                       },
                       "The EEPROM file 'eep.EPM' is read-only: its contents are used, but high scores will "
                       "not be saved for this run."},
        EepromFileCase{"folder", [] { std::filesystem::create_directory("eep.EPM"); },
                       "The EEPROM file 'eep.EPM' is not a regular file (a folder, FIFO or device): it is "
                       "left as it is, and high scores will not be saved for this run."}
#ifndef _WIN32
        ,
        EepromFileCase{"fifo", [] { mkfifo("eep.EPM", 0644); },
                       "The EEPROM file 'eep.EPM' is not a regular file (a folder, FIFO or device): it is "
                       "left as it is, and high scores will not be saved for this run."},
        EepromFileCase{"link_to_nothing", [] { symlink("gone/eep.EPM", "eep.EPM"); },
                       "The EEPROM file 'eep.EPM' is a link to a file that does not exist: it is left as it "
                       "is, and high scores will not be saved for this run."}
#endif
        ,
        // Another game's record, a cut copy: no record of this device.
        EepromFileCase{"too_short", [] { writeFile("eep.EPM", EEPROM_RECORD.substr(0, 8)); },
                       "The EEPROM file 'eep.EPM' is 8 bytes long, not the 128 bytes of an EEPROM record: it "
                       "is left as it is, and high scores will not be saved for this run."},
        EepromFileCase{"too_long", [] { writeFile("eep.EPM", EEPROM_RECORD + EEPROM_RECORD); },
                       "The EEPROM file 'eep.EPM' is 256 bytes long, not the 128 bytes of an EEPROM record: "
                       "it is left as it is, and high scores will not be saved for this run."},
        EepromFileCase{"empty", [] { writeFile("eep.EPM", ""); },
                       "The EEPROM file 'eep.EPM' is 0 bytes long, not the 128 bytes of an EEPROM record: it "
                       "is left as it is, and high scores will not be saved for this run."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(GameLoad, EepromFileLoadedThroughALinkIsSavedToItsTarget) {
  writeFile("drv/eep.drv", driverText("GAMENAME Eep DIRECTORY eep"));
  std::filesystem::create_directory("saves");
  writeFile("saves/eep.EPM", EEPROM_RECORD);
  if (!makeLink("saves/eep.EPM", "eep.EPM")) GTEST_SKIP() << "no symbolic link can be made here";
  ASSERT_EQ(load("eep"), 1);
  EXPECT_TRUE(headlessMessageBoxes().empty());
  EXPECT_EQ(eeprom.data[5], 0x42);
  eeprom.data[5] = 0x17;
  unload();
  // Renaming a new file over eep.EPM would put a plain file where the link was, so both the link
  // itself and the new byte in its target are checked.
  EXPECT_TRUE(std::filesystem::is_symlink("eep.EPM"));
  EXPECT_EQ(readFile("saves/eep.EPM")[5], '\x17');
}

// A full disk at unload: the old file stays, and the user is told.
TEST_F(GameLoad, FailedSaveAtUnloadIsReported) {
  writeFile("drv/eep.drv", driverText("GAMENAME Eep DIRECTORY eep"));
  writeFile("eep.EPM", EEPROM_RECORD);
  ASSERT_EQ(load("eep"), 1);
  eeprom.data[0] = 0x01;
  // Set after the load, so that the one failure hits the write at unload. The message has to carry
  // the system's reason in brackets, here the one for ENOSPC.
  hostFilesFailNextWrite(ENOSPC);
  unload();
  EXPECT_TRUE(eepromLostAtUnload());
  const std::string text =
      "The EEPROM file 'eep.EPM' could not be written (No space left on device): the high scores of this "
      "run are not saved; the file keeps what it held before.";
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].text, text);
  EXPECT_NE(log().find(text + "\r\n"), std::string::npos);
  EXPECT_EQ(readFile("eep.EPM"), EEPROM_RECORD);
  // The next load reads the kept record again, and its successful save clears the flag of the
  // earlier loss.
  ASSERT_EQ(load("eep"), 1);
  unload();
  EXPECT_FALSE(eepromLostAtUnload());
  EXPECT_EQ(readFile("eep.EPM"), EEPROM_RECORD);
}

// The missing file is made only once the driver was accepted.
TEST_F(GameLoad, RefusedLoadCreatesNoEepromFile) {
  // 0x1000 bytes at offset 0x10 would end at 0x1010, past the 0x1000 bytes of the graphics area,
  // so the driver is refused.
  writeFile("drv/past.drv", driverText("GAMENAME Past DIRECTORY past", "LOADROM g.bin 1000 10"));
  EXPECT_EQ(load("past"), 0);
  EXPECT_FALSE(fileExists("past.EPM"));
}

TEST_F(GameLoad, EepromFileThatCannotBeCreatedIsReported) {
  writeFile("drv/eep.drv", driverText("GAMENAME Eep DIRECTORY eep"));
  // Set before the load, because a missing file is created there. Only that one write fails, so
  // the file still being absent after unload shows that no second attempt is made.
  hostFilesFailNextWrite(EIO);
  ASSERT_EQ(load("eep"), 1);
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].text,
            "The EEPROM file 'eep.EPM' cannot be created (Input/output error): high scores will not be "
            "saved for this run.");
  EXPECT_FALSE(fileExists("eep.EPM"));
  unload();
  EXPECT_FALSE(fileExists("eep.EPM"));
}

// A driver file is a few kilobytes: a huge one is not read at all, and a
// FIFO of the driver's name is passed by without waiting for a writer.
TEST_F(GameLoad, HugeOrSpecialDriverFilesAreNotRead) {
  // The text in front is a valid driver and the padding is blanks, so size alone is the reason for
  // the refusal: the file exceeds the limit by the length of the driver text.
  writeFile("drv/huge.drv",
            driverText("GAMENAME Huge DIRECTORY huge") + std::string(MAX_DRIVER_FILE_SIZE, ' '));
  EXPECT_EQ(load("huge"), 0);
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].text,
            "The driver file './drv/huge.drv' is larger than 1024 KB: it is no driver file and was not read");
#ifndef _WIN32
  // Clears the box of the huge driver, so the check below sees just this load. The FIFO has the
  // bare name the load is given; the real driver lies in drv/ under the name with its extension.
  headlessClearRecords();
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  writeFile("drv/fifo.drv", driverText("GAMENAME Fifo DIRECTORY fifo"));
  EXPECT_EQ(load("fifo"), 1);
  EXPECT_TRUE(headlessMessageBoxes().empty());
#endif
}

// Loads a game with a parent and then one without. The parent must then read as a null pointer,
// neither an empty string nor the name left over from the first game.
TEST_F(GameLoad, ParentIsClearedAtEveryLoad) {
  writeFile("drv/child.drv", driverText("GAMENAME Child DIRECTORY child PARENT mother"));
  writeFile("drv/alone.drv", driverText("GAMENAME Alone DIRECTORY alone"));
  ASSERT_EQ(load("child"), 1);
  EXPECT_STREQ(setParentName(), "mother");
  unload();
  ASSERT_EQ(load("alone"), 1);
  EXPECT_EQ(setParentName(), nullptr);
  EXPECT_STREQ(setDirectoryName(), "alone");
}

// A refusal puts the title back to the bare program name and quotes the offending driver line in
// the box.
TEST_F(GameLoad, RefusedDriverLeavesNoGameLoaded) {
  writeFile("drv/past.drv", driverText("GAMENAME Past DIRECTORY past", "LOADROM g.bin 1000 10"));
  EXPECT_EQ(load("past"), 0);
  EXPECT_EQ(gameLoaded, 0);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5");
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Erreur");
  EXPECT_NE(headlessMessageBoxes()[0].text.find("LOADROM g.bin 1000 10"), std::string::npos);
}

// The program ROM is all zeros, so the reset takes 0 as its start address; with the fetch range
// beginning at 0x100 that address has no memory to fetch from, and the reset fails. By then the
// game is loaded, so gameLoaded stays 1 although the load reports a failure.
TEST_F(GameLoad, FailedResetKeepsTheGameLoaded) {
  writeFile("drv/nofetch.drv",
            driverText("GAMENAME NoFetch DIRECTORY nofetch", "LOADROM g.bin 1000 0", "100 fff MAINROM"));
  EXPECT_EQ(load("nofetch"), 0);
  EXPECT_EQ(gameLoaded, 1);
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].text, "Reset failed");
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Message");
  // Deleting the file made at load shows that unload still saves for such a game: the file has to
  // come back.
  std::filesystem::remove("nofetch.EPM");
  unload();
  EXPECT_TRUE(fileExists("nofetch.EPM"));
  EXPECT_EQ(gameLoaded, 0);
}

// CPUCLOCK after the configuration's 28 tokens replaces the clock the name
// chose; a value outside 1-50 MHz, or not a decimal, refuses the driver and
// leaves the name's clock.
struct ClockCase {
  const char* label;
  const char* driverName;
  // Appended behind the 28 tokens, and quoted back unchanged in the message when it is refused.
  std::string afterConfiguration;
  bool accepted;
  // The slice expected either way: a refused line leaves the one the name chose.
  int32_t slice;
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.label; }

class DriverClock : public GameLoad, public testing::WithParamInterface<ClockCase> {};

TEST_P(DriverClock, SetsTheSliceOrRefusesTheDriver) {
  const ClockCase& c = GetParam();
  writeFile(std::string("drv/") + c.driverName + ".drv",
            driverText("GAMENAME Clocked DIRECTORY clocked") + c.afterConfiguration);
  EXPECT_EQ(load(c.driverName), c.accepted ? 1 : 0);
  EXPECT_EQ(gameLoaded, c.accepted ? 1 : 0);
  EXPECT_EQ(cyclesPerSlice, c.slice);
  if (c.accepted) {
    EXPECT_TRUE(headlessMessageBoxes().empty());
    return;
  }
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Erreur");
  EXPECT_EQ(headlessMessageBoxes()[0].text,
            "This CPUCLOCK line is not a clock of 1 to 50 MHz in decimal Hz:\n" + c.afterConfiguration);
}

// An accepted clock gives clock / 119.28, rounded: 10000000 gives 83836 and 1000000 gives 8384.
// Read as octal, 010000000 would be 2097152, still inside the range, and give 17582 without a
// refusal, so that case pins the decimal reading. The line behind [notes] belongs to another
// section and leaves the 8 MHz slice. The huge value has 20 digits, more than 64 bits can hold.
INSTANTIATE_TEST_SUITE_P(
    Clocks, DriverClock,
    testing::Values(ClockCase{"ten_mhz", "plain", "CPUCLOCK 10000000", true, 83836},
                    ClockCase{"over_the_sf2_name", "sf2clk", "cpuclock 10000000\n", true, 83836},
                    ClockCase{"lowest", "plain", "CPUCLOCK 1000000", true, 8384},
                    ClockCase{"highest", "plain", "CPUCLOCK 50000000", true, 419182},
                    ClockCase{"leading_zero_is_decimal", "plain", "CPUCLOCK 010000000", true, 83836},
                    ClockCase{"in_the_next_section", "plain", "[notes] CPUCLOCK 5", true, 66666},
                    ClockCase{"below_1_mhz", "plain", "CPUCLOCK 999999", false, 66666},
                    ClockCase{"above_50_mhz", "sf2clk", "CPUCLOCK 50000001", false, 100000},
                    ClockCase{"zero", "plain", "CPUCLOCK 0", false, 66666},
                    ClockCase{"hex", "plain", "CPUCLOCK 0x989680", false, 66666},
                    ClockCase{"with_unit", "plain", "CPUCLOCK 10MHz", false, 66666},
                    ClockCase{"huge", "plain", "CPUCLOCK 99999999999999999999", false, 66666},
                    ClockCase{"no_value", "plain", "CPUCLOCK", false, 66666}),
    [](const auto& info) { return std::string(info.param.label); });

// The slice of a clock is clock / (2 x 59.64), rounded; a frame of the
// 10 MHz clock is 167,673 cycles give or take the rounding.
TEST_F(GameLoad, SliceOfAClockIsHalfAFrameOfIt) {
  // The values include both ends of the range that CPUCLOCK accepts. For 8000000 the result is
  // 67069, not the 66666 that the name rule uses for 8 MHz, so the two rules must not be merged
  // into this formula.
  for (uint32_t hz : {1000000u, 7159090u, 8000000u, 10000000u, 11930000u, 12000000u, 50000000u})
    EXPECT_EQ(sliceCyclesOfClock(hz), int32_t(std::llround(hz / 59.64 / 2))) << hz;
  EXPECT_NEAR(2 * sliceCyclesOfClock(10000000), 167673, 2);
}

TEST_F(GameLoad, NextGameWithoutAClockGoesBackToTheNameRule) {
  writeFile("drv/clocked.drv", driverText("GAMENAME Clocked DIRECTORY clocked") + "CPUCLOCK 10000000\n");
  writeFile("drv/plain.drv", driverText("GAMENAME Plain DIRECTORY plain"));
  ASSERT_EQ(load("clocked"), 1);
  EXPECT_EQ(cyclesPerSlice, 83836);
  unload();
  ASSERT_EQ(load("plain"), 1);
  EXPECT_EQ(cyclesPerSlice, 66666);
  std::string text = log();
  EXPECT_NE(text.find("Switching to 10000000 Hz (CPUCLOCK)\r\n"), std::string::npos) << text;
  // rfind gives the last Switching line, and the search from there must match at that same place,
  // so the last clock change of the run is the one to 8 MHz.
  EXPECT_EQ(text.find("Switching to 8 Mhz\r\n", text.rfind("Switching")), text.rfind("Switching")) << text;
}

// A ROM file that is not there fails the load with its messages; the next
// game loads in the same run.
TEST_F(GameLoad, MissingRomFailsTheLoadAndTheNextGameLoads) {
  writeFile("drv/gone.drv", driverText("GAMENAME Gone DIRECTORY gone", "LOADROM nothere.bin 1000 0"));
  writeFile("drv/plain.drv", driverText("GAMENAME Plain DIRECTORY plain"));
  // Captures by hand instead of calling load, since both the printed text and the failure's cause
  // are checked.
  testing::internal::CaptureStdout();
  EngineMessages messages = loadGame("gone");
  showGameMessages(messages);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(messages.failure.cause, FailureCause::RomMissing);
  EXPECT_EQ(gameLoaded, 0);
  EXPECT_NE(output.find("\nnothere.bin [Not found]\n"), std::string::npos) << output;
  ASSERT_EQ(headlessMessageBoxes().size(), 1u);
  EXPECT_EQ(headlessMessageBoxes()[0].text, "nothere.bin");
  EXPECT_EQ(headlessMessageBoxes()[0].caption, "Not found");
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5");
  EXPECT_FALSE(fileExists("gone.EPM"));
  EXPECT_EQ(load("plain"), 1);
  EXPECT_EQ(gameLoaded, 1);
  EXPECT_EQ(headlessMessageBoxes().size(), 1u);
}

// The check finds what the load would refuse or miss, and touches neither
// the running game nor its EEPROM nor the title.
TEST_F(GameLoad, CheckNamesTheFailureAndLeavesTheRunningGame) {
  writeFile("drv/plain.drv", driverText("GAMENAME Plain DIRECTORY plain"));
  writeFile("drv/gone.drv", driverText("GAMENAME Gone DIRECTORY gone", "LOADROM nothere.bin 1000 0"));
  writeFile("drv/short.drv", driverText("GAMENAME Short DIRECTORY short", "LOADROM s.bin 1000 0"));
  // One byte short of the 0x1000 the driver asks for; this has a cause of its own, apart from a
  // missing file.
  writeFile("s.bin", std::string(0xFFF, '\x5A'));
  writeFile("drv/past.drv", driverText("GAMENAME Past DIRECTORY past", "LOADROM g.bin 1000 10"));
  writeFile("drv/bad.drv", driverText("GAMENAME x DIRECTORY ../evil"));
  ASSERT_EQ(load("plain"), 1);
  // Marks of the running game: a changed EEPROM byte, the allocation total and the address of the
  // program ROM. They would give away a check that replaced the game's memory.
  eeprom.data[3] = 0x33;
  uint32_t total = trackedTotal();
  const uint8_t* rom = programRom();
  testing::internal::CaptureStdout();
  struct Case {
    const char* name;
    FailureCause cause;
  };
  // The first case checks the very game that is running.
  const Case cases[] = {{"plain", FailureCause::None},        {"gone", FailureCause::RomMissing},
                        {"short", FailureCause::RomShort},    {"past", FailureCause::DriverRefused},
                        {"bad", FailureCause::DriverRefused}, {"nothere", FailureCause::DriverMissing}};
  // The causes are gathered first and compared after the capture ends, because GoogleTest prints
  // failures on standard output and the capture would swallow them.
  std::vector<FailureCause> causes;
  for (Case c : cases) causes.push_back(checkGame(c.name, engineSettingsDirectories()).cause);
  std::string output = testing::internal::GetCapturedStdout();
  for (size_t i = 0; i < causes.size(); ++i) EXPECT_EQ(causes[i], cases[i].cause) << cases[i].name;
  EXPECT_EQ(output.find("Loading"), std::string::npos) << output;
  EXPECT_EQ(gameLoaded, 1);
  EXPECT_STREQ(setDirectoryName(), "plain");
  EXPECT_EQ(programRom(), rom);
  EXPECT_EQ(trackedTotal(), total);
  EXPECT_EQ(eeprom.data[3], 0x33);
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5");
  EXPECT_TRUE(headlessMessageBoxes().empty());
  for (const char* set : {"gone", "short", "past"})
    EXPECT_FALSE(fileExists(std::string(set) + ".EPM")) << set;
}

}  // namespace
