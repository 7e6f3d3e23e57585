// Test and tool controls of the headless backend: no display; message boxes
// are recorded (and optionally echoed) and answered at once, titles are
// recorded, and key state is scripted.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct HeadlessMessageBox {
  std::string text;
  std::string caption;
};

const std::vector<HeadlessMessageBox>& headlessMessageBoxes();
const std::vector<std::string>& headlessTitles();
const std::string& headlessCurrentTitle();
void headlessClearRecords();

// Every message box is also written to this stream as "caption: text" (none
// when null, the default).
void headlessEchoMessageBoxes(FILE* stream);

// Holds a key down (true) or releases it (false). Pressing a key also notes
// it as "pressed since the last query".
void headlessSetKey(int virtualKey, bool down);
// A press and release between two queries: only the "pressed since" note.
void headlessTapKey(int virtualKey);
void headlessReleaseAllKeys();
