// The sound set-up dialog's values, remembered across runs in the menu-choices
// file (desktop/choices_file.h) as sound.enabled (yes or no), sound.sampleRate
// and sound.volume. Only values that differ from bravik.ini's are kept, and
// at start-up they take precedence over bravik.ini's Sound, SampleRate and
// Volume.
#pragma once
#include "control/engine.h"
#include "desktop/choices_file.h"

struct SoundChoices {
  EngineSoundSettings fromIni{true, 48000, 100};  // bravik.ini's values
};

// At start-up, once the choices file has been read: notes bravik.ini's
// values and gives the engine the remembered ones. A value that is no valid
// one is passed over with a line in the message log.
void takeSoundChoices(SoundChoices& sound, const Choices& choices);
// After the dialog applied new values: keeps those that differ from
// bravik.ini's, forgets the others, and writes the file when that changed
// it. A file that cannot be written is named in a message box.
void keepSoundChoices(const SoundChoices& sound, Choices& choices, const EngineSoundSettings& values);
