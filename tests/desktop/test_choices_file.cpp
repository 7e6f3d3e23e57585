// The menu-choices file: its key=value lines, the faults it names, and the
// atomic rewrite.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstring>
#include <filesystem>

#include "base/host_files.h"
#include "desktop/choices_file.h"
#include "tests/test_support.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Each case gives a text, the entries it must yield and how each fault must begin. "b = two words"
// is faulted for its key, which would be "b " with the space, while the CR that ends "a=1\r\n"
// does not become part of the value; a CR inside a value, as in "v=a\rb", is a fault.
TEST(ChoicesFile, ReadsKeyValueLinesAndNamesEveryOtherLine) {
  const struct {
    const char* text;
    Entries entries;
    std::vector<std::string> faults;
  } cases[] = {
      {"", {}, {}},
      {"# comment\n\nrecent1.driver=demo.drv\n", {{"recent1.driver", "demo.drv"}}, {}},
      {"a=1\r\nb = two words=and more\r\n", {{"a", "1"}}, {"line 2: the key"}},
      {"title=Tom & Jerry = fun\nempty=\n", {{"title", "Tom & Jerry = fun"}, {"empty", ""}}, {}},
      {"a=1\na=2\n", {{"a", "2"}}, {}},  // the later line wins
      {"no separator here\nok=yes", {{"ok", "yes"}}, {"line 1: no '='"}},
      {"=value\nk\x01y=v\n", {}, {"line 1: the key", "line 2: the key"}},
      {"v=a\rb\n", {}, {"line 1: the value"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> faults;
    Choices choices = parseChoices(c.text, &faults);
    EXPECT_EQ(choices.entries, c.entries);
    // ASSERT, not EXPECT: the loop below indexes both lists by the same i, so a differing count
    // must end the test first.
    ASSERT_EQ(faults.size(), c.faults.size());
    for (size_t i = 0; i < faults.size(); ++i) EXPECT_EQ(faults[i].rfind(c.faults[i], 0), 0u) << faults[i];
  }
  std::vector<std::string> faults;
  // The length is given because a view made from the bare literal would end at the NUL and see
  // only "k=a", a valid line. The six bytes are k, =, a, NUL, b and the newline.
  parseChoices(std::string_view("k=a\0b\n", 6), &faults);
  EXPECT_EQ(faults, std::vector<std::string>{"line 1: the value holds a control character"});
}

TEST(ChoicesFile, WrittenTextReadsBackTheSame) {
  Choices choices;
  choices.set("recent1.driver", "demo.drv");
  choices.set("recent1.title", "Bravik Demo: = 100% & more");
  choices.set("future-key_2", "");
  choices.set("recent1.driver", "other.drv");  // replaces in place
  std::vector<std::string> faults;
  Choices again = parseChoices(formatChoices(choices), &faults);
  EXPECT_TRUE(faults.empty());
  // The entries are compared as a sequence, so their order must survive the round trip too.
  EXPECT_EQ(again.entries, choices.entries);
  // The driver was set first and set again last; were it moved to the end, the title would be in
  // front here.
  EXPECT_EQ(again.entries.front().second, "other.drv");
  choices.erase("recent1.title");
  EXPECT_EQ(choices.find("recent1.title"), nullptr);
  // A key with an empty value is still present: find gives null only for a key that is not there.
  ASSERT_NE(choices.find("future-key_2"), nullptr);
}

// The tests use bare file names and compare the whole listing of ".", so each one needs the
// temporary folder entered before it and left after it.
class ChoicesFileOnDisk : public testing::Test {
 protected:
  void SetUp() override { dir.enter(); }
  void TearDown() override { dir.leave(); }
  TempDir dir;
};

TEST_F(ChoicesFileOnDisk, MissingFileGivesNothingAndNoFault) {
  // Starts non-empty to show that a read without a fault clears the caller's string.
  std::string fault = "stale";
  EXPECT_TRUE(readChoicesFile("bravik-menu.cfg", &fault).entries.empty());
  EXPECT_EQ(fault, "");
}

// A faulty file is kept whole as ".bad"; its valid lines are still read.
TEST_F(ChoicesFileOnDisk, FaultyFileIsSetAsideWithNothingLost) {
  const struct {
    std::string text;
    size_t validEntries;
    const char* named;
  } cases[] = {
      {"recent1.driver=a.drv\ngarbage\n", 1, "line 2: no '='"},
      {std::string(CHOICES_FILE_LIMIT + 1, 'x'), 0, "larger than 65536 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    // The first case leaves its own ".bad" behind; with it gone, the comparison at the end can
    // only see this case's file.
    std::remove("bravik-menu.cfg.bad");
    writeFile("bravik-menu.cfg", c.text);
    std::string fault;
    EXPECT_EQ(readChoicesFile("bravik-menu.cfg", &fault).entries.size(), c.validEntries);
    EXPECT_NE(fault.find(c.named), std::string::npos) << fault;
    EXPECT_NE(fault.find("kept as bravik-menu.cfg.bad"), std::string::npos) << fault;
    EXPECT_FALSE(fileExists("bravik-menu.cfg"));
    EXPECT_EQ(readFile("bravik-menu.cfg.bad"), c.text);
  }
}

// Neither a FIFO nor a folder under the file's name is read (a FIFO would
// block): each is set aside as it is.
TEST_F(ChoicesFileOnDisk, SomethingElseUnderTheNameIsSetAsideUnread) {
  using std::filesystem::file_type;
  // Folders are tried on every platform, FIFOs only where mkfifo exists.
  std::vector<file_type> kinds{file_type::directory};
#ifndef _WIN32
  kinds.push_back(file_type::fifo);
#endif
  for (file_type kind : kinds) {
    SCOPED_TRACE(kind == file_type::fifo ? "a FIFO" : "a folder");
    std::filesystem::remove_all("bravik-menu.cfg.bad");
#ifndef _WIN32
    if (kind == file_type::fifo) {
      ASSERT_EQ(mkfifo("bravik-menu.cfg", 0644), 0);
    }
#endif
    if (kind == file_type::directory) {
      ASSERT_TRUE(std::filesystem::create_directory("bravik-menu.cfg"));
    }
    std::string fault;
    EXPECT_TRUE(readChoicesFile("bravik-menu.cfg", &fault).entries.empty());
    EXPECT_NE(fault.find("is not a plain file"), std::string::npos) << fault;
    EXPECT_NE(fault.find("kept as bravik-menu.cfg.bad"), std::string::npos) << fault;
    // The type is looked up without opening the entry, since opening a FIFO to read waits for a
    // writer.
    EXPECT_EQ(std::filesystem::symlink_status("bravik-menu.cfg.bad").type(), kind);
    EXPECT_FALSE(fileExists("bravik-menu.cfg"));
  }
}

// One folder goes through every step in turn, each starting from what the last one left.
TEST_F(ChoicesFileOnDisk, WriteReplacesTheFileOrLeavesItAsItWas) {
  Choices choices;
  choices.set("a", "1");
  std::string error;
  ASSERT_TRUE(writeChoicesFile("bravik-menu.cfg", choices, &error)) << error;
  std::string fault;
  EXPECT_EQ(readChoicesFile("bravik-menu.cfg", &fault).entries, choices.entries);
  EXPECT_EQ(entries("."), std::set<std::string>{"bravik-menu.cfg"});

  // A read-only file is kept as it is, and the message says so.
  const std::string before = readFile("bravik-menu.cfg");
  ASSERT_EQ(chmod("bravik-menu.cfg", 0444), 0);
  // From here the choices differ from the file, which still holds a=1, so a write that got through
  // would show against the saved text.
  choices.set("a", "2");
  EXPECT_FALSE(writeChoicesFile("bravik-menu.cfg", choices, &error));
  EXPECT_EQ(error, "cannot write bravik-menu.cfg: it is read-only");
  EXPECT_EQ(readFile("bravik-menu.cfg"), before);
  // Writable again, so that the next refusal can only come from the simulated full disk.
  ASSERT_EQ(chmod("bravik-menu.cfg", 0644), 0);

  // A full disk: nothing is renamed and the temporary file goes again.
  hostFilesFailNextWrite(ENOSPC);
  EXPECT_FALSE(writeChoicesFile("bravik-menu.cfg", choices, &error));
  EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
  EXPECT_EQ(readFile("bravik-menu.cfg"), before);
  EXPECT_EQ(entries("."), std::set<std::string>{"bravik-menu.cfg"});

  // The temporary file of an older version's crashed run does not stand in the way.
  writeFile("bravik-menu.cfg.tmp", "half a fi");
  // The first write to succeed since a became 2, so reading it back also shows that the simulated
  // failure struck only once.
  ASSERT_TRUE(writeChoicesFile("bravik-menu.cfg", choices, &error)) << error;
  EXPECT_EQ(readChoicesFile("bravik-menu.cfg", &fault).entries, choices.entries);
  // Removed here in case it is still there, as the last listing expects a single name.
  std::filesystem::remove("bravik-menu.cfg.tmp");

  // The file's place holds a folder: it is refused and left alone.
  std::filesystem::remove("bravik-menu.cfg");
  // The file had to go first, as no folder can be made beneath a plain file. The inner folder
  // shows afterwards that the contents were not touched.
  std::filesystem::create_directories("bravik-menu.cfg/inside");
  EXPECT_FALSE(writeChoicesFile("bravik-menu.cfg", choices, &error));
  EXPECT_EQ(error, "cannot write bravik-menu.cfg: it is a folder");
  EXPECT_EQ(entries("."), std::set<std::string>{"bravik-menu.cfg"});
  EXPECT_TRUE(fileExists("bravik-menu.cfg/inside"));
}

}  // namespace
