// The recent games of the "&Spill" menu: the last five games loaded, the most
// recent first; choosing one loads it again. They are kept across runs in the
// menu-choices file (desktop/choices_file.h) as recent1.driver, recent1.title,
// ..., recent5.title.
#pragma once
#include <string>
#include <vector>

constexpr int RECENT_GAME_LIMIT = 5;

struct RecentGame {
  std::string driver;  // the name the load is given, "demo.drv"
  std::string title;   // as the menu shows it
};
const std::vector<RecentGame>& recentGames();

// Reads the list from the choices file in the current directory and shows
// it in the menu. A faulty file is named in a message box.
void readRecentGames();
// The title a load the user asked for is listed under, once it succeeds.
void noteLoadRequest(const std::string& driver, const std::string& title);
// Called at every present: a game loaded since the last call goes to the top
// of the list, which is shown and written to the file.
void noteLoadedGame();
// Leaves the load command for entry index (0 = the most recent).
void chooseRecentGame(int index);
// The menu caption of entry index: "&1 " and the title, its "&" doubled.
std::string recentGameCaption(int index);
// Program start: no list, nothing noted (tests).
void resetRecentGames();
