// The program's entry until the desktop window exists: it runs the start-up
// steps that are built so far and says what it did.
#include <cstdio>

#include "control/message_log.h"
#include "control/startup.h"
#include "machine/tracked_alloc.h"

int main() {
  uint8_t* frameBuffer = startupCore();
  if (!frameBuffer) return 1;
  std::printf("%s: settings read, message log open, frame buffer of %u bytes allocated.\n", PROGRAM_TITLE,
              trackedTotal());
  std::printf("The desktop window is not built yet; nothing more to run.\n");
  messageLogClose();
  return 0;
}
