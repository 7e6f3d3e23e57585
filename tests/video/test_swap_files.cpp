#include <cerrno>
#include <cstdio>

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
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 % 16);
  writeSwapFile("sprites.tmp", pixels.data(), uint32_t(pixels.size()));
  EXPECT_EQ(readFile(dir.file("sprites.tmp")).size(), pixels.size());
  uint8_t* back = readSwapFile("sprites.tmp", uint32_t(pixels.size()));
  EXPECT_EQ(std::vector<uint8_t>(back, back + pixels.size()), pixels);
  const char* label = nullptr;
  EXPECT_TRUE(trackedFind(back, nullptr, &label));
  EXPECT_STREQ(label, "Swap");
  trackedFree(back);
  EXPECT_TRUE(fileExists(dir.file("sprites.tmp")));
  writeSwapFile("scroll1.tmp", nullptr, 0);
  EXPECT_EQ(readFile(dir.file("scroll1.tmp")), "");
}

TEST_F(SwapFileTest, MissingFileEndsTheProgram) {
  EXPECT_FATAL_EXIT(dir, readSwapFile("scroll2.tmp", 16));
  EXPECT_EQ(fatalOutput(dir), "Cannot open 'scroll2.tmp'\n");
}

TEST_F(SwapFileTest, ShortFileEndsTheProgram) {
  writeFile(dir.file("scroll3.tmp"), std::string(1023, '\x0F'));
  EXPECT_FATAL_EXIT(dir, readSwapFile("scroll3.tmp", 1024));
  EXPECT_EQ(fatalOutput(dir), "Cannot read 'scroll3.tmp'\n");
}

TEST_F(SwapFileTest, FileThatCannotBeCreatedEndsTheProgram) {
  uint8_t pixel = 0;
  EXPECT_FATAL_EXIT(dir, writeSwapFile("no-such-folder/scroll1.tmp", &pixel, 1));
  EXPECT_EQ(fatalOutput(dir), "Cannot open 'no-such-folder/scroll1.tmp'\n");
}

TEST_F(SwapFileTest, FailedWriteEndsTheProgram) {
  uint8_t pixel = 0;
  EXPECT_FATAL_EXIT(dir, {
    hostFilesFailNextWrite(ENOSPC);  // a full disk
    writeSwapFile("sprites.tmp", &pixel, 1);
  });
  EXPECT_EQ(fatalOutput(dir), "Cannot write 'sprites.tmp'\n");
}

// A link placed under a swap file's name is replaced, never written through.
TEST_F(SwapFileTest, LinkUnderTheNameIsNotFollowed) {
  writeFile(dir.file("outside.txt"), "keep");
  std::filesystem::create_symlink(dir.file("outside.txt"), dir.file("scroll2.tmp"));
  uint8_t pixels[4] = {1, 2, 3, 4};
  writeSwapFile("scroll2.tmp", pixels, 4);
  EXPECT_EQ(readFile(dir.file("outside.txt")), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.file("scroll2.tmp")));
  EXPECT_EQ(readFile(dir.file("scroll2.tmp")), "\x01\x02\x03\x04");
}

TEST_F(SwapFileTest, BufferThatCannotBeObtainedEndsTheProgram) {
  writeFile(dir.file("scroll1.tmp"), std::string(64, '\0'));
  EXPECT_FATAL_EXIT(dir, {
    trackedFailNextBlock();
    readSwapFile("scroll1.tmp", 64);
  });
  EXPECT_EQ(fatalOutput(dir), "Not enough memory\n");
}

}  // namespace
