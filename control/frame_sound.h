// The sound of each frame for the host: after the frame's two slices the
// output stage turns the sound board's samples into the frame's share at the
// output rate (16-bit mono): SampleRate x 25 / 1491 samples a frame, the
// fraction carried, times the rate trim. A game without a sound board gives
// the frame's share of silence; with "Sound no" nothing is made, and the
// board still runs, so that the game does not depend on the setting.
#pragma once
#include <cstdint>

#include "sound/sound_output.h"

// Opens the output stage at the settings' rate and volume when Sound is on,
// or closes it when it is off. The engine calls it (through emulationStart)
// before the first frame of a run.
void frameSoundStart();
// Closes the output stage: the end of a run.
void frameSoundClose();
// After the frame's slices; the emulation step calls it.
void frameSoundEnd();
// The last frame's samples; none while sound is off.
SoundSamples frameSoundSamples();
// The output rate in Hz; 0 while sound is off.
uint32_t frameSoundRate();
// For the host's audio: the rate trim (a ratio close to 1, see sound_output.h) and the volume 0-100.
void frameSoundSetTrim(double trim);
void frameSoundSetVolume(int32_t volume);
// A volume kept within 0-100.
int32_t clampedVolume(int32_t volume);
