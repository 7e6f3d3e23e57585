#include <cstdio>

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
  if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_FATAL_EXIT(dir, writeSwapFile("/dev/full", &pixel, 1));
  EXPECT_EQ(fatalOutput(dir), "Cannot write '/dev/full'\n");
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
