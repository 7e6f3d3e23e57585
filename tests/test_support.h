// Small helpers shared by the test programs: a temporary folder that can be
// made the current directory, and whole-file reads and writes.
#pragma once
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

class TempDir {
 public:
  // A new folder under the system's temporary folder (/tmp, or %TEMP% on
  // Windows), named bravik-test- and a random word.
  TempDir() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = ".";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path made = base / ("bravik-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(made, error)) {
        path_ = made.generic_string();
        return;
      }
    }
    path_ = base.generic_string();
  }
  ~TempDir() {
    if (entered_) leave();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Makes the folder the current directory until leave() or destruction.
  void enter() {
    std::error_code error;
    previous_ = std::filesystem::current_path(error);
    std::filesystem::current_path(path_, error);
    if (!error) entered_ = true;
  }
  void leave() {
    std::error_code error;
    if (entered_) std::filesystem::current_path(previous_, error);
    if (entered_ && !error) entered_ = false;
  }

 private:
  std::string path_;
  std::filesystem::path previous_;
  bool entered_ = false;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

// A name in folder that is no regular file and must never be opened as one:
// a FIFO named fifo+extension (opening it would wait for a writer), or on
// Windows the device NUL under a name of that extension ("nul.bin" is the
// device in any folder). Empty when it cannot be made.
inline std::string nonRegularFile(const std::string& folder, const std::string& extension) {
#ifdef _WIN32
  return folder + "/nul" + extension;
#else
  std::string path = folder + "/fifo" + extension;
  return mkfifo(path.c_str(), 0644) == 0 ? path : std::string();
#endif
}

// A symbolic link at link to target; false where the host does not let this
// user make one (Windows without the privilege).
inline bool makeLink(const std::string& target, const std::string& link) {
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  return !error;
}

// Copies from over to, which may exist (std::filesystem's overwrite_existing
// fails on an existing file with mingw-w64's library), even read-only (a copy
// of a read-only file is one, and Windows deletes no read-only file).
inline void copyOver(const std::string& from, const std::string& to) {
  std::error_code ignored;
  std::filesystem::permissions(to, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                               ignored);
  std::filesystem::remove(to, ignored);
  std::filesystem::copy_file(from, to);
}

// A folder named after the running test in the folder the test runs in. A
// death test's child finds the same one: on Windows the child runs the test
// again from the start in a new process, where a TempDir would be another
// folder. Made empty, and removed when the test's own object goes (the
// child's goes with its process unremoved).
class TestNamedDir {
 public:
  TestNamedDir()
      : path_(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".dir") {
    std::error_code ignored;
    if (!testing::internal::InDeathTestChild()) std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_, ignored);
  }
  ~TestNamedDir() {
    std::error_code ignored;
    if (!testing::internal::InDeathTestChild()) std::filesystem::remove_all(path_, ignored);
  }
  TestNamedDir(const TestNamedDir&) = delete;
  TestNamedDir& operator=(const TestNamedDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
// The names in a folder (a save must leave no temporary file beside its own).
inline std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.insert(entry.path().filename().string());
  return names;
}
