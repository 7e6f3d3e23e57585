// Small helpers shared by the test programs: a temporary folder that can be
// made the current directory, and whole-file reads and writes.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/bravik-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made ? made : "/tmp";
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
    char buffer[4096];
    previous_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
    if (chdir(path_.c_str()) == 0) entered_ = true;
  }
  void leave() {
    if (entered_ && chdir(previous_.c_str()) == 0) entered_ = false;
  }

 private:
  std::string path_;
  std::string previous_;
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

// The names in a folder (a save must leave no temporary file beside its own).
inline std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.insert(entry.path().filename().string());
  return names;
}
