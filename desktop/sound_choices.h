// The sound set-up dialog's values, remembered across runs in the menu-choices
// file (desktop/choices_file.h) as sound.enabled (yes or no), sound.sampleRate
// and sound.volume. Only values that differ from bravik.ini's are kept, and
// at start-up they take precedence over bravik.ini's Sound, SampleRate and
// Volume.
#pragma once
#include <cstdint>

struct SoundValues {
  int32_t sound, sampleRate, volume;
};

// At start-up, once the choices file has been read (readRecentGames): notes
// bravik.ini's values and puts the remembered ones in the settings. A value
// that is no valid one is passed over with a line in the message log.
void takeSoundChoices();
// After the dialog applied new values: keeps those that differ from
// bravik.ini's, forgets the others, and writes the file when that changed
// it. A file that cannot be written is named in a message box.
void keepSoundChoices(const SoundValues& values);
// Program start: bravik.ini's values are the defaults again (tests).
void resetSoundChoices();
