// F12: the displayed picture (384 x 224, in the colours of the run's depth,
// as bravik-headless --png writes them) as a PNG file, snaps/SET-NNNN.png in
// the run's data folder, with SET the game's ROM set and NNNN the number
// after the highest there.
// The folder is made when missing; no file is ever written over.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* SNAPSHOT_FOLDER = "snaps";
constexpr int SNAPSHOT_NUMBER_LIMIT = 9999;

struct SnapshotResult {
  bool written = false;
  std::string path;   // the file written
  std::string error;  // why nothing was written
};
// Writes png as the next free folder/SET-NNNN.png. A file that cannot be
// written whole is removed again.
SnapshotResult writeSnapshot(const std::string& folder, const std::string& set,
                             const std::vector<uint8_t>& png);

// What F12 does: with a game loaded, the picture the display shows now (the
// engine's last drawn frame) is written in folder (the run's snaps/, made
// when missing) and the message log has a line; the file written comes back,
// for the title to name for a few seconds. A failure is named in a message
// box. Without a game nothing is written ("").
std::string takeSnapshot(const std::string& folder);
