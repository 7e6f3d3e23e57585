// The driver-file machine: the init, reset and exit entry points every game
// runs with (render is the video's cpsRender).
#pragma once
#include "base/driver_file.h"
#include "machine/driver_plan.h"

// Builds the machine from the loaded game's driver file: graphics, program
// ROM, the sound board, opcode table, memory map and video configuration. 0 when the driver
// was refused (a message box said why; nothing of it was loaded). Missing or
// short ROM files and exhausted memory end the program.
int cpsInit(DriverFile& file);
// The loaded driver's CPUCLOCK in Hz, set by cpsInit; 0 when it gives none
// (the game load then chooses the clock by the driver's name).
extern uint32_t driverCpuClock;

// Resets the sound board and the 68000; 0 when the 68000's reset fails.
int cpsReset();
// Releases the decoded tile sets and their classes.
void cpsExit();

// The [configuration] section into config (28 tokens by position).
void readConfiguration(DriverFile& file, VideoConfig& config);
// The optional "CPUCLOCK hz" after the 28 configuration tokens, up to the
// next section: clock stays 0 without it. 0 after refusing a value that is
// not a decimal from MIN_CPU_CLOCK to MAX_CPU_CLOCK (a message box names it).
int readCpuClock(DriverFile& file, uint32_t& clock);
// Cuts the configuration to what was decoded and to the register file.
void fitConfiguration(VideoConfig& config);
