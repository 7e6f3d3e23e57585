#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/message_log.h"
#include "tests/test_support.h"

namespace {

// The log is written through: each message is in the file as soon as it is
// written, and a program that aborts right after loses none of it.
TEST(MessageLog, EachMessageReachesTheFileAtOnce) {
  TestNamedDir dir;
  const std::string folder = dir.path() + "/";
  ASSERT_TRUE(messageLogOpen(folder, false));
  messageLogWrite("first %d\n", 1);
  EXPECT_EQ(readFile(dir.file("bravik.log")), "first 1\r\n");
  messageLogWrite("%s", std::string(600, 'x').c_str());  // longer than the small buffer
  EXPECT_EQ(readFile(dir.file("bravik.log")), "first 1\r\n" + std::string(600, 'x'));
  messageLogClose();

  EXPECT_DEATH(
      {
        messageLogOpen(folder, false);
        messageLogWrite("the last words\n");
        std::abort();
      },
      "");
  EXPECT_EQ(readFile(dir.file("bravik.log")), "the last words\r\n");
}

}  // namespace
