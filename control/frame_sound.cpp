/*
 * Turns the board's samples into one frame at the host's rate through a single shared output
 * stage, and holds the result until the next frame ends. frameSoundStart has to open the stage
 * first; while it is closed, a frame ends with no samples, the rate reads 0 and a trim is dropped.
 */
#include "control/frame_sound.h"

#include "base/settings.h"
#include "machine/game_sound.h"

static_assert(MIN_SAMPLE_RATE == int32_t(SOUND_MIN_RATE) && MAX_SAMPLE_RATE == int32_t(SOUND_MAX_RATE));
static_assert(MAX_VOLUME == SOUND_MAX_VOLUME);

namespace {

SoundOutput output;
bool outputOpen = false;
uint32_t boardSeen = 0;  // the start of the board's sound the output last followed
SoundSamples lastFrame{nullptr, 0};

void closeOutput() {
  if (outputOpen) soundOutputClose(output);
  outputOpen = false;
}

}  // namespace

void frameSoundStart() {
  lastFrame = SoundSamples{nullptr, 0};
  if (!settings.sound) return closeOutput();
  // A stage already open at the wanted rate is kept, and the restart below readies it for the new
  // run.
  if (!outputOpen || output.rate != uint32_t(settings.sampleRate)) {
    closeOutput();
    outputOpen = soundOutputOpen(output, uint32_t(settings.sampleRate));
  }
  if (!outputOpen) return;
  soundOutputSetVolume(output, settings.volume);
  soundOutputRestart(output);
}

void frameSoundEnd() {
  SoundBoard* board = gameSoundBoard();
  if (!outputOpen) {
    // The board runs with the output closed too, so its samples are discarded at each frame's end.
    if (board) soundBoardClearSamples(*board);
    lastFrame = SoundSamples{nullptr, 0};
    return;
  }
  if (!board) {
    lastFrame = soundOutputSilentFrame(output);
    return;
  }
  // A new game's board, or one loaded from a state, starts from silence, not
  // from the sound the converter holds.
  if (gameSoundStarts() != boardSeen) {
    boardSeen = gameSoundStarts();
    soundOutputRestart(output);
  }
  SoundSamples made = soundBoardSamples(*board);
  lastFrame = soundOutputFrame(output, made.data, made.count);
  // Cleared only after the conversion has read them, so that no sample is played twice.
  soundBoardClearSamples(*board);
}

void frameSoundClose() {
  closeOutput();
  lastFrame = SoundSamples{nullptr, 0};
}

SoundSamples frameSoundSamples() { return lastFrame; }
uint32_t frameSoundRate() { return outputOpen ? output.rate : 0; }

void frameSoundSetTrim(double trim) {
  if (outputOpen) soundOutputSetTrim(output, trim);
}

int32_t clampedVolume(int32_t volume) { return volume < 0 ? 0 : volume > MAX_VOLUME ? MAX_VOLUME : volume; }

void frameSoundSetVolume(int32_t volume) {
  // Stored even while the output is closed, so that the next frameSoundStart applies it.
  settings.volume = clampedVolume(volume);
  if (!outputOpen) return;
  soundOutputSetVolume(output, settings.volume);
  soundOutputRestart(output);
}
