/*
 * Exercises the list of records behind trackedAlloc and trackedFree, and the log lines written
 * along the way. The functions take no handle and share one list, so the fixture empties it before
 * each test and opens the message log inside a temporary directory. Each test then allocates,
 * frees or forces a failure and compares the record count, the byte total and the log text.
 */
#include <gtest/gtest.h>

#include "base/message_log.h"
#include "base/tracked_alloc.h"
#include "tests/test_support.h"

namespace {

class TrackedAlloc : public testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    ASSERT_TRUE(messageLogOpen(std::nullopt));
    trackedReset();
  }
  void TearDown() override {
    messageLogClose();
    dir.leave();
  }
  std::string log() {
    // Flushing first puts messages that are still buffered into the file before it is read.
    messageLogFlush();
    return readFile("bravik.log");
  }
  TempDir dir;
};

TEST_F(TrackedAlloc, LogsRequestAndOutcomeOnOneLine) {
  void* block = trackedAlloc(102400, "Frame buffer");
  ASSERT_NE(block, nullptr);
  trackedFailNextBlock();
  EXPECT_EQ(trackedAlloc(16, "Rom"), nullptr);
  EXPECT_EQ(log(),
            "Allocating 102400 bytes for Frame buffer...Ok!\r\n"
            "Allocating 16 bytes for Rom...Failed\r\n");
  EXPECT_EQ(trackedCount(), 1u);  // the failed request left no record
  EXPECT_EQ(trackedTotal(), 102400u);
  trackedFree(block);
}

TEST_F(TrackedAlloc, SameLabelsAreSeparateRecords) {
  void* first = trackedAlloc(100, "Extra ram");
  void* second = trackedAlloc(200, "Extra ram");
  EXPECT_EQ(trackedTotal(), 300u);
  trackedFree(first);
  uint32_t size = 0;
  const char* label = nullptr;
  // Both records carry the same label, so the lookup has to go by address: the first is gone, the
  // second still reports its own 200 bytes.
  EXPECT_FALSE(trackedFind(first, nullptr, nullptr));
  ASSERT_TRUE(trackedFind(second, &size, &label));
  EXPECT_EQ(size, 200u);
  EXPECT_STREQ(label, "Extra ram");
  EXPECT_EQ(trackedTotal(), 200u);
  trackedFree(second);
  EXPECT_EQ(trackedCount(), 0u);
  EXPECT_EQ(trackedTotal(), 0u);
}

TEST_F(TrackedAlloc, FreesInAnyOrderAndIgnoresUnknownBlocks) {
  void* a = trackedAlloc(1, "a");
  void* b = trackedAlloc(2, "b");
  void* c = trackedAlloc(4, "c");
  trackedFree(b);  // middle of the list
  int notTracked = 0;
  trackedFree(&notTracked);
  trackedFree(nullptr);
  trackedFree(b);  // already freed
  EXPECT_EQ(trackedCount(), 2u);
  // With sizes 1, 2 and 4 each mix of records has its own sum: 5 can only be 1 + 4, so b alone
  // left the list.
  EXPECT_EQ(trackedTotal(), 5u);
  trackedFree(c);  // last of the list
  trackedFree(a);
  EXPECT_EQ(trackedCount(), 0u);
}

TEST_F(TrackedAlloc, RecordFailureStillHandsOutTheBlock) {
  trackedFailNextRecord();
  void* block = trackedAlloc(64, "Swap");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(log(), "Allocating 64 bytes for Swap...Ok!\r\nSwap info block allocation (64 bytes) failed\r\n");
  EXPECT_EQ(trackedCount(), 0u);
  trackedFree(block);  // no record: ignored, the block stays with its owner
  free(block);
}

TEST_F(TrackedAlloc, ResetEmptiesTheList) {
  void* block = trackedAlloc(10, "x");
  trackedReset();
  EXPECT_EQ(trackedCount(), 0u);
  EXPECT_EQ(trackedTotal(), 0u);
  // The reset dropped the record but not the memory, so the block goes back through plain free.
  free(block);
}

}  // namespace
