#include "control/startup.h"

#include <cstdio>
#include <cstring>

#include "base/message_log.h"
#include "base/settings.h"
#include "base/tracked_alloc.h"
#include "video/frame_buffer.h"

uint8_t* allocateFrameBuffer() {
  auto* buffer = static_cast<uint8_t*>(trackedAlloc(FRAME_BUFFER_SIZE, "Frame buffer"));
  if (!buffer) {
    std::fputs(" \376 Not enough memory\n", stdout);
    fatalExit();
  }
  std::memset(buffer, 0, FRAME_BUFFER_SIZE);
  return buffer;
}

uint8_t* startupCore() {
  readSettings("bravik.ini");
  if (!messageLogOpen(settings.logdir)) {
    std::fputs("Error: Cannot create the log in the current directory\n", stdout);
    return nullptr;
  }
  trackedReset();
  return allocateFrameBuffer();
}
