/*
 * Turns the stored list into menu entries and keeps it in step with what the engine has loaded.
 * The entries are checked as they are read; later a load request leaves its title in recent, and
 * the next look that finds a different driver loaded puts that driver first and writes the list
 * back. The request has to be noted before that look, or the entry gets its earlier title or one
 * made from the driver name.
 */
#include "desktop/recent_games.h"

#include "base/text_case.h"
#include "control/engine.h"
#include "platform/platform.h"

namespace {

// Longer titles are cut; a driver name must fit the loader's name buffer.
constexpr size_t TITLE_LIMIT = 120;
constexpr size_t DRIVER_NAME_LIMIT = ENGINE_GAME_NAME_LIMIT;

// Slots count from 0 in the code and from 1 in the file: key(0, "driver") is "recent1.driver".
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
    // "demo.drv" becomes "demo", while a name that is just ".drv" stays whole, so the title does
    // not end up empty.
    if (shown.size() > 4 && endsWithIgnoringCase(shown, ".drv")) shown.resize(shown.size() - 4);
  }
  return shown.substr(0, TITLE_LIMIT);
}

// The pointer leads into games and holds only until that list changes.
const RecentGame* listed(const std::vector<RecentGame>& games, const std::string& driver) {
  for (const RecentGame& game : games)
    if (game.driver == driver) return &game;
  return nullptr;
}

// The title the user chose the game under, else the one it is listed with.
std::string titleForLoaded(const RecentGames& recent, const std::string& driver) {
  if (recent.requested.driver == driver) return titleOf(driver, recent.requested.title);
  const RecentGame* game = listed(recent.games, driver);
  return titleOf(driver, game ? game->title : "");
}

void writeList(RecentGames& recent, Choices& choices) {
  const std::vector<RecentGame>& games = recent.games;
  // Every slot is cleared first, so a list shorter than the stored one leaves no old entries
  // behind.
  for (int i = 0; i < RECENT_GAME_LIMIT; ++i) {
    choices.erase(key(i, "driver"));
    choices.erase(key(i, "title"));
  }
  for (int i = 0; i < int(games.size()); ++i) {
    choices.set(key(i, "driver"), games[size_t(i)].driver);
    choices.set(key(i, "title"), games[size_t(i)].title);
  }
  std::string error;
  if (writeRunChoices(choices, &error) || recent.writeFailureShown) return;
  recent.writeFailureShown = true;
  platformMessageBox(("The recent games could not be saved: " + error).c_str(), "Error");
}

// Entries of the file that cannot be offered: named to the user, left out.
void takeFromFile(std::vector<RecentGame>& games, const Choices& choices, std::string* rejected) {
  for (int i = 0; i < RECENT_GAME_LIMIT; ++i) {
    const std::string* driver = choices.find(key(i, "driver"));
    const std::string* title = choices.find(key(i, "title"));
    // A title without a driver is dropped, and the gap closes: recent1 and recent3 alone become
    // entries 0 and 1.
    if (!driver) continue;
    if (!isPlainDriverName(*driver)) {
      rejected->append("\n").append(key(i, "driver")).append(" '").append(*driver);
      rejected->append("' is not a plain driver file name.");
      continue;
    }
    // Of two slots with the same driver the first, more recent one stays.
    if (!listed(games, *driver)) games.push_back({*driver, titleOf(*driver, title ? *title : "")});
  }
}

}  // namespace

void readRecentGames(RecentGames& recent, Choices& choices) {
  std::string fault, rejected;
  recent.games.clear();
  choices = readRunChoices(choices.path, &fault);
  takeFromFile(recent.games, choices, &rejected);
  // The file's name is put in front only when the read reported no fault of its own.
  if (!rejected.empty()) fault += (fault.empty() ? std::string(CHOICES_FILE_NAME) + ":" : "") + rejected;
  if (!fault.empty()) platformMessageBox(fault.c_str(), "Message");
}

void noteLoadRequest(RecentGames& recent, const std::string& driver, const std::string& title) {
  recent.requested = {driver, title};
}

void noteLoadedGame(RecentGames& recent, Choices& choices) {
  if (!engineGameLoaded()) {
    recent.noted.clear();
    return;
  }
  if (recent.noted == engineGameName()) return;
  // Noted before the name is checked, so a name that is turned down is not looked at again on each
  // call.
  recent.noted = engineGameName();
  if (!isPlainDriverName(recent.noted)) return;
  // The title is looked up before the old entry goes, since it may come from that entry.
  RecentGame game{recent.noted, titleForLoaded(recent, recent.noted)};
  std::vector<RecentGame>& games = recent.games;
  std::erase_if(games, [&](const RecentGame& old) { return old.driver == game.driver; });
  games.insert(games.begin(), game);
  if (games.size() > RECENT_GAME_LIMIT) games.resize(RECENT_GAME_LIMIT);
  writeList(recent, choices);
}

std::string recentGameCaption(const RecentGames& recent, int index) {
  if (index < 0 || index >= int(recent.games.size())) return "";
  std::string caption = "&";
  // A single digit is enough for RECENT_GAME_LIMIT entries; index 0 titled "Cut & Run" gives "&1
  // Cut && Run".
  caption += char('1' + index);
  caption += ' ';
  for (char c : recent.games[size_t(index)].title) {
    caption += c;
    if (c == '&') caption += c;
  }
  return caption;
}
