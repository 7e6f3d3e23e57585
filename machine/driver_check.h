// The driver check: what a driver file loads silently but is almost
// certainly a mistake, as warnings. A load of the same driver behaves as it
// always does; the check reads the driver and looks the ROM files up (their
// sizes only), and changes nothing.
#pragma once
#include <string>
#include <vector>

#include "base/driver_file.h"
#include "base/failure.h"
#include "machine/rom_loader.h"

// Fails only when the driver itself is refused (the load's refusal); the
// warnings, one sentence each, in the order of the file's sections:
// - [general] keys out of their places;
// - [configuration] with fewer values than its keys name (a name token where
//   a value belongs, the section shorter than its 28 tokens), a key after
//   them without its value, a word there that is no key;
// - a decode line whose tiles read graphics-image bytes no load line fills;
// - two 16 x 16 or 32 x 32 decoders over the same ROMs (their base areas in
//   the same load lines, the same plane and half offsets) that take the half
//   area for opposite sides;
// - a keyword no section knows that it reads as another one or skips
//   (a [graphics] load keyword, a decode keyword, a [program] token, a
//   region name a section does not know);
// - two lines of one region section whose ranges overlap;
// - GFXRAM without a palette-control register;
// - a ROM file longer than its load lines read, and with absentFiles one
//   that is missing or shorter (what the game list shows on its own).
Failure checkDriver(DriverFile& file, const RomSet& set, std::vector<std::string>& warnings,
                    bool absentFiles = true);
