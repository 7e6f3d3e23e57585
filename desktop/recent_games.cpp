#include "desktop/recent_games.h"

#include <strings.h>

#include "control/engine.h"
#include "desktop/choices_file.h"
#include "desktop/frame_loop.h"
#include "desktop/main_window.h"
#include "platform/platform.h"

namespace {

// Longer titles are cut; a driver name must fit the loader's name buffer.
constexpr size_t TITLE_LIMIT = 120;
constexpr size_t DRIVER_NAME_LIMIT = ENGINE_GAME_NAME_LIMIT;

std::vector<RecentGame> games;
std::string noted;               // the game seen loaded at the last present
RecentGame requested;            // the load the user asked for last
bool writeFailureShown = false;  // one message a run is enough

std::string key(int index, const char* field) { return "recent" + std::to_string(index + 1) + "." + field; }

// The name becomes a path under the driver folder: nothing that leads
// elsewhere is taken from the file.
bool isPlainDriverName(const std::string& name) {
  return !name.empty() && name.size() <= DRIVER_NAME_LIMIT && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

// The driver name without ".drv" stands in for a missing title.
std::string titleOf(const std::string& driver, const std::string& title) {
  std::string shown = title;
  if (shown.empty()) {
    shown = driver;
    if (shown.size() > 4 && strcasecmp(shown.c_str() + shown.size() - 4, ".drv") == 0)
      shown.resize(shown.size() - 4);
  }
  return shown.substr(0, TITLE_LIMIT);
}

const RecentGame* listed(const std::string& driver) {
  for (const RecentGame& game : games)
    if (game.driver == driver) return &game;
  return nullptr;
}

// The title the user chose the game under, else the one it is listed with.
std::string titleForLoaded(const std::string& driver) {
  if (requested.driver == driver) return titleOf(driver, requested.title);
  const RecentGame* game = listed(driver);
  return titleOf(driver, game ? game->title : "");
}

void showInMenu() {
  for (int i = 0; i < RECENT_GAME_LIMIT; ++i) {
    const bool shown = i < int(games.size());
    platformSetMenuItemCaption(mainWindowMenu, IDM_RECENT_GAME_1 + i,
                               shown ? recentGameCaption(i).c_str() : "");
    platformShowMenuItem(mainWindowMenu, IDM_RECENT_GAME_1 + i, shown);
  }
  platformShowMenuItem(mainWindowMenu, IDM_RECENT_GAMES_END, !games.empty());
}

void writeList() {
  Choices& choices = runChoices();
  for (int i = 0; i < RECENT_GAME_LIMIT; ++i) {
    choices.erase(key(i, "driver"));
    choices.erase(key(i, "title"));
  }
  for (int i = 0; i < int(games.size()); ++i) {
    choices.set(key(i, "driver"), games[size_t(i)].driver);
    choices.set(key(i, "title"), games[size_t(i)].title);
  }
  std::string error;
  if (writeRunChoices(&error) || writeFailureShown) return;
  writeFailureShown = true;
  platformMessageBox(("The recent games could not be saved: " + error).c_str(), "Error");
}

// Entries of the file that cannot be offered: named to the user, left out.
void takeFromFile(std::string* rejected) {
  const Choices& choices = runChoices();
  for (int i = 0; i < RECENT_GAME_LIMIT; ++i) {
    const std::string* driver = choices.find(key(i, "driver"));
    const std::string* title = choices.find(key(i, "title"));
    if (!driver) continue;
    if (!isPlainDriverName(*driver)) {
      rejected->append("\n").append(key(i, "driver")).append(" '").append(*driver);
      rejected->append("' is not a plain driver file name.");
      continue;
    }
    if (!listed(*driver)) games.push_back({*driver, titleOf(*driver, title ? *title : "")});
  }
}

}  // namespace

const std::vector<RecentGame>& recentGames() { return games; }

void readRecentGames() {
  std::string fault, rejected;
  games.clear();
  runChoices() = readChoicesFile(CHOICES_FILE_NAME, &fault);
  takeFromFile(&rejected);
  if (!rejected.empty()) fault += (fault.empty() ? std::string(CHOICES_FILE_NAME) + ":" : "") + rejected;
  if (!fault.empty()) platformMessageBox(fault.c_str(), "Message");
  showInMenu();
}

void noteLoadRequest(const std::string& driver, const std::string& title) { requested = {driver, title}; }

void noteLoadedGame() {
  if (!engineGameLoaded()) {
    noted.clear();
    return;
  }
  if (noted == engineGameName()) return;
  noted = engineGameName();
  if (!isPlainDriverName(noted)) return;
  RecentGame game{noted, titleForLoaded(noted)};
  std::erase_if(games, [&](const RecentGame& old) { return old.driver == game.driver; });
  games.insert(games.begin(), game);
  if (games.size() > RECENT_GAME_LIMIT) games.resize(RECENT_GAME_LIMIT);
  showInMenu();
  writeList();
}

void chooseRecentGame(int index) {
  if (index < 0 || index >= int(games.size())) return;
  const RecentGame& game = games[size_t(index)];
  noteLoadRequest(game.driver, game.title);
  setSelectedDriver(game.driver.c_str());
  pendingCommand = CMD_LOAD;
}

std::string recentGameCaption(int index) {
  if (index < 0 || index >= int(games.size())) return "";
  std::string caption = "&";
  caption += char('1' + index);
  caption += ' ';
  for (char c : games[size_t(index)].title) {
    caption += c;
    if (c == '&') caption += c;
  }
  return caption;
}

void resetRecentGames() {
  games.clear();
  runChoices() = Choices{};
  noted.clear();
  requested = RecentGame{};
  writeFailureShown = false;
}
