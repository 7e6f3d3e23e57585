#include "base/host_program.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>

#include "base/host_paths.h"

std::vector<std::string> programArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv + (argc > 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(utf8Path(wide[i]));
  LocalFree(wide);
  return arguments;
}

namespace {

// A standard stream that leads nowhere (the window subsystem's start).
bool unset(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) == FILE_TYPE_UNKNOWN;
}

}  // namespace

void useStartingConsole() {
  const bool output = unset(STD_OUTPUT_HANDLE), error = unset(STD_ERROR_HANDLE);
  if (!output && !error) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // The console's own text is UTF-8, as every text of the program is.
  SetConsoleOutputCP(CP_UTF8);
  if (output && std::freopen("CONOUT$", "w", stdout)) setvbuf(stdout, nullptr, _IOLBF, 4096);
  if (error && std::freopen("CONOUT$", "w", stderr)) setvbuf(stderr, nullptr, _IONBF, 0);
}

#else

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0), argv + argc);
}

void useStartingConsole() {}

#endif
