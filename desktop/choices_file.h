// The desktop's own small file of remembered menu choices, "bravik-menu.cfg"
// in the run's data folder (the current folder of a portable run): the recent
// games, the sound set-up, the window and the picture. One "key=value" line
// each; the settings file "bravik.ini" is never written.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr const char* CHOICES_FILE_NAME = "bravik-menu.cfg";
// Larger files are not ours: they are set aside unread.
constexpr size_t CHOICES_FILE_LIMIT = 64 * 1024;

// Keys keep the order they were read or first set in; keys this program
// does not know are kept and written back.
struct Choices {
  std::vector<std::pair<std::string, std::string>> entries;
  std::string path = CHOICES_FILE_NAME;  // the run's copy: where it is read from and written to

  const std::string* find(std::string_view key) const;
  void set(std::string_view key, std::string_view value);
  void erase(std::string_view key);
};

// A key is letters, digits, '.', '-' and '_'; a value is any text without
// a line end or a zero byte.
bool isChoiceKey(std::string_view key);
bool isChoiceValue(std::string_view value);

// Reads "key=value" lines (CR-LF or LF; blank lines and lines starting with
// '#' are skipped; a later key replaces an earlier one). Each other line is
// described in faults ("line 3: ...") and left out.
Choices parseChoices(std::string_view text, std::vector<std::string>* faults);
// The file's text: a comment line, then "key=value\n" for each valid entry.
std::string formatChoices(const Choices& choices);

// Reads the file. A missing file gives no choices and no fault. A file with
// faults (too large, unreadable, lines that are not "key=value") is renamed
// to "<path>.bad" so that nothing in it is lost, and *fault describes it for
// the user; the valid lines are still returned.
Choices readChoicesFile(const std::string& path, std::string* fault);
// Writes the file atomically: a temporary file beside it, flushed to disk,
// then renamed over it. False with *error set when any step fails; the old
// file is then left as it was.
bool writeChoicesFile(const std::string& path, const Choices& choices, std::string* error);

// The run's copy of the file (the desktop state keeps it), shared by
// everything that keeps a choice in it: read at start from path, changed by
// the menus, and written whole to its path, so that each keeps the others'
// keys.
Choices readRunChoices(const std::string& path, std::string* fault);
bool writeRunChoices(const Choices& choices, std::string* error);
