/*
 * Builds small zip archives in memory, sound ones and damaged ones, asks the reader for a member
 * by name and compares the bytes, the size, the found flag and the printed text. An archive is
 * described by a ZipArchiveLayout with its entries, which buildZip turns into bytes; fields of the
 * layout override single header values to produce one chosen defect. The lookUp helper runs the
 * reader on those bytes and captures its console output, and since the reader explains its
 * refusals only there, the messages are compared word for word. Two parameterised suites hold the
 * tables of names that match and of archives that fail. The tests at the end read real files by
 * path instead, among them an archive made by the zip tool.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "machine/zip_reader.h"
#include "tests/machine/zip_builder.h"
#include "tests/test_support.h"

namespace {

// What one call of the reader gave, copied so that nothing has to be freed by the tests. A size of
// 0 alone does not tell an empty member from a missing one; found does.
struct Lookup {
  std::string bytes;  // empty when the member was not returned
  uint32_t size;
  std::string output;
  bool found;
};

// Runs the reader with stdout captured. GoogleTest allows one capture of stdout at a time, so a
// test must not call this inside a capture of its own.
Lookup lookUp(const std::string& archive, const char* name, uint32_t wanted = WHOLE_MEMBER) {
  testing::internal::CaptureStdout();
  ZipMember m =
      readZipMemberFromBytes(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), name, wanted);
  // A braced list is evaluated from left to right, and the string copies the bytes, so they can be
  // freed below.
  Lookup result{m.bytes ? std::string(reinterpret_cast<char*>(m.bytes), m.size) : std::string(), m.size,
                testing::internal::GetCapturedStdout(), m.found};
  // The reader hands its buffer over to the caller, who releases it with free; a null pointer is
  // fine there.
  std::free(m.bytes);
  return result;
}

// Method 0 stores the data as it is and 8 deflates it; other numbers serve to provoke a refusal.
// Fields not set here keep the defaults of the layout.
ZipEntryLayout entry(const std::string& name, const std::string& data, uint16_t method = 0) {
  ZipEntryLayout e;
  e.name = name;
  e.data = data;
  e.method = method;
  return e;
}

// Test data in which a misplaced block shows. The term i * 7 alone would repeat every 256 bytes;
// adding i / 256 shifts each following block by one, so byte 0 is 0, byte 1 is 7 and byte 256 is
// 1792 + 1, cut to 1.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + i / 256) & 0xFF);
  return s;
}

// The name written in the archive and the name asked for are kept apart, because the match need
// not be exact.
struct FoundCase {
  const char* label;
  std::string stored;
  const char* requested;
  uint16_t method;
};

// GoogleTest finds this by the type of the parameter and prints the label; without it the test
// listing would show the raw bytes of the struct.
void PrintTo(const FoundCase& c, std::ostream* out) { *out << c.label; }

class ZipMemberFound : public testing::TestWithParam<FoundCase> {};

TEST_P(ZipMemberFound, ReturnsTheMemberBytes) {
  const FoundCase& c = GetParam();
  std::string data = pattern(5000);
  ZipArchiveLayout layout;
  // The wanted member stands second, so the reader has to step over an entry and use a local
  // header offset other than 0.
  layout.entries = {entry("other.bin", "xx"), entry(c.stored, data, c.method)};
  Lookup got = lookUp(buildZip(layout), c.requested);
  EXPECT_EQ(got.size, data.size());
  EXPECT_EQ(got.bytes, data);
  EXPECT_EQ(got.output, "");
}

// A request matches without regard to case, either as the whole stored name or as the part after a
// slash. The labels become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Names, ZipMemberFound,
                         testing::Values(FoundCase{"stored", "rom.bin", "rom.bin", 0},
                                         FoundCase{"deflated", "rom.bin", "rom.bin", 8},
                                         FoundCase{"upper_case_member", "ROM.BIN", "rom.bin", 8},
                                         FoundCase{"upper_case_request", "rom.bin", "Rom.Bin", 0},
                                         FoundCase{"member_in_folder", "set/sub/rom.bin", "rom.bin", 8},
                                         FoundCase{"doubled_slashes", "set//rom.bin", "ROM.bin", 0},
                                         FoundCase{"request_with_folder", "set/rom.bin", "set/rom.bin", 0},
                                         // The whole name takes part, however long.
                                         FoundCase{"long_folder_name", std::string(300, 'd') + "/rom.bin",
                                                   "rom.bin", 8}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ZipReader, NamesThatDoNotMatch) {
  ZipArchiveLayout layout;
  // Near misses: a folder entry that ends in a slash, a name with a letter in front of the
  // request, a name that goes on after it, and slashes alone against the empty request. A match
  // may begin only at the start of the name or right after a slash, which is why om.bin does not
  // find xrom.bin.
  layout.entries = {entry("rom.bin/", ""), entry("xrom.bin", "a"), entry("set/rom.bin2", "b"),
                    entry("//", "")};
  std::string archive = buildZip(layout);
  for (const char* name : {"rom.bin", "om.bin", "set", ""}) {
    Lookup got = lookUp(archive, name);
    EXPECT_EQ(got.size, 0u) << name;
    // A name that is not found is no error and prints nothing.
    EXPECT_EQ(got.output, "") << name;
  }
}

TEST(ZipReader, UnsupportedMethodIsRejectedAndTheWalkGoesOn) {
  ZipArchiveLayout layout;
  // Both entries match the request. The first one is reported and passed over, and the second one,
  // in a folder, supplies the bytes.
  layout.entries = {entry("rom.bin", "bzip", 12), entry("dir/rom.bin", "plain")};
  Lookup got = lookUp(buildZip(layout), "rom.bin");
  EXPECT_EQ(got.bytes, "plain");
  EXPECT_EQ(got.output,
            "Error in zipfile: compression method for file rom.bin unsupported.\n"
            "Method: $000c  must be $0000 (Stored) or $0008 (Deflated)\n");
}

TEST(ZipReader, VersionAndOsChecks) {
  ZipEntryLayout accepted = entry("a.bin", "ok");
  // 0x14 is the highest version accepted, and 0x15 below is the first one refused.
  accepted.versionNeeded = 0x14;
  ZipEntryLayout tooNew = entry("b.bin", "new");
  tooNew.versionNeeded = 0x15;
  ZipEntryLayout unix = entry("c.bin", "os");
  unix.versionOs = 3;
  ZipEntryLayout otherDisk = entry("d.bin", "disk");
  otherDisk.diskStart = 1;
  ZipArchiveLayout layout;
  layout.entries = {accepted, tooNew, unix, otherDisk};
  std::string archive = buildZip(layout);
  // Only the entry asked for is judged, so a.bin loads although the other three in the archive
  // would be refused.
  EXPECT_EQ(lookUp(archive, "a.bin").bytes, "ok");
  // The message repeats the name as the caller wrote it, here in capitals, and not as the archive
  // stores it.
  Lookup b = lookUp(archive, "B.BIN");
  EXPECT_EQ(b.size, 0u);
  EXPECT_EQ(b.output,
            "Error in zipfile: version for file B.BIN too new.\nVersion: $15 must be $14 or less\n");
  Lookup c = lookUp(archive, "c.bin");
  EXPECT_EQ(c.size, 0u);
  EXPECT_EQ(c.output, "Error in zipfile: OS for file c.bin not supported.\nOS: $03 must be $00\n");
  EXPECT_EQ(lookUp(archive, "d.bin").output, "Error in zipfile: zipfile cannot span disks\n");
}

TEST(ZipReader, EveryFailedCheckOfOneEntryIsReported) {
  // One entry with three faults: the reader does not stop at the first but reports the method, the
  // version and the OS in this order.
  ZipEntryLayout bad = entry("a.bin", "x", 9);
  bad.versionNeeded = 0x2D;
  bad.versionOs = 0x0B;
  ZipArchiveLayout layout;
  layout.entries = {bad};
  EXPECT_EQ(lookUp(buildZip(layout), "a.bin").output,
            "Error in zipfile: compression method for file a.bin unsupported.\n"
            "Method: $0009  must be $0000 (Stored) or $0008 (Deflated)\n"
            "Error in zipfile: version for file a.bin too new.\nVersion: $2d must be $14 or less\n"
            "Error in zipfile: OS for file a.bin not supported.\nOS: $0b must be $00\n");
}

TEST(ZipReader, SpannedArchivesAreRejected) {
  struct Case {
    uint16_t thisDisk, directoryDisk;
    int onDisk, total;
  };
  // The first case differs in the disk numbers. The second has both at 0 and is refused for its
  // counts alone, 1 entry on this disk against 2 in total.
  for (Case c : {Case{1, 0, -1, -1}, Case{0, 0, 1, 2}}) {
    ZipArchiveLayout layout;
    layout.entries = {entry("a.bin", "x")};
    layout.thisDisk = c.thisDisk;
    layout.directoryDisk = c.directoryDisk;
    layout.entriesOnDisk = c.onDisk;
    layout.totalEntries = c.total;
    Lookup got = lookUp(buildZip(layout), "a.bin");
    EXPECT_EQ(got.size, 0u);
    EXPECT_EQ(got.output, "Unsupported zipfile: zipfile cannot span disks\n");
  }
}

TEST(ZipReader, EndRecordBehindAComment) {
  ZipArchiveLayout layout;
  layout.entries = {entry("a.bin", "payload", 8)};
  // The end record takes 22 bytes in front of its comment. With 4000 bytes of comment it starts
  // 4022 bytes before the end, inside the 4096 bytes searched; with 4090 it starts 4112 bytes
  // before the end and is not found.
  layout.comment = std::string(4000, 'c');
  EXPECT_EQ(lookUp(buildZip(layout), "a.bin").bytes, "payload");
  layout.comment = std::string(4090, 'c');  // the record no longer fits the last 4096 bytes
  Lookup hidden = lookUp(buildZip(layout), "a.bin");
  EXPECT_EQ(hidden.size, 0u);
  EXPECT_EQ(hidden.output,
            "Error in zipfile: couldn't find 'end of central dir' signature\nCorrupted zip file\n");
}

TEST(ZipReader, WrongCrcIsAcceptedAndEmptyMemberIsSizeZero) {
  // The reader does not compare the checksum, so a member with a wrong one still gives its bytes.
  // A check added there would make such archives fail to load.
  ZipEntryLayout wrong = entry("a.bin", "checked by nobody", 8);
  wrong.wrongCrc = true;
  ZipArchiveLayout layout;
  // Both methods are tried, because an empty member has no data at all when stored but still a
  // short stream when deflated.
  layout.entries = {wrong, entry("empty.bin", ""), entry("empty8.bin", "", 8)};
  std::string archive = buildZip(layout);
  EXPECT_EQ(lookUp(archive, "a.bin").bytes, "checked by nobody");
  for (const char* name : {"empty.bin", "empty8.bin"}) {
    Lookup empty = lookUp(archive, name);
    EXPECT_EQ(empty.size, 0u);
    EXPECT_TRUE(empty.found) << name;  // the caller can tell an empty member from a missing one
    EXPECT_EQ(empty.output, "");
  }
  EXPECT_FALSE(lookUp(archive, "nothere.bin").found);
}

TEST(ZipReader, LongCentralDirectoryIsReadWhole) {
  ZipArchiveLayout layout;
  // Each directory entry takes 46 bytes and its name, so 300 of them come to nearly 20,000 bytes.
  // That is far more than the 4096 searched for the end record, and the wanted member comes last.
  for (int i = 0; i < 300; ++i)
    layout.entries.push_back(entry("folder/member" + std::to_string(i) + ".bin", "x"));
  layout.entries.push_back(entry("last.bin", "the end", 8));
  EXPECT_EQ(lookUp(buildZip(layout), "last.bin").bytes, "the end");
}

// An archive with one defect and the exact text the reader must print for it.
struct BrokenCase {
  const char* label;
  std::string archive;
  std::string output;
};

// Keeps the bytes of the archive out of the test listing.
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.label; }

class BrokenArchive : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenArchive, FailsWithItsMessages) {
  // The request is fixed, so an archive in the table must name its member a.bin for its defect to
  // be reached.
  Lookup got = lookUp(GetParam().archive, "a.bin");
  EXPECT_EQ(got.size, 0u);
  EXPECT_EQ(got.bytes, "");
  EXPECT_EQ(got.output, GetParam().output);
}

std::string archiveWith(ZipEntryLayout e) {
  ZipArchiveLayout layout;
  layout.entries = {e};
  return buildZip(layout);
}

// Hands a complete, valid entry of 3000 bytes to change, which then spoils single fields. Since
// the data is already set, change can also derive a payload from it.
ZipEntryLayout tampered(uint16_t method, auto change) {
  ZipEntryLayout e = entry("a.bin", pattern(3000), method);
  change(e);
  return e;
}

std::string localOffsetPastEnd() {
  ZipArchiveLayout layout;
  layout.entries = {entry("a.bin", "x")};
  // The whole archive takes little more than a hundred bytes, so this offset lies far behind its
  // end.
  layout.localOffsetOverride = 100000;
  return buildZip(layout);
}

std::string directoryPastEnd() {
  std::string archive = archiveWith(entry("a.bin", "x"));
  // Without a comment the end record closes with the 4-byte directory offset and a 2-byte comment
  // length, so the offset begins 6 bytes before the end. Its two low bytes become 0x7F7F, or
  // 32639, far past the archive.
  archive[archive.size() - 6] = char(0x7F);  // directory offset's low byte grows
  archive[archive.size() - 5] = char(0x7F);
  return archive;
}

// A local header that starts 12 bytes before the end of the archive.
std::string localHeaderCut() {
  ZipArchiveLayout layout;
  layout.entries = {entry("a.bin", "x")};
  // The archive is built once just to learn its length. The offset has a fixed width, so the
  // second build is as long as the first, and only 12 of the 30 header bytes can be read.
  size_t length = buildZip(layout).size();
  layout.localOffsetOverride = int64_t(length) - 12;
  return buildZip(layout);
}

// More than 65,535 entries or 4 GB: the classic record holds all-ones markers.
std::string zip64Counts() {
  ZipArchiveLayout layout;
  layout.entries = {entry("a.bin", "x")};
  // The archive really holds one small entry, so nothing but the marker values can cause the
  // refusal.
  layout.entriesOnDisk = layout.totalEntries = 0xFFFF;
  return buildZip(layout);
}

std::string zip64Locator() {
  ZipArchiveLayout layout;
  layout.entries = {entry("a.bin", "x")};
  // The counts stay ordinary here: the presence of the locator is enough for the refusal.
  layout.zip64Locator = true;
  return buildZip(layout);
}

const std::string ZIP64 = "Unsupported zipfile: ZIP64 archive (more than 65,535 files or 4 GB)\n";
// Expected when the data is garbage, and also when the stream ends properly but yields less than
// the header promises, 3000 bytes against 3001.
const std::string INFLATE_ERROR = "Error inflating compressed file: -3";
// Expected when the input runs out before the stream ends, and when the stream yields more than
// the declared size has room for, 3000 bytes against 2000. Neither of the two messages ends in a
// newline.
const std::string INFLATE_SHORT = "Error inflating compressed file: -5";

// Most cases change a single value of a valid archive, so that one check alone can fail. The 51
// bytes in the directory message are the fixed 46 of an entry and the 5 letters of a.bin. The
// claim of 0xFFFFFFF0 bytes is refused by comparison with the compressed size, since deflate
// cannot expand its input without limit. That compressed size is computed by the test, as it
// depends on the compressor.
INSTANTIATE_TEST_SUITE_P(
    Rejections, BrokenArchive,
    testing::Values(
        BrokenCase{"empty_file", "",
                   "Error in zipfile: couldn't find 'end of central dir' signature\nCorrupted zip file\n"},
        BrokenCase{"shorter_than_end_record", std::string("PK\x05\x06", 4) + std::string(10, '\0'),
                   "Error in zipfile: couldn't find 'end of central dir' signature\nCorrupted zip file\n"},
        BrokenCase{"local_header_past_end", localOffsetPastEnd(),
                   "Error in zipfile: couldn't fseek to local file header\nCorrupted zip file\n"},
        BrokenCase{"directory_past_end", directoryPastEnd(),
                   "Error in zipfile: couldn't read 51 bytes from central directory\n"},
        BrokenCase{"stored_sizes_differ",
                   archiveWith(tampered(0, [](ZipEntryLayout& e) { e.localSize = 2999; })),
                   "Couldn't extract uncompressed file\n"},
        BrokenCase{
            "stored_data_cut",
            archiveWith(tampered(0, [](ZipEntryLayout& e) { e.localSize = e.localCompressedSize = 90000; })),
            "Error in zipfile: the local header of file a.bin gives 90000 bytes of data, more than the "
            "archive "
            "holds\n"},
        // Huge local sizes were once taken for a memory shortage.
        BrokenCase{
            "deflated_size_past_archive",
            archiveWith(tampered(8, [](ZipEntryLayout& e) { e.localCompressedSize = 0xFFFFFFFF; })),
            "Error in zipfile: the local header of file a.bin gives 4294967295 bytes of data, more than "
            "the archive holds\n"},
        BrokenCase{"local_header_cut", localHeaderCut(),
                   "Error in zipfile: couldn't read 30 bytes from local file header\nCorrupted zip file\n"},
        BrokenCase{"empty_archive", buildZip(ZipArchiveLayout{}),
                   "Error in zipfile: the archive holds no files\n"},
        BrokenCase{"zip64_counts", zip64Counts(), ZIP64}, BrokenCase{"zip64_locator", zip64Locator(), ZIP64},
        BrokenCase{"encrypted", archiveWith(tampered(8, [](ZipEntryLayout& e) { e.flags = 1; })),
                   "Error in zipfile: file a.bin is encrypted, which is not supported\n"},
        BrokenCase{"local_method_unsupported",
                   archiveWith(tampered(8, [](ZipEntryLayout& e) { e.localMethod = 12; })),
                   "Error in zipfile: compression method for file a.bin unsupported.\n"
                   "Method: $000c  must be $0000 (Stored) or $0008 (Deflated)\n"},
        BrokenCase{"deflate_produces_more",
                   archiveWith(tampered(8, [](ZipEntryLayout& e) { e.localSize = 2000; })), INFLATE_SHORT},
        BrokenCase{"deflate_produces_fewer",
                   archiveWith(tampered(8, [](ZipEntryLayout& e) { e.localSize = 3001; })), INFLATE_ERROR},
        BrokenCase{"deflate_ends_early",
                   archiveWith(tampered(8,
                                        [](ZipEntryLayout& e) {
                                          // The 40 bytes come from the real stream, so they decode
                                          // properly and only the rest is missing.
                                          e.payload = rawDeflate(e.data).substr(0, 40);
                                          e.usePayload = true;
                                        })),
                   INFLATE_SHORT},
        BrokenCase{"deflate_garbage",
                   archiveWith(tampered(8,
                                        [](ZipEntryLayout& e) {
                                          // With all bits set, the first block has type 3, which
                                          // deflate reserves, so decoding fails at the start.
                                          e.payload = std::string(64, '\xFF');
                                          e.usePayload = true;
                                        })),
                   INFLATE_ERROR},
        BrokenCase{"size_beyond_any_inflation",
                   archiveWith(tampered(8, [](ZipEntryLayout& e) { e.localSize = 0xFFFFFFF0; })),
                   "Error in zipfile: the local header of file a.bin gives 4294967280 bytes, more than " +
                       std::to_string(rawDeflate(pattern(3000)).size()) + " compressed bytes can hold\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// Written to a pipe (Info-ZIP, Python): zero sizes in the local header, the
// real ones in the central directory.
TEST(ZipReader, MembersWithADataDescriptorLoad) {
  std::string data = pattern(20000);
  // Both methods matter: a deflated stream marks its own end, but stored data does not, so its
  // length can come only from the central directory.
  for (uint16_t method : {0, 8}) {
    ZipEntryLayout e = entry("rom.bin", data, method);
    e.streamed = true;
    ZipArchiveLayout layout;
    // Neighbours on both sides make a wrong length or offset visible, as the bytes would then run
    // into another member.
    layout.entries = {entry("before.bin", "b"), e, entry("after.bin", "a", 8)};
    Lookup got = lookUp(buildZip(layout), "rom.bin");
    EXPECT_EQ(got.output, "") << method;
    EXPECT_EQ(got.bytes, data) << method;
  }
}

// Of a name longer than the first 254 characters, the part beyond them is
// no less a part of it.
TEST(ZipReader, LongNameDoesNotMatchByItsStart) {
  ZipArchiveLayout layout;
  // 248 letters and the 6 of /a.bin make exactly 254. A reader that cut the name there would see
  // it end in /a.bin and take this member for the one asked for.
  layout.entries = {entry(std::string(248, 'd') + "/a.bin" + ".bak-this-is-not-the-file", "wrong")};
  ASSERT_EQ(layout.entries[0].name.substr(0, 254), std::string(248, 'd') + "/a.bin");
  Lookup got = lookUp(buildZip(layout), "a.bin");
  EXPECT_FALSE(got.found);
  EXPECT_EQ(got.bytes, "");
}

// Only the bytes asked for are read or inflated: a member whose deflated
// data turns to garbage after its start still gives that start, and one
// claiming far more than is wanted costs only the wanted bytes.
TEST(ZipReader, OnlyTheWantedBytesAreProduced) {
  std::string data = pattern(200000);
  std::string deflated = rawDeflate(data);
  ZipEntryLayout spoiled = entry("spoiled.bin", data, 8);
  // The first half of the stream is genuine and the rest is filled with 0xFF. The 1000 bytes asked
  // for below come from the very beginning of 200,000, well before the damage.
  spoiled.payload = deflated.substr(0, deflated.size() / 2) + std::string(deflated.size() / 2, '\xFF');
  spoiled.usePayload = true;
  // Four million zeros deflate to very little, so the member is small in the archive and large
  // when unpacked.
  ZipEntryLayout bomb = entry("bomb.bin", std::string(4000000, '\0'), 8);
  ZipArchiveLayout layout;
  layout.entries = {spoiled, bomb, entry("stored.bin", data)};
  std::string archive = buildZip(layout);

  Lookup start = lookUp(archive, "spoiled.bin", 1000);
  EXPECT_EQ(start.bytes, data.substr(0, 1000));
  EXPECT_EQ(start.output, "");
  Lookup whole = lookUp(archive, "spoiled.bin");  // the whole member is damaged
  EXPECT_FALSE(whole.found);
  // Only the start of the message is compared, because the error number depends on how the decoder
  // trips over the damage.
  EXPECT_EQ(whole.output.rfind("Error inflating compressed file: ", 0), 0u) << whole.output;
  Lookup zeros = lookUp(archive, "bomb.bin", 16);
  EXPECT_EQ(zeros.size, 16u);
  EXPECT_EQ(zeros.bytes, std::string(16, '\0'));
  EXPECT_EQ(lookUp(archive, "stored.bin", 7).bytes, data.substr(0, 7));
  // The wanted size is an upper limit: 300,000 asked for gives the 200,000 there are, without
  // padding.
  Lookup more = lookUp(archive, "stored.bin", 300000);  // asking for more than there is
  EXPECT_EQ(more.size, data.size());
}

TEST(ZipReader, ReadsThroughAPath) {
  TempDir dir;
  ZipArchiveLayout layout;
  layout.entries = {entry("a.bin", "from disk", 8)};
  writeFile(dir.file("set.zip"), buildZip(layout));
  // One capture spans both reads. The output must be the single message about none.zip, which also
  // shows that the successful read prints nothing.
  testing::internal::CaptureStdout();
  ZipMember m = readZipMember(dir.file("set.zip").c_str(), "A.bin");
  ZipMember missing = readZipMember(dir.file("none.zip").c_str(), "a.bin");
  std::string output = testing::internal::GetCapturedStdout();
  ASSERT_EQ(m.size, 9u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.bytes), m.size), "from disk");
  std::free(m.bytes);
  EXPECT_EQ(missing.size, 0u);
  EXPECT_EQ(output, "Could not open zipfile " + dir.file("none.zip") + "\n");
  // A folder of the archive's name opens on this host but is no archive.
  std::filesystem::create_directory(dir.file("folder.zip"));
  testing::internal::CaptureStdout();
  ZipMember folder = readZipMember(dir.file("folder.zip").c_str(), "a.bin");
  output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(folder.size, 0u);
  EXPECT_EQ(output, "Could not open zipfile " + dir.file("folder.zip") + "\n");
  // Nor is a FIFO, which is not even opened: opening it would wait for a writer.
  std::string fifoPath = nonRegularFile(dir.path(), ".zip");
  // An empty path means that the host could not create the file, and the read below would then
  // prove nothing.
  ASSERT_FALSE(fifoPath.empty());
  testing::internal::CaptureStdout();
  ZipMember fifo = readZipMember(fifoPath.c_str(), "a.bin");
  output = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(fifo.found);
  EXPECT_EQ(output, "Could not open zipfile " + fifoPath + "\n");
}

TEST(ZipReader, ReadsArchivesMadeByInfoZip) {
  // The tool is not part of the build, so a host without it skips the test instead of failing it.
  if (std::system("zip -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "Info-ZIP zip is not installed";
  TempDir dir;
  // More than 65,536 bytes, so the size does not fit 16 bits.
  std::string big = pattern(70000);
  std::filesystem::create_directories(dir.file("inner"));
  writeFile(dir.file("inner/Big.ROM"), big);
  writeFile(dir.file("tiny.bin"), "t");
  // The first command deflates by default and adds the folder with its own entry. The second
  // replaces tiny.bin with a stored copy, so the archive goes through both methods.
  std::string command =
      "cd " + dir.path() + " && zip -q -r set.zip inner tiny.bin && zip -q -0 set.zip tiny.bin";
  ASSERT_EQ(std::system(command.c_str()), 0);
  testing::internal::CaptureStdout();
  ZipMember m = readZipMember(dir.file("set.zip").c_str(), "big.rom");
  ZipMember t = readZipMember(dir.file("set.zip").c_str(), "TINY.BIN");
  // The archive holds an entry for this folder, with a slash at its end. It must not count as a
  // member, and asking for it prints nothing.
  ZipMember folder = readZipMember(dir.file("set.zip").c_str(), "inner");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(m.size, big.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.bytes), m.size), big);
  ASSERT_EQ(t.size, 1u);
  EXPECT_EQ(t.bytes[0], 't');
  EXPECT_EQ(folder.size, 0u);
  std::free(m.bytes);
  std::free(t.bytes);
}

}  // namespace
