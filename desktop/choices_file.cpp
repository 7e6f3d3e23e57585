/*
 * Reads and writes the remembered choices as key=value lines. readChoicesFile opens and reads the
 * file, parseChoices splits the text into entries and a list of faults, and a file with a problem
 * is renamed aside before the caller can write a new one. Writing goes the other way:
 * formatChoices builds the whole text and replaceFile puts it in place. readRunChoices stamps the
 * path on its result, and writeRunChoices depends on that path.
 */
#include "desktop/choices_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/host_files.h"

namespace {

constexpr const char* HEADER = "# Bravik32: remembered menu choices. The program rewrites this file.\n";

// ASCII only, whatever the locale. Neither '=' nor '#' is allowed, so a written line splits at the
// right place and is not taken for a comment.
bool isKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

std::string lineFault(size_t number, const char* what) {
  return "line " + std::to_string(number) + ": " + what;
}

void parseLine(std::string_view line, size_t number, Choices* choices, std::vector<std::string>* faults) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() == '#') return;
  // Only the first '=' splits: "a=b=c" gives the key "a" and the value "b=c". Spaces are not
  // trimmed, so "a =1" has a space in its key and is a fault.
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    faults->push_back(lineFault(number, "no '=' between key and value"));
    return;
  }
  std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
  if (!isChoiceKey(key))
    faults->push_back(lineFault(number, "the key is not letters, digits, '.', '-' or '_'"));
  else if (!isChoiceValue(value))
    faults->push_back(lineFault(number, "the value holds a control character"));
  else
    choices->set(key, value);
}

bool readWhole(FILE* file, std::string* text, std::string* fault) {
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text->append(buffer, got);
    // Checked after each block, so the text passes the limit by at most 4,096 bytes before reading
    // ends; a file of exactly 65,536 bytes is accepted.
    if (text->size() > CHOICES_FILE_LIMIT) {
      *fault = "larger than " + std::to_string(CHOICES_FILE_LIMIT) + " bytes";
      return false;
    }
  }
  // fread gives 0 at the end of the file and on an error alike; ferror tells them apart.
  if (std::ferror(file)) {
    *fault = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// Sets the faulty file aside and says so.
void setAside(const std::string& path, const std::string& what, std::string* fault) {
  const std::string kept = path + ".bad";
  if (renameOver(path.c_str(), kept.c_str()))
    *fault = path + " " + what + "; it was kept as " + kept + " and a new one will be written.";
  else
    *fault = path + " " + what + "; it could not be set aside (" + std::strerror(errno) +
             ") and will be replaced.";
}

// Why the file cannot be read, for the user; "" when it is simply missing.
std::string openProblem(const FileOpenResult& opened) {
  switch (opened.problem) {
    case FileProblem::None:
    case FileProblem::Missing:
      return "";
    case FileProblem::DanglingLink:
      return "is a link to a file that does not exist";
    case FileProblem::NotRegular:
      return "is not a plain file";
    case FileProblem::Unreadable:
    case FileProblem::TooLarge:
      break;
  }
  return std::string("cannot be opened (") + std::strerror(opened.error) + ")";
}

}  // namespace

// The pointer leads into entries, so it must not be kept across an erase or the set of a new key.
const std::string* Choices::find(std::string_view key) const {
  for (const auto& entry : entries)
    if (entry.first == key) return &entry.second;
  return nullptr;
}

// Nothing is checked here: formatChoices later leaves out an entry whose key or value would not
// read back.
void Choices::set(std::string_view key, std::string_view value) {
  for (auto& entry : entries)
    if (entry.first == key) {
      entry.second = value;
      return;
    }
  entries.emplace_back(key, value);
}

void Choices::erase(std::string_view key) {
  std::erase_if(entries, [&](const auto& entry) { return entry.first == key; });
}

bool isChoiceKey(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (char c : key)
    if (!isKeyCharacter(c)) return false;
  return true;
}

bool isChoiceValue(std::string_view value) {
  for (char c : value)
    if (c == '\n' || c == '\r' || c == '\0') return false;
  return true;
}

Choices parseChoices(std::string_view text, std::vector<std::string>* faults) {
  Choices choices;
  size_t number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    parseLine(line, ++number, &choices, faults);
    // A last line without '\n' uses up the rest of the text; a final '\n' leaves nothing and so
    // makes no extra line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return choices;
}

std::string formatChoices(const Choices& choices) {
  std::string text = HEADER;
  for (const auto& [key, value] : choices.entries)
    if (isChoiceKey(key) && isChoiceValue(value)) text += key + "=" + value + "\n";
  return text;
}

Choices readChoicesFile(const std::string& path, std::string* fault) {
  fault->clear();
  FileOpenResult opened;
  FILE* file = openRegularFile(path.c_str(), &opened);
  if (!file) {
    const std::string problem = openProblem(opened);
    if (!problem.empty()) setAside(path, problem, fault);
    return {};
  }
  std::string text, problem;
  bool whole = readWhole(file, &text, &problem);
  // Closed before setAside renames it, as some systems refuse to rename an open file.
  std::fclose(file);
  if (!whole) {
    setAside(path, "is " + problem, fault);
    return {};
  }
  std::vector<std::string> faults;
  Choices choices = parseChoices(text, &faults);
  // Only the first fault is quoted, which keeps the message short: three faults end in "(and 2
  // more)".
  if (!faults.empty()) {
    std::string first = faults.front();
    if (faults.size() > 1) first += " (and " + std::to_string(faults.size() - 1) + " more)";
    setAside(path, "has lines that are not key=value, " + first, fault);
  }
  return choices;
}

bool writeChoicesFile(const std::string& path, const Choices& choices, std::string* error) {
  const std::string text = formatChoices(choices);
  WriteResult written = replaceFile(path.c_str(), text.data(), text.size(), 0644);
  if (!written.ok()) {
    *error = "cannot write " + path + ": " + writeProblemText(written);
    return false;
  }
  removeStaleTemporaries(path.c_str());
  return true;
}

Choices readRunChoices(const std::string& path, std::string* fault) {
  Choices choices = readChoicesFile(path, fault);
  // Set after a failed read too, since readChoicesFile leaves the default path in what it returns.
  choices.path = path;
  return choices;
}

bool writeRunChoices(const Choices& choices, std::string* error) {
  return writeChoicesFile(choices.path, choices, error);
}
