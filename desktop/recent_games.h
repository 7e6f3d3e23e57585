// The recent games of the "&Spill" menu: the last five games loaded, the most
// recent first; choosing one loads it again. They are kept across runs in the
// menu-choices file (desktop/choices_file.h) as recent1.driver, recent1.title,
// ..., recent5.title.
#pragma once
#include <string>
#include <vector>

#include "desktop/choices_file.h"

constexpr int RECENT_GAME_LIMIT = 5;

struct RecentGame {
  std::string driver;  // the name the load is given, "demo.drv"
  std::string title;   // as the menu shows it
};

struct RecentGames {
  std::vector<RecentGame> games;
  std::string noted;               // the game seen loaded at the last look
  RecentGame requested;            // the load the user asked for last
  bool writeFailureShown = false;  // one message a run is enough
};

// Reads the choices file at choices.path into choices (once a run: every
// remembered choice comes from this copy) and takes the list from it. A
// faulty file is named in a message box.
void readRecentGames(RecentGames& recent, Choices& choices);
// The title a load the user asked for is listed under, once it succeeds.
void noteLoadRequest(RecentGames& recent, const std::string& driver, const std::string& title);
// Called before every present: a game loaded since the last call goes to the
// top of the list, which is written to the file.
void noteLoadedGame(RecentGames& recent, Choices& choices);
// The menu caption of entry index: "&1 " and the title, its "&" doubled.
std::string recentGameCaption(const RecentGames& recent, int index);
