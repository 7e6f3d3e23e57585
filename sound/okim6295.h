// The OKI MSM6295 ADPCM sample player of the CPS-1 sound board: four voices
// that play phrases of 4-bit ADPCM from a sample ROM of up to 256 KiB.
//
// The sample ROM starts with the phrase table: 128 entries of 8 bytes, entry n
// at address n * 8, holding the 18-bit address of the phrase's first byte
// (bytes 0-2, high byte first; only bits 0-1 of byte 0 count) and of its last
// byte (bytes 3-5); bytes 6-7 are unused. Every ROM byte holds two samples,
// the high nibble first.
//
// The Z80 talks to the chip through one byte port:
//   write  1xxxxxxx  play, first byte: phrase number in bits 0-6; the next
//                    byte written is always the second byte
//          vvvvaaaa  play, second byte: voices in bits 4-7 (bit 4 = voice 0),
//                    attenuation 0-8 in bits 0-3 (0, -3.2, -6.0, -9.2,
//                    -12.0, -14.5, -18.0, -20.5, -24.0 dB; the data sheet
//                    names no level above 8: 9-15 play as 8)
//          0vvvvxxx  stop the voices in bits 3-6 (bit 3 = voice 0)
//   read   1111vvvv  bit n set while voice n plays
// and pin 7 selects the output rate: clock / 132 when high (from reset),
// clock / 165 when low. On the CPS-1 sound board the Z80 finds the port at
// 0xF002 and pin 7 on bit 0 of its writes to 0xF006.
//
// The state is one plain record, so a save state is a copy of it; the sample
// ROM stays with the caller and is passed to the calls that read it. Nothing
// is ever read outside the ROM's size: a phrase that runs past the end of the
// ROM keeps its voice busy until its last address and is silent there.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t OKI_CLOCK_HZ = 1000000;  // the CPS-1 sound board's crystal divided down
constexpr int OKI_VOICES = 4;
constexpr int OKI_PHRASES = 128;
constexpr uint32_t OKI_PHRASE_TABLE_SIZE = OKI_PHRASES * 8;
constexpr uint32_t OKI_ADDRESS_SPACE = 1u << 18;  // bytes the chip can address
constexpr uint32_t OKI_DIVIDER_PIN7_HIGH = 132;   // chip clocks per output sample
constexpr uint32_t OKI_DIVIDER_PIN7_LOW = 165;
constexpr int OKI_ATTENUATION_LEVELS = 9;  // 0 dB to -24 dB; levels 9-15 play as level 8
constexpr int OKI_SAMPLE_MIN = -2048;      // the decoder's 12-bit range
constexpr int OKI_SAMPLE_MAX = 2047;
constexpr int OKI_STEP_COUNT = 49;

// The sample ROM as the caller holds it.
struct OkiRom {
  const uint8_t* bytes;
  size_t size;
};

// The adaptive decoder of one voice: the 12-bit output and the position in
// the 49-entry step-size table. Every phrase starts from signal 0, index 0.
struct OkiAdpcm {
  int16_t signal;
  uint8_t stepIndex;
};

struct OkiVoice {
  uint8_t playing;      // nonzero while the voice plays a phrase
  uint8_t attenuation;  // the level of the play command, 0-15 as written
  uint8_t lowNibble;    // nonzero when the next sample is the low nibble of the byte at address
  uint32_t address;     // the byte being played
  uint32_t end;         // the phrase's last byte
  OkiAdpcm adpcm;
};

struct Okim6295 {
  OkiVoice voices[OKI_VOICES];
  uint32_t clockHz;
  uint8_t pin7;           // nonzero: clock / 132
  uint8_t phraseLatched;  // nonzero after the first byte of a play command
  uint8_t phrase;         // the phrase number of that first byte
};

// Power-on state: all voices idle, pin 7 high, no command half written.
void okiReset(Okim6295& chip, uint32_t clockHz = OKI_CLOCK_HZ);

// One byte written by the Z80. The second byte of a play command reads the
// phrase table: an entry outside the ROM, or one whose end lies before its
// start, starts nothing. A play command leaves a busy voice playing what it
// plays.
void okiWrite(Okim6295& chip, uint8_t value, OkiRom rom);
// The byte the Z80 reads: bits 4-7 set, bit n set while voice n plays.
uint8_t okiStatus(const Okim6295& chip);
void okiSetPin7(Okim6295& chip, bool high);

// Chip clocks per output sample (132 or 165) and the output rate in Hz.
uint32_t okiClocksPerSample(const Okim6295& chip);
double okiOutputRate(const Okim6295& chip);

// The next count output samples at the chip's own rate. The output is the sum
// of the four voices, each its 12-bit sample times its attenuation gain times
// 4: one voice at 0 dB spans -8192..8188, all four together at most the full
// 16-bit range, so the sum never clips. Commands and status reads act between
// samples: a caller that generates up to the Z80's present time before each
// of them gives the program the status it would see on the board.
void okiGenerate(Okim6295& chip, OkiRom rom, int16_t* out, size_t count);

// One decoder step on a 4-bit code (bit 3 the sign, bits 0-2 the magnitude):
// the new 12-bit signal. Our ADPCM encoder uses the same step, so what it
// encodes is exactly what the chip plays.
int okiAdpcmDecode(OkiAdpcm& decoder, unsigned nibble);
// The gain of an attenuation level in 1/256 (level 0 = 256).
int okiAttenuationGain(unsigned level);

// The record in a save state: OKI_STATE_SIZE bytes of a fixed little-endian
// layout (a change of it changes the size). A load is refused, leaving the
// chip as it was, on a wrong size or a value the chip cannot hold: a flag
// other than 0 or 1, an attenuation above 15, a phrase number above 127, an
// address beyond 18 bits or past its phrase's end, a decoder signal or step
// outside its range, a clock of 0.
constexpr uint32_t OKI_STATE_SIZE = 63;
uint32_t okiStateSize();
void okiSaveState(const Okim6295& chip, uint8_t* out);
bool okiLoadState(Okim6295& chip, const uint8_t* in, uint32_t size);
