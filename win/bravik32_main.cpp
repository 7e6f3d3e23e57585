// The desktop program: takes no arguments and starts with no game loaded.
#include "win/program.h"

int main() { return runProgram(); }
