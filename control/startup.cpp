#include "control/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/console.h"
#include "base/message_log.h"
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

// A host's own settings name the only folder the log may go to.
uint8_t* openRun(bool hostSettings) {
  if (!messageLogOpen(settings.logdir, !hostSettings)) {
    if (!hostSettings) consolePrintf("Error: Cannot create the log in the current directory\n");
    return nullptr;
  }
  for (const std::string& note : settingsNotes()) messageLogWrite("%s", note.c_str());
  trackedReset();
  setVideoColourDepth(settings.colourDepth);
  return allocateFrameBuffer();
}

}  // namespace

uint8_t* startupCore() {
  installOutOfMemoryHandler();
  readSettings("bravik.ini");
  return openRun(false);
}

uint8_t* startupCore(const Settings& given) {
  installOutOfMemoryHandler();
  resetSettings();
  settings = given;
  return openRun(true);
}
