// The sound board as the "Lyd" window shows it: the YM2151's channels and
// timers from its registers, the OKI's voices, the latches and the bank.
#include "control/chip_view.h"
#include "control/game.h"
#include "machine/game_sound.h"

namespace {

// Register 0x14: the timers' load and IRQ enable bits.
constexpr uint8_t LOAD_A = 0x01, LOAD_B = 0x02, IRQ_A = 0x04, IRQ_B = 0x08;

InspectFmChannel fmChannel(const Ym2151& chip, uint32_t c) {
  const uint8_t* r = chip.registers;
  InspectFmChannel ch{};
  // Slots: M1 = c, M2 = c + 8, C1 = c + 16, C2 = c + 24; the key-on
  // register's bits go M1, C1, M2, C2.
  const uint32_t keyOrder[4] = {c, c + 16, c + 8, c + 24};
  for (uint32_t i = 0; i < 4; ++i) {
    uint8_t key = chip.operators[keyOrder[i]].key;
    ch.operatorsOn |= uint8_t((key & 1) << i);
    ch.keyOn = ch.keyOn || key != 0;
  }
  ch.keyCode = r[0x28 + c] & 0x7F;
  ch.keyFraction = r[0x30 + c] >> 2;
  ch.algorithm = r[0x20 + c] & 7;
  ch.feedback = (r[0x20 + c] >> 3) & 7;
  ch.left = (r[0x20 + c] & 0x40) != 0, ch.right = (r[0x20 + c] & 0x80) != 0;
  for (uint32_t i = 0; i < 4; ++i) ch.totalLevels[i] = r[0x60 + 8 * i + c] & 0x7F;
  return ch;
}

// The phrase a voice plays: the table entry whose last byte is the voice's
// and whose first lies at or before where it stands.
int32_t phraseOf(const OkiVoice& voice, OkiRom rom) {
  if (!voice.playing && voice.end == 0) return -1;
  for (uint32_t n = 0; n < OKI_PHRASES && 8 * n + 6 <= rom.size; ++n) {
    const uint8_t* e = rom.bytes + 8 * n;
    uint32_t start = uint32_t(e[0] & 3) << 16 | uint32_t(e[1]) << 8 | e[2];
    uint32_t end = uint32_t(e[3] & 3) << 16 | uint32_t(e[4]) << 8 | e[5];
    if (end == voice.end && start <= voice.address && start <= end) return int32_t(n);
  }
  return -1;
}

}  // namespace

InspectSound inspectSound() {
  InspectSound s;
  const SoundBoard* board = gameLoaded ? gameSoundBoard() : nullptr;
  if (!board) return s;
  s.present = true;
  const Ym2151& ym = board->state.ym2151;
  for (uint32_t c = 0; c < 8; ++c) s.channels[c] = fmChannel(ym, c);
  uint8_t control = ym.registers[0x14];
  s.timerA = {uint32_t(ym.registers[0x10]) << 2 | (ym.registers[0x11] & 3), (control & LOAD_A) != 0,
              (control & IRQ_A) != 0, (ym.timerFlags & YM2151_STATUS_TIMER_A) != 0};
  s.timerB = {ym.registers[0x12], (control & LOAD_B) != 0, (control & IRQ_B) != 0,
              (ym.timerFlags & YM2151_STATUS_TIMER_B) != 0};
  for (int v = 0; v < OKI_VOICES; ++v) {
    const OkiVoice& voice = board->state.oki.voices[v];
    s.voices[v] = {voice.playing != 0, phraseOf(voice, board->samples), voice.attenuation, voice.address,
                   voice.end};
  }
  s.latches[0] = board->state.latches[0], s.latches[1] = board->state.latches[1];
  s.bank = board->state.bank;
  return s;
}
