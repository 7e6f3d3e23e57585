// The desktop program: "bravik32 [GAME]" starts with the logo, or with GAME
// loaded.
#include "desktop/program.h"

int main(int argc, char** argv) { return runProgramWithArguments(argc, argv); }
