// What the libretro core makes of its content and of the frontend's folders:
// the driver file given as content, the folders its ROM set may be in, the
// RetroPad buttons of the board's controls, and the picture in the
// frontend's XRGB8888 form.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "control/engine.h"

// The content path split into the folder (a prefix ending in "/", "./" for
// a bare name) and the driver's file name; load is the name the engine
// loads it by. The engine tries a name as it stands before it tries it under
// the driver folder, so a bare file name could open a driver of the same name
// in the current folder: the whole path is loaded instead, and only a path
// longer than a load takes falls back to the file name under its folder.
struct DriverPath {
  std::string folder;
  std::string name;
  std::string load;
};
DriverPath splitDriverPath(const std::string& path);

// A folder given by the frontend as a prefix: "/" added unless it ends in
// one; "" stays "" (no such folder).
std::string folderPrefix(const char* folder);

// The folder holding a folder (both prefixes ending in "/"), by the path's
// own names: "run/drv/" gives "run/", "drv/" gives "./", "/" stays "/"; a
// folder ending in "." or ".." gets "../" added.
std::string parentFolder(const std::string& folder);

// Where the ROM set is looked for, in order: the driver's folder, the
// frontend's system folder (when it has one), the "roms/" folder beside the
// driver, and the "roms/" folder beside the driver's folder (drv/ and roms/
// side by side, as in a run folder and the installed share folder). No
// folder comes twice.
std::vector<std::string> romFolders(const DriverPath& driver, const std::string& systemFolder);

// The RetroPad ids of buttons 1-6 (the upper row Y X L of a six-button
// panel, then the lower row B A R).
extern const unsigned PAD_BUTTONS[6];

// One RetroPad's state, by RetroPad id, into a player's controls: the
// D-pad, the six buttons, Start as start and Select as coin.
using PadState = bool (*)(unsigned port, unsigned id);
void readPad(unsigned port, PadState pressed, EnginePlayer& player);
