/*
 * Checks how ROM files of a set are found, sized, read and reported, and how the [graphics] and
 * [program] text that lists them is accepted or refused. The file tests put plain files and small
 * zip archives in a scratch folder, then ask the load, check and presence functions about them
 * through one shared RomSet. A plain file is looked for first, then the game's own archive, then
 * the parent's. The section tests feed text to a DriverFile and read its graphics part before its
 * program part, because both readers work on the same object. Failures are compared as returned
 * values, while console output is captured separately.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "machine/rom_loader.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "tests/machine/zip_builder.h"
#include "tests/test_support.h"

namespace {

// Each test gets a fresh fixture object, so changes a test makes to the set end with it. Settings
// and headless records live outside the object, so SetUp and TearDown have to reset them.
class RomLoader : public testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    resetSettings();
    headlessClearRecords();
  }
  void TearDown() override {
    resetSettings();
    dir.leave();
  }
  // The file's first size bytes, or the failure's caption and text.
  std::string loaded(const char* name, uint32_t size) {
    // The capture is closed before either return below, since gtest allows only one stdout capture
    // at a time and a leftover one would abort the next test that starts its own.
    testing::internal::CaptureStdout();
    uint8_t* bytes = nullptr;
    Failure f = loadRomFile(set, name, size, &bytes);
    testing::internal::GetCapturedStdout();
    // Success and failure share one return type, so a test can compare either with a single
    // expectation: a missing file comes back as "Not found: shared.bin", for example.
    if (f) return f.caption + ": " + f.text;
    // The explicit length keeps zero bytes in the data, and the copy is made before the buffer is
    // freed. On success the caller owns that buffer and releases it with std::free.
    std::string out(reinterpret_cast<char*>(bytes), size);
    std::free(bytes);
    return out;
  }
  static void zipInto(const std::string& path, std::vector<ZipEntryLayout> entries) {
    ZipArchiveLayout layout;
    layout.entries = std::move(entries);
    writeFile(path, buildZip(layout));
  }
  // Gives an entry whose payload is built from data. Tests that need damaged content change
  // payload and set usePayload on the result before passing it to zipInto.
  static ZipEntryLayout member(const std::string& name, const std::string& data) {
    ZipEntryLayout e;
    e.name = name;
    e.data = data;
    // Method 8 is deflate in the zip format, so these members go through the inflating path rather
    // than being stored as they are.
    e.method = 8;
    return e;
  }
  TempDir dir;
  // Without a romdir, files are looked for in the current directory. The name "game" is what leads
  // the loader to game.zip, which is why the tests write their main archive under that name.
  RomSet set{std::nullopt, "game", ""};
};

TEST_F(RomLoader, PlainFileWinsOverTheArchiveAndSetsTheTitle) {
  // The two copies differ only in their fill letter, so the loaded bytes tell which source was
  // used.
  writeFile("a.bin", std::string(3000, 'p'));
  zipInto("game.zip", {member("a.bin", std::string(3000, 'z'))});
  EXPECT_EQ(loaded("a.bin", 2048), std::string(2048, 'p'));  // a longer file is fine
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5 - a.bin (2 kb)");
}

TEST_F(RomLoader, RomdirIsAPrefixOfPlainFilesAndArchives) {
  std::filesystem::create_directory("roms");
  // The slash belongs to the value: romdir is put in front of the name as a prefix, giving
  // "roms/plain.bin" and "roms/game.zip".
  set.romdir = "roms/";
  writeFile("roms/plain.bin", "1234");
  zipInto("roms/game.zip", {member("packed.bin", "5678")});
  EXPECT_EQ(loaded("plain.bin", 4), "1234");
  EXPECT_EQ(loaded("packed.bin", 4), "5678");
}

TEST_F(RomLoader, FolderOfTheSameNameIsNoPlainFile) {
  // The name exists on disk but is a directory, so a bare existence test would stop the search
  // here instead of moving on to the archive.
  std::filesystem::create_directory("dir.bin");
  zipInto("game.zip", {member("dir.bin", "zipped")});
  EXPECT_EQ(loaded("dir.bin", 6), "zipped");
}

// A FIFO would block the load if it were opened, a device would be read.
TEST_F(RomLoader, FifoOfTheSameNameIsNoPlainFile) {
  std::string fifo = nonRegularFile(".", ".bin");
  ASSERT_FALSE(fifo.empty());
  // Drops the leading "./" that comes from passing "." as the folder, so that the archive member
  // and the requested name are the same plain name.
  std::string name = fifo.substr(2);
  zipInto("game.zip", {member(name, "zipped")});
  EXPECT_EQ(loaded(name.c_str(), 6), "zipped");
}

// Only the bytes of the load line are inflated: damage further on in the
// member does not matter, and a member claiming gigabytes costs nothing more.
TEST_F(RomLoader, ArchiveMemberIsInflatedOnlyAsFarAsTheLoadNeeds) {
  std::string data(100000, '\0');
  // The i / 91 term shifts the pattern slowly, so the data does not simply repeat every 256 bytes
  // and a wrong stretch of output would not compare equal.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + i / 91);
  ZipEntryLayout spoiled = member("big.bin", data);
  std::string deflated = rawDeflate(data);
  // The first half of the deflate stream stays intact and the rest becomes 0xFF bytes. Loading
  // 4096 of the 100000 bytes must finish inside the good half; a loader that inflated the whole
  // member would run into the damage.
  spoiled.payload = deflated.substr(0, deflated.size() / 2) + std::string(deflated.size() / 2, '\xFF');
  spoiled.usePayload = true;
  zipInto("game.zip", {spoiled});
  EXPECT_EQ(loaded("big.bin", 4096), data.substr(0, 4096));
}

// Without Romdir the archives are looked for in the current directory, and
// the message says which one that is.
TEST_F(RomLoader, WithoutRomdirTheMessageNamesTheFolderSearched) {
  zipInto("parent.zip", {member("p.bin", "p")});
  set.parent = "parent";
  testing::internal::CaptureStdout();
  uint8_t* bytes = nullptr;
  // Failure converts to true when something went wrong, so EXPECT_FALSE means the load succeeded.
  // The absent game.zip is reported on standard output, yet the search goes on and finds p.bin in
  // parent.zip.
  EXPECT_FALSE(loadRomFile(set, "p.bin", 1, &bytes));
  std::string output = testing::internal::GetCapturedStdout();
  std::free(bytes);
  EXPECT_EQ(output, "Could not open zipfile " + std::filesystem::current_path().string() + "/game.zip\n");
}

TEST_F(RomLoader, ParentArchiveIsSearchedAfterTheGamesOwn) {
  zipInto("game.zip", {member("own.bin", "own!")});
  // The parent holds its own own.bin with other bytes of the same length, so searching the
  // archives in the wrong order would show up as "nope".
  zipInto("parent.zip", {member("own.bin", "nope"), member("shared.bin", "from parent")});
  set.parent = "parent";
  EXPECT_EQ(loaded("own.bin", 4), "own!");
  // The member is stored as "shared.bin", so this also proves that names in archives match without
  // regard to case.
  EXPECT_EQ(loaded("SHARED.BIN", 11), "from parent");
}

TEST_F(RomLoader, PairInterleavesAndCopyKeepsByteOrder) {
  writeFile("even.bin", "\x01\x02\x03");
  writeFile("odd.bin", "\xA1\xA2\xA3");
  // The size given to loadRomPair counts the bytes of one file, so the target needs twice that:
  // two files of 3 bytes fill 6.
  uint8_t pair[6] = {};
  testing::internal::CaptureStdout();
  EXPECT_FALSE(loadRomPair(set, "even.bin", "odd.bin", 3, pair));
  uint8_t copy[2] = {};
  writeFile("copy.bin", "\x12\x34");
  EXPECT_FALSE(loadRomCopy(set, "copy.bin", 2, copy));
  testing::internal::GetCapturedStdout();
  // Host layout: file1 holds the 68000's even bytes, which live at odd host offsets.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(pair), 6), "\xA1\x01\xA2\x02\xA3\x03");
  // The file holds 12 34, and copy[0] | copy[1] << 8 gives 0x12 | 0x3400 = 0x3412 only if the
  // bytes were not swapped.
  EXPECT_EQ(copy[0] | copy[1] << 8, 0x3412);
}

// A ROM file that is missing or too short fails the load with the line
// standard output gets and the message box that names the file; the check
// finds the same without keeping any bytes, and its message also names the
// set and where the file was looked for.
struct MissingCase {
  // Becomes part of the test's name, so it has to be unique in the list and hold only letters,
  // digits and underscores, as gtest demands.
  const char* label;
  const char* name;
  FailureCause cause;
  const char* caption;
  // Compared with the failure's console field, not with the captured output. The same line is
  // expected from the load and from the check.
  const char* console;
  const char* checkText;  // before "\nSearched in the folder '<cwd>/': "
};

// gtest finds this overload through the namespace of MissingCase and prints the label in failure
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.label; }

// Joins the scratch folder and set of RomLoader with a parameter, so the same body runs once for
// each MissingCase.
class UnusableRom : public RomLoader, public testing::WithParamInterface<MissingCase> {};

TEST_P(UnusableRom, FailsWithItsLineAndBox) {
  const MissingCase& c = GetParam();
  writeFile("short.bin", "abc");
  zipInto("game.zip", {member("other.bin", "x"), member("packed.bin", "abc"), member("empty.bin", "")});
  // Taken before both passes and compared after them, so a buffer that a failing load or check
  // allocated and kept would raise the count.
  uint32_t blocks = trackedCount();
  for (bool check : {false, true}) {
    SCOPED_TRACE(check ? "check" : "load");
    testing::internal::CaptureStdout();
    // Starts as a non-null pointer on purpose: the later comparison with nullptr then proves that
    // the failing load cleared it. The address is just a handy valid one and is not read through.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&blocks);
    Failure f = check ? checkRomFile(set, c.name, 4) : loadRomFile(set, c.name, 4, &bytes);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.cause, c.cause);
    // The list names the plain file first and then the archive, in the order of the search. No
    // parent is set here, so game.zip is the only archive in it.
    const std::string searched = "\nSearched in the folder '" + std::filesystem::current_path().string() +
                                 "/': " + c.name + ", game.zip";
    EXPECT_EQ(f.text, check ? c.checkText + searched : std::string(c.name));
    EXPECT_EQ(f.caption, c.caption);
    EXPECT_EQ(f.console, c.console);
    if (!check) {
      EXPECT_EQ(bytes, nullptr);
    }
  }
  EXPECT_EQ(trackedCount(), blocks);
}

// All cases ask for 4 bytes. "abc" has 3, so it is short both as a plain file and as a member,
// while "gone.bin" exists in neither place.
INSTANTIATE_TEST_SUITE_P(Files, UnusableRom,
                         testing::Values(MissingCase{"missing", "gone.bin", FailureCause::RomMissing,
                                                     "Not found", "\ngone.bin [Not found]\n",
                                                     "The set 'game' needs the ROM file 'gone.bin', which "
                                                     "was not found."},
                                         MissingCase{"short_plain_file", "short.bin", FailureCause::RomShort,
                                                     "Bad size", "\nshort.bin [Bad size]\n",
                                                     "The set 'game' needs the ROM file 'short.bin' of 4 "
                                                     "bytes, but the one found is shorter."},
                                         MissingCase{"short_member", "packed.bin", FailureCause::RomShort,
                                                     "Bad size", "\npacked.bin [Bad size]\n",
                                                     "The set 'game' needs the ROM file 'packed.bin' of 4 "
                                                     "bytes, but the one found is shorter."},
                                         // An empty member is a file of the wrong size, not a missing one.
                                         MissingCase{"empty_member", "empty.bin", FailureCause::RomShort,
                                                     "Bad size", "\nempty.bin [Bad size]\n",
                                                     "The set 'game' needs the ROM file 'empty.bin' of 4 "
                                                     "bytes, but the one found is shorter."}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RomLoader, CheckTakesWhatTheLoadTakesAndLeavesTheTitle) {
  writeFile("plain.bin", "1234");
  zipInto("game.zip", {member("packed.bin", "5678")});
  zipInto("parent.zip", {member("inherited.bin", "9abc")});
  set.parent = "parent";
  // A successful load replaces the window title, so a known title set beforehand shows whether the
  // check left it alone.
  platformSetWindowTitle("Running");
  testing::internal::CaptureStdout();
  for (const char* name : {"plain.bin", "packed.bin", "inherited.bin"}) {
    EXPECT_FALSE(checkRomFile(set, name, 4)) << name;
    // The same 4-byte files asked for with 5 bytes must be refused as short, which shows that the
    // check compares sizes and does not merely find the name.
    EXPECT_EQ(checkRomFile(set, name, 5).cause, FailureCause::RomShort) << name;
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(headlessCurrentTitle(), "Running");
}

// Where a file stands in its set is found without reading it: a plain file
// by its size, a member by its archive's directory, so a member whose data
// would not even inflate still counts as there. The lookup's order holds:
// the plain file first, an empty member gives way to the parent's copy.
TEST_F(RomLoader, PresenceIsFoundWithoutReadingAFile) {
  writeFile("plain.bin", "1234");
  writeFile("tiny.bin", "12");
  ZipEntryLayout broken = member("broken.bin", "5678");
  // Replaces the compressed data by bytes that are no valid deflate stream, while data still
  // stands for four bytes. Any attempt to inflate the member would fail.
  broken.payload = "\xFF\xFF\xFF\xFF";
  broken.usePayload = true;
  zipInto("game.zip", {member("packed.bin", "5678"), broken, member("empty.bin", ""), member("cut.bin", "56"),
                       member("tiny.bin", "5678")});
  zipInto("parent.zip", {member("inherited.bin", "9abc"), member("empty.bin", "9abc")});
  set.parent = "parent";
  const struct {
    const char* name;
    RomPresence presence;
  } cases[] = {
      {"plain.bin", RomPresence::Found},  {"packed.bin", RomPresence::Found},
      {"broken.bin", RomPresence::Found}, {"inherited.bin", RomPresence::Found},
      {"empty.bin", RomPresence::Found},  {"cut.bin", RomPresence::Short},
      {"tiny.bin", RomPresence::Short},  // the plain file wins over the member
      {"gone.bin", RomPresence::Missing},
  };
  testing::internal::CaptureStdout();
  for (const auto& c : cases) EXPECT_EQ(romPresence(set, c.name, 4), c.presence) << c.name;
  // The presence lookup must stay silent, unlike the load, which prints its progress and its
  // complaints about archives.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  set.parent.clear();
  // With no parent to fall back on, the empty member in game.zip decides the answer: the file is
  // there but holds 0 of the 4 bytes, so it is Short and not Missing.
  EXPECT_EQ(romPresence(set, "empty.bin", 4), RomPresence::Short);
  EXPECT_EQ(romPresence(set, "inherited.bin", 4), RomPresence::Missing);
  // There is no nosuchset.zip, so an archive that cannot be opened counts as one without the file
  // and the answer is Missing.
  set.name = "nosuchset";
  EXPECT_EQ(romPresence(set, "packed.bin", 4), RomPresence::Missing);
}

// A pair whose second file fails gives back the first file's bytes.
TEST_F(RomLoader, PairWithAMissingHalfFails) {
  writeFile("even.bin", "\x01\x02");
  // Room for two files of 2 bytes each. The failure must name odd.bin, the half that is absent,
  // and not the first file, which loaded.
  uint8_t pair[4] = {};
  testing::internal::CaptureStdout();
  Failure f = loadRomPair(set, "even.bin", "odd.bin", 2, pair);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.cause, FailureCause::RomMissing);
  EXPECT_EQ(f.text, "odd.bin");
}

TEST_F(RomLoader, WithoutParentTheParentOfThePreviousGameIsNotSearched) {
  zipInto("oldparent.zip", {member("shared.bin", "xxxx")});
  // Both loads stand in one test because the point is what the first leaves behind: after the
  // parent is cleared, nothing remembered from oldparent.zip may answer the second.
  set.parent = "oldparent";
  EXPECT_EQ(loaded("shared.bin", 4), "xxxx");
  set.parent.clear();
  EXPECT_EQ(loaded("shared.bin", 4), "Not found: shared.bin");
}

TEST(SetNames, OnlyPlainComponentsPass) {
  // Dots are refused only when they make up the whole name as "." or "..", so "..x" and "x.." are
  // ordinary names.
  for (const char* good : {"sf2", "ssf2t.u", "a", "..x", "x..", "sp ace"}) {
    EXPECT_TRUE(isPlainSetName(good)) << good;
    EXPECT_TRUE(isPlainFileName(good)) << good;
  }
  for (const char* bad :
       {"", ".", "..", "a/b", "../x", "a\\b", "/abs", "tab\there", "new\nline", "del\x7f"}) {
    EXPECT_FALSE(isPlainSetName(bad)) << bad;
    EXPECT_FALSE(isPlainFileName(bad)) << bad;
  }
  // The explicit length is needed: built from the literal alone, the string would end at the NUL
  // and be "a", which is a valid name.
  EXPECT_FALSE(isPlainSetName(std::string("a\0b", 3)));
  // On Windows "C:x" is on another drive and "x:y" a stream of the file x.
#ifdef _WIN32
  EXPECT_FALSE(isPlainFileName("C:bdemo.g1"));
  EXPECT_FALSE(isPlainFileName("bdemo.g1:hidden"));
#else
  EXPECT_TRUE(isPlainFileName("C:bdemo.g1"));
#endif
  // "%s.EPM.tmp" must still be a file name of at most 255 characters.
  EXPECT_TRUE(isPlainSetName(std::string(247, 'n')));
  // The suffix ".EPM.tmp" takes 8 characters, so 247 + 8 = 255 still fits and 248 + 8 = 256 does
  // not. A plain file name gets no suffix and may use all 255.
  EXPECT_FALSE(isPlainSetName(std::string(248, 'n')));
  EXPECT_TRUE(isPlainFileName(std::string(255, 'n')));
  EXPECT_FALSE(isPlainFileName(std::string(256, 'n')));
}

// ---- Reading [graphics] and [program] ------------------------------------

struct SectionCase {
  const char* label;
  std::string text;
  // When true, both sections must be read without a failure and boxText is not looked at.
  bool accepted;
  std::string boxText;  // part of the refusal's text
};

// Keeps gtest from dumping the struct's raw bytes in failure messages.
void PrintTo(const SectionCase& c, std::ostream* out) { *out << c.label; }

class DriverSections : public testing::TestWithParam<SectionCase> {};

TEST_P(DriverSections, AreAcceptedOrRefused) {
  headlessClearRecords();
  DriverFile file;
  file.openText(GetParam().text);
  GraphicsPlan graphics;
  ProgramPlan program;
  Failure f = readGraphicsSection(file, graphics);
  // The program section is read only if the graphics section passed, so a case aimed at [program]
  // needs a graphics part that is accepted.
  if (!f) f = readProgramSection(file, program);
  if (GetParam().accepted) {
    EXPECT_FALSE(f) << f.text;
  } else {
    EXPECT_EQ(f.cause, FailureCause::DriverRefused);
    EXPECT_EQ(f.caption, "Erreur");
    EXPECT_NE(f.text.find(GetParam().boxText), std::string::npos) << f.text;
  }
  // The readers hand a refusal back as a Failure and must not open a message box themselves,
  // whatever the outcome.
  EXPECT_TRUE(headlessMessageBoxes().empty());
}

// Wraps the loads and decodes under test in an otherwise valid text. Numbers are hexadecimal, so
// the default image is 4 MB, and the program load ends exactly at ROMSIZE: 80000 + 80000 = 100000.
std::string graphics(const std::string& loads, const std::string& decodes,
                     const std::string& size = "400000") {
  return "[graphics] image " + size + " " + loads + " " + decodes +
         " ROMSIZE 100000 [program] LOADROM16SWAP p.bin 80000 80000 [end]";
}

// A graphics part with an image of size 0 and decode lines whose values are all zero, so nothing
// can reach past the image. The first decode line takes three values and the other three take
// four. The trailing space lets ROMSIZE follow directly.
const std::string NO_GRAPHICS = "[graphics] g 0 D 0 0 0 S 0 0 0 0 DECODESCROLL2X 0 0 0 0 X 0 0 0 0 ";

// The negative_decode_value case cuts off the first 19 characters, "DECODECHARS 10 0 8 ", and puts
// its own line there, so a change to that opening must be matched in the substr call.
const std::string DECODES =
    "DECODECHARS 10 0 8 DECODESPRITES 10 0 8 200 DECODESCROLL2 10 0 8 200 DECODESCROLL3 10 0 8 1000";

// Limits are probed from both sides. A pair of 200000 bytes each fills the 400000 image at offset
// 0 and overshoots at 2. A single load of 10 at 3ffff1 ends at 400001, one byte too far. Offset
// fffffff8 plus 10 would come out as 8 in 32 bits and size 100000010 as 10, so both would look
// harmless after wrapping. PLANAR 2001 is 8193, one above 8192. Image size 4000000 is exactly 64
// MB, and ROMSIZE 1000000 exactly 16 MB.
INSTANTIATE_TEST_SUITE_P(
    Lines, DriverSections,
    testing::Values(
        SectionCase{"plain", graphics("LOADROMEVENODD a b 200000 0", DECODES), true, ""},
        SectionCase{"pair_past_image", graphics("LOADROMEVENODD a b 200000 2", DECODES), false,
                    "LOADROMEVENODD a b 200000 2"},
        SectionCase{"single_past_image", graphics("LOADROM x 10 3ffff1", DECODES), false,
                    "LOADROM x 10 3ffff1"},
        SectionCase{"offset_wraps", graphics("LOADROM x 10 fffffff8", DECODES), false,
                    "LOADROM x 10 fffffff8"},
        SectionCase{"program_past_rom", NO_GRAPHICS + "ROMSIZE 1000 [program] LOADROMEVENODD e o 800 1 [x]",
                    false, "LOADROMEVENODD e o 800 1"},
        SectionCase{"program_at_end", NO_GRAPHICS + "ROMSIZE 1000 [program] LOADROM16SWAP p 1000 0 [x]", true,
                    ""},
        SectionCase{"chars_past_image",
                    graphics("", "DECODECHARS 1 3ffff0 1 X 0 0 0 0 DECODESCROLL2X 0 0 0 0 X 0 0 0 0"), false,
                    "DECODECHARS 1 3ffff0 1"},
        SectionCase{"chars_fill_image",
                    graphics("", "DECODECHARS 1 3fffe0 10 X 0 0 0 0 DECODESCROLL2X 0 0 0 0 X 0 0 0 0"), true,
                    ""},
        SectionCase{"sprite_half_past_image",
                    graphics("", "D 0 0 0 DECODESPRITES 2 0 8 3fffc0 X 0 0 0 0 X 0 0 0 0"), false,
                    "DECODESPRITES 2 0 8 3fffc0"},
        SectionCase{"too_many_tiles", graphics("", "D 0 0 0 S 0 0 0 0 DECODESCROLL2X 10000 0 0 0 X 0 0 0 0"),
                    false, "DECODESCROLL2X 10000"},
        SectionCase{"planar_count_above_8192",
                    graphics("", "D 0 0 0 S 0 0 0 0 PLANAR 2001 0 0 0 0 0 0 X 0 0 0 0", "400000"), false,
                    "PLANAR 2001"},
        SectionCase{"planar_past_image",
                    graphics("", "D 0 0 0 S 0 0 0 0 PLANAR 64 0 0 0 0 1e0001 0 X 0 0 0 0"), false,
                    "PLANAR 64 0 0 0 0 1e0001 0"},
        SectionCase{"planar_fits", graphics("", "D 0 0 0 S 0 0 0 0 PLANAR 64 0 0 0 0 1e0000 0 X 0 0 0 0"),
                    true, ""},
        SectionCase{"scroll3_past_image",
                    graphics("", "D 0 0 0 S 0 0 0 0 DECODESCROLL2X 0 0 0 0 DECODESCROLL3 2 3fff01 0 0"),
                    false, "DECODESCROLL3 2 3fff01"},
        SectionCase{"program_ends_at_end_of_file",
                    NO_GRAPHICS + "ROMSIZE 1000 [program] LOADROM16SWAP p 10 0 junk", true, ""},
        SectionCase{"loads_end_at_end_of_file", "[graphics] image 220000 LOADROM a 10 0 LOADROM b 10 10",
                    true, ""},
        // Sizes, offsets and counts are checked before they are used: no wrap.
        SectionCase{"negative_image", graphics("", DECODES, "-10000"), false,
                    "holds a negative number:\n"
                    "[graphics] image -10000"},
        SectionCase{"image_beyond_limit", graphics("", DECODES, "FFFFFFFF"), false,
                    "larger than 64 MB:\n[graphics] image FFFFFFFF"},
        SectionCase{"image_at_limit", graphics("", DECODES, "4000000"), true, ""},
        SectionCase{"image_above_32_bits", graphics("", DECODES, "100000000"), false,
                    "holds a number above FFFFFFFF:\n[graphics] image 100000000"},
        SectionCase{"negative_offset", graphics("LOADROM x 10 -8", DECODES), false,
                    "This [graphics] line holds a negative number:\nLOADROM x 10 -8"},
        SectionCase{"size_wraps_to_small", graphics("LOADROM x 100000010 0", DECODES), false,
                    "above FFFFFFFF:\nLOADROM x 100000010 0"},
        SectionCase{"negative_decode_value", graphics("", "DECODECHARS 10 -1 8 " + DECODES.substr(19)), false,
                    "This decode line holds a negative number:\nDECODECHARS 10 -1 8"},
        SectionCase{"negative_romsize", NO_GRAPHICS + "ROMSIZE -1 [program] [x]", false,
                    "This ROMSIZE line holds a negative number:\nROMSIZE -1"},
        SectionCase{"romsize_beyond_the_68000", NO_GRAPHICS + "ROMSIZE 1000001 [program] [x]", false,
                    "larger than 16 MB"},
        SectionCase{"romsize_whole_address_space", NO_GRAPHICS + "ROMSIZE 1000000 [program] [x]", true, ""},
        // A ROM file name is one plain file name, found under Romdir or in the archives only.
        SectionCase{"rom_name_leaves_romdir", graphics("LOADROM ../../../../etc/hostname 1 0", DECODES),
                    false,
                    "This [graphics] line names a ROM file that is not a plain file name:\n"
                    "LOADROM ../../../../etc/hostname 1 0"},
        SectionCase{"absolute_rom_name",
                    NO_GRAPHICS + "ROMSIZE 1000 [program] LOADROM16SWAP /etc/passwd 10 0 [x]", false,
                    "[program] line names a ROM file that is not a plain file name:"},
        SectionCase{"pair_second_name_folder",
                    NO_GRAPHICS + "ROMSIZE 1000 [program] LOADROMEVENODD e.bin sub/o.bin 10 0 [x]", false,
                    "LOADROMEVENODD e.bin sub/o.bin 10 0"}),
    [](const auto& info) { return std::string(info.param.label); });

// Millions of stray tokens in [program] cost one step, not one each; their
// progress marks still come one per token.
TEST(DriverSections, StrayProgramTokensAreCountedNotKept) {
  std::string text = NO_GRAPHICS + "ROMSIZE 1000 [program] LOADROM16SWAP p 10 0";
  // The run stands between two loads, so the expected steps are load, skipped run, load, skipped
  // run. The closing "y" is a run of one token, and "[x]" ends the section without being counted.
  for (int i = 0; i < 100000; ++i) text += " x";
  text += " LOADROM16SWAP q 10 10 y [x]";
  DriverFile file;
  file.openText(text);
  GraphicsPlan g;
  ProgramPlan p;
  // ASSERT is used because the checks below index into steps, which would be out of range if
  // reading had failed or given fewer entries.
  ASSERT_FALSE(readGraphicsSection(file, g));
  ASSERT_FALSE(readProgramSection(file, p));
  ASSERT_EQ(p.steps.size(), 4u);
  EXPECT_TRUE(p.steps[1].skipped);
  EXPECT_EQ(p.steps[1].skippedTokens, 100000u);
  EXPECT_EQ(p.steps[3].skippedTokens, 1u);
}

TEST(DriverSections, PlanKeepsTheLinesAndDecoderChoices) {
  DriverFile file;
  // Several keywords are shortened, such as ROM, Dchars, SPRITES and SCROLL3, and are still taken
  // as load and decode lines. The pair fills 2 * 1000 = 2000 bytes, and the single load follows it
  // at 2000.
  file.openText(
      "[graphics] g 800000 USEALTERNATEPIXELFORMAT LOADROMEVENODD a.u b.u 1000 0 ROM c.u 2000 2000 "
      "Dchars 100 0 8 SPRITES 200 0 8 200000 DECODESCROLL2X 300 0 8 200000 SCROLL3 40 0 8 200000 "
      "ROMSIZE 4000 [program] junk LOADROMEVENODD e o 1000 0 LOADROM16SWAP p 2000 2000 [next]");
  GraphicsPlan g;
  ProgramPlan p;
  ASSERT_FALSE(readGraphicsSection(file, g));
  ASSERT_FALSE(readProgramSection(file, p));
  EXPECT_EQ(g.imageSize, 0x800000u);
  EXPECT_TRUE(g.alternatePixelFormat);
  ASSERT_EQ(g.loads.size(), 2u);
  EXPECT_TRUE(g.loads[0].pair);
  EXPECT_EQ(g.loads[1].file1, "c.u");
  EXPECT_EQ(g.loads[1].offset, 0x2000u);
  EXPECT_EQ(g.scroll1.values[0], 0x100u);
  // Written as SPRITES rather than DECODESPRITES, the line leaves this flag off; the same goes for
  // SCROLL3 and scroll3HalfFirst below.
  EXPECT_FALSE(g.spritesHalfFirst);
  EXPECT_EQ(g.scroll2Decoder, Scroll2Decoder::Tiles16);
  EXPECT_FALSE(g.scroll3HalfFirst);
  EXPECT_EQ(g.scroll3.values[3], 0x200000u);
  // ROMSIZE stands before [program] in the text, yet its value ends up in the program plan. The
  // last load reaches it exactly: 2000 + 2000 = 4000.
  EXPECT_EQ(p.romSize, 0x4000u);
  ASSERT_EQ(p.steps.size(), 3u);
  // The stray "junk" before the first load keeps its place as a step of its own, so the two loads
  // follow at 1 and 2.
  EXPECT_TRUE(p.steps[0].skipped);
  EXPECT_TRUE(p.steps[1].load.pair);
  EXPECT_FALSE(p.steps[2].load.pair);
}

}  // namespace
