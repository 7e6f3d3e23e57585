#include "control/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/console.h"
#include "base/message_log.h"
#include "base/run_folders.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "platform/platform.h"
#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

// The end of a run that cannot go on (no memory for the program itself):
// its message is shown; what is buffered is written out.
[[noreturn]] void endProgram() {
  messageLogFlush();
  consoleFlush();
  std::fflush(stderr);
  std::exit(1);
}

// Given back when memory runs out, so that the message can still be shown.
char* memoryReserve = nullptr;
// The handler the host had before the run (a frontend's, for a core loaded
// into it), given back at the run's end.
std::new_handler hostNewHandler = nullptr;
constexpr size_t MEMORY_RESERVE_SIZE = 256 * 1024;

// Every allocation of the program that fails, also inside the standard
// library, ends here instead of in an uncaught std::bad_alloc.
void outOfMemory() {
  std::set_new_handler(nullptr);
  delete[] memoryReserve;
  memoryReserve = nullptr;
  consolePrintf("Not enough memory\n");
  platformMessageBox("Not enough memory", "Erreur");
  endProgram();
}

}  // namespace

void installOutOfMemoryHandler() {
  if (!memoryReserve) memoryReserve = new char[MEMORY_RESERVE_SIZE];
  std::new_handler previous = std::set_new_handler(outOfMemory);
  if (previous != outOfMemory) hostNewHandler = previous;
}

void removeOutOfMemoryHandler() {
  if (std::get_new_handler() == outOfMemory) std::set_new_handler(hostNewHandler);
  hostNewHandler = nullptr;
  delete[] memoryReserve;
  memoryReserve = nullptr;
}

uint8_t* allocateFrameBuffer() {
  uint32_t bytes = frameBufferBytes(videoColourDepth());
  auto* buffer = static_cast<uint8_t*>(trackedAlloc(bytes, "Frame buffer"));
  if (!buffer) {
    consolePrintf(" \376 Not enough memory\n");
    endProgram();
  }
  std::memset(buffer, 0, bytes);
  return buffer;
}

namespace {

uint8_t* beginWithLog() {
  for (const std::string& note : settingsNotes()) messageLogWrite("%s", note.c_str());
  trackedReset();
  setVideoColourDepth(settings.colourDepth);
  return allocateFrameBuffer();
}

// An installed run keeps its files in the data folder: every relative
// folder of the settings is taken as one under it.
void placeInDataFolder(const RunFolders& folders) {
  auto place = [&](std::optional<std::string>& folder, const char* unset) {
    folder = inDataFolder(folders, folder.value_or(unset));
  };
  place(settings.logdir, "");
  place(settings.drvdir, "drv/");
  place(settings.romdir, "roms/");
  settings.statedir = inDataFolder(folders, settings.statedir);
  settings.datadir = folders.dataFolder;
  settings.sharedDrvdir = folders.shareFolder + "drv/";
  settings.sharedRomdir = folders.shareFolder + "roms/";
}

void logDecision(const RunFolders& folders) {
  for (const std::string& note : folders.notes) messageLogWrite("%s", note.c_str());
  for (const std::string& problem : folders.problems) messageLogWrite("%s\n", problem.c_str());
}

}  // namespace

uint8_t* startupCore() { return startupCore(portableRunFolders()); }

uint8_t* startupCore(const Settings& given) {
  installOutOfMemoryHandler();
  resetSettings();
  settings = given;
  // A host's own settings name the only folder the log may go to.
  if (!messageLogOpen(settings.logdir, false)) return nullptr;
  return beginWithLog();
}

uint8_t* startupCore(const RunFolders& folders) {
  installOutOfMemoryHandler();
  if (folders.mode == RunMode::Portable) {
    settings.datadir.clear();
    settings.sharedDrvdir.reset();
    settings.sharedRomdir.reset();
    readSettings(folders.settingsFile.c_str());
    if (!messageLogOpen(settings.logdir)) {
      consolePrintf("Error: Cannot create the log in the current directory\n");
      return nullptr;
    }
  } else {
    resetSettings();
    readSettings(folders.settingsFile.c_str());
    placeInDataFolder(folders);
    // Nothing of an installed run is written outside its folders, so a log
    // that cannot be made there is left out.
    if (!messageLogOpen(settings.logdir, false))
      consolePrintf("Warning: Cannot create the log %sbravik.log (%s): the run goes on without it\n",
                    settings.logdir->c_str(), std::strerror(errno));
  }
  logDecision(folders);
  return beginWithLog();
}
