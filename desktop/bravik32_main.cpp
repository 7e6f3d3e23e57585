// The desktop program: "bravik32 [GAME]" starts with the logo, or with GAME
// loaded.
#include "base/host_program.h"
#include "desktop/program.h"

int main(int argc, char** argv) {
  useStartingConsole();
  return runProgramWithArguments(programArguments(argc, argv));
}
