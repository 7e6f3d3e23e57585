// A failure as a value: its cause and the words the user reads about it. The
// loaders, decoders, memory map and EEPROM return one instead of showing a
// message or ending the program; the game load (and the program above it)
// decides what the user sees: a message box, a line on standard error, an
// exit status.
#pragma once
#include <string>
#include <utility>

enum class FailureCause {
  None,
  DriverMissing,  // no driver file under any of its three names
  DriverRefused,  // a driver the machine cannot be built from (the text names the line)
  RomMissing,     // a ROM file found neither as a file nor in the set's or the parent's archive
  RomShort,       // a ROM file shorter than its load line
  NoMemory,       // a block of the game could not be obtained
  FileError,      // a swap file could not be written or read back
  ResetFailed,    // the 68000 could not start (the game stays loaded)
  NotAvailable,   // what was asked for is not built (save states)
  StateRefused,   // a saved state that does not fit the running game
};

struct [[nodiscard]] Failure {
  FailureCause cause = FailureCause::None;
  std::string text;     // the message box's text
  std::string caption;  // the message box's caption
  std::string console;  // what standard output gets with it; often empty
  explicit operator bool() const { return cause != FailureCause::None; }
};

inline Failure failure(FailureCause cause, std::string text, std::string caption, std::string console = {}) {
  return Failure{cause, std::move(text), std::move(caption), std::move(console)};
}
