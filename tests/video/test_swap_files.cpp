/*
 * Writes and reads swap files through writeSwapFile and readSwapFile, which return a Failure that
 * tests false on success. The fixture makes a temporary folder the current directory, so the bare
 * names given to these functions and the paths from dir.file mean the same files. The failure
 * cases share one output pointer and compare the tracked block count after each call with the
 * count before the first.
 */
#include <cerrno>
#include <cstdio>
#include <functional>

#include "base/host_files.h"
#include "base/tracked_alloc.h"
#include "board_fixture.h"

namespace {

class SwapFileTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    dir.enter();
  }
  void TearDown() override {
    dir.leave();
    BoardFixture::TearDown();
  }
};

TEST_F(SwapFileTest, RoundTripKeepsTheBytesAndTheFile) {
  std::vector<uint8_t> pixels(3 * 256);
  // The values stay within 0 to 15, and as 7 is odd, 16 bytes in a row hold each value once: i = 3
  // gives 21 % 16 = 5.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 % 16);
  ASSERT_FALSE(writeSwapFile("sprites.tmp", pixels.data(), uint32_t(pixels.size())));
  EXPECT_EQ(readFile(dir.file("sprites.tmp")).size(), pixels.size());
  uint8_t* back = nullptr;
  ASSERT_FALSE(readSwapFile("sprites.tmp", uint32_t(pixels.size()), &back));
  EXPECT_EQ(std::vector<uint8_t>(back, back + pixels.size()), pixels);
  const char* label = nullptr;
  EXPECT_TRUE(trackedFind(back, nullptr, &label));
  EXPECT_STREQ(label, "Swap");
  // The caller owns the buffer that a successful read hands out, and releases it through the
  // tracked allocator.
  trackedFree(back);
  EXPECT_TRUE(fileExists(dir.file("sprites.tmp")));
  // A null pointer is accepted with size 0, and an empty file is still made.
  ASSERT_FALSE(writeSwapFile("scroll1.tmp", nullptr, 0));
  EXPECT_EQ(readFile(dir.file("scroll1.tmp")), "");
}

// Every failure names the file in the line standard output gets and in its
// message box; a failed read leaves no buffer behind.
TEST_F(SwapFileTest, FailuresNameTheFileAndLeaveNothing) {
  // One byte less than the 1024 the read asks for, so opening succeeds and reading fails.
  writeFile(dir.file("scroll3.tmp"), std::string(1023, '\x0F'));
  writeFile(dir.file("scroll1.tmp"), std::string(64, '\0'));
  uint8_t pixel = 0;
  // Starts non-null, so the null check at the end shows that a failed read cleared it.
  uint8_t* back = &pixel;
  struct Case {
    std::function<Failure()> call;
    FailureCause cause;
    const char* console;
  };
  const Case cases[] = {
      {[&] { return readSwapFile("scroll2.tmp", 16, &back); }, FailureCause::FileError,
       "Cannot open 'scroll2.tmp'\n"},
      {[&] { return readSwapFile("scroll3.tmp", 1024, &back); }, FailureCause::FileError,
       "Cannot read 'scroll3.tmp'\n"},
      {[&] { return writeSwapFile("no-such-folder/scroll1.tmp", &pixel, 1); }, FailureCause::FileError,
       "Cannot open 'no-such-folder/scroll1.tmp'\n"},
      {[&] {
         hostFilesFailNextWrite(ENOSPC);  // a full disk
         return writeSwapFile("sprites.tmp", &pixel, 1);
       },
       FailureCause::FileError, "Cannot write 'sprites.tmp'\n"},
      {[&] {
         // The file does hold the 64 bytes asked for, so the refused block is the one cause of
         // failure.
         trackedFailNextBlock();
         return readSwapFile("scroll1.tmp", 64, &back);
       },
       FailureCause::NoMemory, "Not enough memory\n"},
  };
  uint32_t blocks = trackedCount();
  for (const Case& c : cases) {
    Failure f = c.call();
    EXPECT_EQ(f.cause, c.cause) << c.console;
    EXPECT_EQ(f.console, c.console);
    EXPECT_EQ(f.text + "\n", c.console);
    EXPECT_EQ(f.caption, "Erreur");
    EXPECT_EQ(trackedCount(), blocks) << c.console;
  }
  EXPECT_EQ(back, nullptr);
}

// A link placed under a swap file's name is replaced, never written through.
TEST_F(SwapFileTest, LinkUnderTheNameIsNotFollowed) {
  writeFile(dir.file("outside.txt"), "keep");
  if (!makeLink(dir.file("outside.txt"), dir.file("scroll2.tmp")))
    GTEST_SKIP() << "no symbolic link can be made here";
  uint8_t pixels[4] = {1, 2, 3, 4};
  ASSERT_FALSE(writeSwapFile("scroll2.tmp", pixels, 4));
  EXPECT_EQ(readFile(dir.file("outside.txt")), "keep");
  // is_symlink looks at the name itself and does not follow it, so a plain file must now stand
  // there.
  EXPECT_FALSE(std::filesystem::is_symlink(dir.file("scroll2.tmp")));
  EXPECT_EQ(readFile(dir.file("scroll2.tmp")), "\x01\x02\x03\x04");
}

}  // namespace
