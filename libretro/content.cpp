/*
 * Turns the frontend's paths into prefixes that file names can be appended to, and RetroPad states
 * into player controls. The folder from splitDriverPath is what romFolders builds its search list
 * on, with parentFolder giving the base of the last entry. The path functions work on text alone,
 * so a folder in the list need not exist.
 */
#include "libretro/content.h"

#include <libretro.h>

#include <algorithm>
#include <cstring>

#include "base/host_paths.h"

DriverPath splitDriverPath(const std::string& path) {
  size_t slash = path.size();
  while (slash > 0 && !isPathSeparator(path[slash - 1])) --slash;
  // The scan stops one past the last separator, or at 0 without one. For "run/drv/a.drv" it stops
  // at 8, which becomes index 7: folder "run/drv/", name "a.drv".
  slash = slash == 0 ? std::string::npos : slash - 1;
  DriverPath driver = slash == std::string::npos
                          ? DriverPath{"./", path, "./" + path}
                          : DriverPath{path.substr(0, slash + 1), path.substr(slash + 1), path};
  if (driver.load.size() > ENGINE_GAME_NAME_LIMIT) driver.load = driver.name;
  return driver;
}

std::string folderPrefix(const char* folder) {
  if (!folder || !*folder) return "";
  std::string prefix = folder;
  if (!isPathSeparator(prefix.back())) prefix += '/';
  return prefix;
}

std::string parentFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path == "/") return path;
  // A path without a slash gives "./"; "/drv" has its slash at 0 and gives "/".
  size_t slash = path.find_last_of('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  // "." and ".." name no folder of their own to step out of.
  if (last == "." || last == "..") return path + "/../";
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::vector<std::string> romFolders(const DriverPath& driver, const std::string& systemFolder) {
  // Folders are compared as text, so two spellings of one place both stay.
  std::vector<std::string> folders{driver.folder};
  for (const std::string& folder :
       {systemFolder, driver.folder + "roms/", parentFolder(driver.folder) + "roms/"})
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  return folders;
}

const unsigned PAD_BUTTONS[6] = {RETRO_DEVICE_ID_JOYPAD_Y, RETRO_DEVICE_ID_JOYPAD_X,
                                 RETRO_DEVICE_ID_JOYPAD_L, RETRO_DEVICE_ID_JOYPAD_B,
                                 RETRO_DEVICE_ID_JOYPAD_A, RETRO_DEVICE_ID_JOYPAD_R};

void readPad(unsigned port, PadState pressed, EnginePlayer& player) {
  player.up = pressed(port, RETRO_DEVICE_ID_JOYPAD_UP);
  player.down = pressed(port, RETRO_DEVICE_ID_JOYPAD_DOWN);
  player.left = pressed(port, RETRO_DEVICE_ID_JOYPAD_LEFT);
  player.right = pressed(port, RETRO_DEVICE_ID_JOYPAD_RIGHT);
  // The table's index is the button's index: i = 3 reads B into the fourth button.
  for (int i = 0; i < 6; ++i) player.buttons[i] = pressed(port, PAD_BUTTONS[i]);
  player.start = pressed(port, RETRO_DEVICE_ID_JOYPAD_START);
  player.coin = pressed(port, RETRO_DEVICE_ID_JOYPAD_SELECT);
}
