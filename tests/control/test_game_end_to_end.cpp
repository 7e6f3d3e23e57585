// A whole small game built from scratch: driver file, a 68000 program made by
// the cross assembler, graphics ROMs, packed into zip archives by Info-ZIP
// and by Python, with a parent archive. Loading it runs init and reset; the
// program then drives the palette, the video registers, row scroll, the
// EEPROM and reads the input ports, and waits with STOP, counting its
// level-2 interrupts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/settings.h"
#include "control/emulation.h"
#include "control/game.h"
#include "control/input_ports.h"
#include "cpu68k/cpu68k.h"
#include "machine/eeprom.h"
#include "platform/headless/headless_platform.h"
#include "tests/test_support.h"
#include "tools/headless/runner.h"
#include "video/frame_buffer.h"
#include "video/video.h"

namespace {

// Numbers are hexadecimal. The even/odd pair fills graphics offsets 0-7fff and gfx3.bin the rest
// up to 0x10000; the program pair fills 0-fff, and data.bin sits at 0x1000 inside the 0x2000 of
// ROM. The scroll 3 count of 100 in the configuration is above the 4 tiles decoded, which lets the
// test see it cut. The configuration ends after 28 tokens with a newline, so a clock line can
// follow.
const char* const DRIVER = R"([general] GAMENAME "End To End" DIRECTORY e2e PARENT base
[graphics] gfx 10000
  LOADROMEVENODD gfx1.bin GFX2.BIN 4000 0
  LOADROM gfx3.bin 8000 8000
  DECODECHARS 40 0 8
  DECODESPRITES 10 1000 8 200
  DECODESCROLL2 10 2000 8 200
  DECODESCROLL3 4 8000 8 200
ROMSIZE 2000
[program] LOADROMEVENODD PROG.EVN prog.odd 800 0 LOADROM16SWAP data.bin 100 1000
[programRegions] 0 1fff MAINROM ff0000 ffffff MAINRAM
[dataReadByteRegions] 0 1fff MAINROM ff0000 ffffff MAINRAM 800000 80001f INPUTPORT1 804000 804001 INPUTPORT2
  660000 6607ff ROWSCROLLRAM 800100 8001ff VIDEOPORTS
[dataReadWordRegions] 0 1fff MAINROM ff0000 ffffff MAINRAM 804000 804001 INPUTPORT2 800100 8001ff VIDEOPORTS
  900800 9027ff PALETTERAM
[dataWriteByteRegions] ff0000 ffffff MAINRAM 804040 804041 EEPROM 660000 6607ff ROWSCROLLRAM
[dataWriteWordRegions] ff0000 ffffff MAINRAM 800100 8001ff VIDEOPORTS 900800 9027ff PALETTERAM
[configuration] lc 66 s1b 0 s1c 40 s2b 0 s2c 10 s3b 0 s3c 100 pm 68 6a 6c 6e masks 0 8 10 0 x 0 fs 1
)";

// Port values that write 0xA5 to EEPROM address 5: select, then each bit with
// the clock low and high, then deselect.
std::string eepromSequence() {
  // A leading 0, the start bit and the write opcode 01; then seven address bits for 5; then the
  // eight data bits of 0xA5, high bit first.
  std::string bits =
      "0101"
      "0000101"
      "10100101";
  std::string out = "0x00";
  for (char b : bits) {
    int bit = b - '0';
    // Bit 7 is the select, bit 6 the clock and bit 0 the data, so a 1 becomes 0x81 and then 0xC1.
    // The 19 bits give 38 values, and with the zero at each end the table is 40 bytes long.
    out += ", " + std::to_string(0x80 | bit) + ", " + std::to_string(0xC0 | bit);
  }
  return out + ", 0x00";
}

// The long words at 0 and 4 give the stack and the start address, and 0x68 is the 68000's level-2
// autovector. dbra runs its loop once more than the count in d7, hence the 1 taken off the table's
// length. 0xBEEF is stored last, as the sign that the steps before it are done. STOP loads 0x2000
// into the status register, which lowers the interrupt mask to 0 so that level 2 gets through;
// after rte the branch goes back to STOP.
std::string program() {
  return R"(    .text
    .long 0x00FFFFF0
    .long start
    .org 0x68
    .long level2
    .org 0x100
start:
    move.w #0x7F00, 0x900800
    move.w #0xFFFF, 0x900802
    move.w #0x8F0F, 0x900804
    move.w #0x1234, 0x80010C
    move.w #0x0001, 0x800122
    move.b #0xAB, 0x660000
    move.b 0x800000, %d0
    move.w 0x804000, %d1
    move.w 0x1000, %d2
    move.b %d0, 0xFF0000
    move.w %d1, 0xFF0002
    move.w %d2, 0xFF0004
    lea eeprom_seq(%pc), %a0
    move.w #(eeprom_end - eeprom_seq - 1), %d7
1:  move.b (%a0)+, 0x804041
    dbra %d7, 1b
    move.w #0xBEEF, 0xFF0006
2:  stop #0x2000
    bra.s 2b
level2:
    addq.l #1, 0xFF0010
    rte
eeprom_seq:
    .byte )" +
         eepromSequence() + R"(
eeprom_end:
)";
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A linear congruential generator with a fixed seed, so each run builds the same ROMs. The byte
// comes from bits 16-23, because the low bits of such a generator repeat after short periods.
std::string bytePattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  uint32_t x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = char(x >> 16);
  }
  return s;
}

// The pen of pixel k of a plane group, worked out here independently.
int pen(const std::string& image, size_t g, size_t plane, int k) {
  // k counts from the left, so pixel 0 is bit 7 of its byte. The planes at g, g+1, g+plane and
  // g+plane+1 weigh 1, 2, 4 and 8; four set bits give 15, the transparent pen.
  auto bit = [&](size_t at) { return (uint8_t(image[at]) >> (7 - k)) & 1; };
  return 8 * bit(g + plane + 1) + 4 * bit(g + plane) + 2 * bit(g + 1) + bit(g);
}

struct Packer {
  const char* label;
  // False packs with the zip command, true with Python's zipfile; the driver and the expected
  // results are the same for both.
  bool python;
};

void PrintTo(const Packer& p, std::ostream* out) { *out << p.label; }

class GameBuild : public testing::Test {
 protected:
  void SetUp() override {
    // GoogleTest runs TearDown even after a skip here, so the calls there are also made when the
    // directory was not entered and the log was not opened.
    if (!run("m68k-linux-gnu-as --version >/dev/null 2>&1") || !run("zip -v >/dev/null 2>&1") ||
        !run("python3 -c 'import zipfile' >/dev/null 2>&1"))
      GTEST_SKIP() << "the m68k cross binutils, zip or python3 are missing";
    dir.enter();
    resetSettings();
    headlessClearRecords();
    messageLogOpen(std::nullopt);
  }
  void TearDown() override {
    unloadGame();
    messageLogClose();
    resetSettings();
    dir.leave();
  }

  // A failed ASSERT leaves only this function, so callers have to test HasFatalFailure before they
  // go on. Besides the files it fills gfx1 to gfx3 and image, from which expectDecodedTiles works
  // out its values.
  void buildGame(bool python) {
    writeFile("prog.s", program());
    // Linking at address 0 turns the .org positions into absolute addresses, so the vectors stand
    // at the start of the raw binary.
    ASSERT_TRUE(run(
        "m68k-linux-gnu-as -m68000 -o prog.o prog.s && m68k-linux-gnu-ld -Ttext=0 -e 0 -o prog.elf prog.o "
        "&& m68k-linux-gnu-objcopy -O binary prog.elf prog.bin"));
    std::string code = readFile("prog.bin");
    ASSERT_LE(code.size(), 0x1000u);
    // Padded to 0x1000 so that each half has the 0x800 bytes the driver asks for. The 68000 is
    // big-endian, so the even half holds the high byte of each word.
    code.resize(0x1000, '\0');
    std::string even, odd;
    for (size_t i = 0; i < code.size(); i += 2) {
      even.push_back(code[i]);
      odd.push_back(code[i + 1]);
    }
    std::filesystem::create_directories("pack/gfx");
    writeFile("pack/PROG.EVN", even);
    writeFile("pack/prog.odd", odd);
    // The file holds 34 12, and LOADROM16SWAP exchanges the two, so the program reads 0x1234 at
    // 0x1000. The zeros fill the file up to the driver's 0x100 bytes.
    writeFile("pack/data.bin", std::string("\x34\x12", 2) + std::string(0xFE, '\0'));
    gfx1 = bytePattern(0x4000, 1);
    gfx2 = bytePattern(0x4000, 2);
    gfx3 = bytePattern(0x8000, 3);
    // Interleaved, this range covers image bytes 0x200-0x28F. Characters start 16 bytes apart, but
    // one reads up to 23 bytes past its start, so character 39 at 0x270 reaches 0x287; stopping at
    // 0x140 would leave its last bytes to the pattern.
    for (size_t i = 0x100; i < 0x148; ++i) gfx1[i] = gfx2[i] = '\xFF';  // characters 32-39 all pen 15
    writeFile("pack/gfx/gfx1.bin", gfx1);
    writeFile("pack/GFX2.BIN", gfx2);
    writeFile("pack/gfx3.bin", gfx3);
    std::filesystem::create_directory("roms");
    // Both ways mix stored and deflated entries in e2e.zip, put gfx1.bin in a folder that the
    // driver does not name, and leave data.bin to the parent archive alone.
    if (python) {
      writeFile(
          "pack.py",
          "import zipfile\n"
          "S, D = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED\n"
          "with zipfile.ZipFile('../roms/e2e.zip', 'w') as z:\n"
          "    for name, how in [('PROG.EVN', S), ('prog.odd', D), ('gfx/gfx1.bin', D), ('GFX2.BIN', S),"
          " ('gfx3.bin', D)]:\n"
          "        z.write(name, compress_type=how)\n"
          "with zipfile.ZipFile('../roms/base.zip', 'w', D) as z:\n"
          "    z.write('data.bin')\n");
      ASSERT_TRUE(run("cd pack && python3 ../pack.py"));
    } else {
      ASSERT_TRUE(run(
          "cd pack && zip -q -0 ../roms/e2e.zip PROG.EVN GFX2.BIN && "
          "zip -q -9 ../roms/e2e.zip prog.odd gfx/gfx1.bin gfx3.bin && zip -q ../roms/base.zip data.bin"));
    }
    std::filesystem::create_directory("drv");
    writeFile("drv/e2e.drv", DRIVER);
    settings.romdir = "roms/";
    image.assign(0x10000, '\0');
    // The layout expected of the even/odd load: gfx1.bin, named first in the driver, lands on the
    // odd offsets and GFX2.BIN on the even ones.
    for (size_t i = 0; i < 0x4000; ++i) {
      image[2 * i] = gfx2[i];
      image[2 * i + 1] = gfx1[i];
    }
    image.replace(0x8000, 0x8000, gfx3);
  }

  void expectDecodedTiles() {
    ASSERT_EQ(gameGraphics.scroll1.count, 0x40u);
    int transparent = 0;
    // Each character decodes to 64 bytes, one pen to a byte, and counts as transparent when all of
    // them are 15.
    for (size_t c = 0; c < 0x40; ++c) {
      bool allClear = true;
      for (size_t r = 0; r < 8; ++r) {
        for (int k = 0; k < 8; ++k) {
          int expected = pen(image, 16 * c + 2 * r, 8, k);
          allClear = allClear && expected == 15;
          ASSERT_EQ(gameGraphics.scroll1.pixels[64 * c + 8 * r + size_t(k)], expected)
              << c << " " << r << " " << k;
        }
      }
      transparent += allClear;
    }
    EXPECT_EQ(transparent, 8);
    ASSERT_EQ(gameGraphics.scroll2.count, 0x10u);
    for (size_t t = 0; t < 0x10; ++t) {
      // Tiles are 32 bytes apart and 16 pixels wide. For row 0 of tile 1 the left eight pixels
      // come from 0x2220 and the right eight from 0x2020.
      size_t s = 0x2000 + 32 * t;
      for (size_t r = 0; r < 16; ++r) {
        for (int k = 0; k < 8; ++k) {
          const uint8_t* row = gameGraphics.scroll2.pixels + 256 * t + 16 * r;
          ASSERT_EQ(row[k], pen(image, s + 0x200 + 2 * r, 8, k));  // the half area comes first
          ASSERT_EQ(row[8 + k], pen(image, s + 2 * r, 8, k));
        }
      }
    }
    ASSERT_EQ(gameGraphics.scroll3.count, 4u);
    // Only the last row of the last tile is compared, the far end of the decoded pixels: it starts
    // at 1024 * 3 + 32 * 31 = 4064 of 4096. Its first two groups of eight come from the 0x200 area
    // and the base, the next two from the same places two bytes further on.
    size_t s = 0x8000 + 128 * 3, r = 31;
    const uint8_t* row = gameGraphics.scroll3.pixels + 1024 * 3 + 32 * r;
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(row[k], pen(image, s + 0x200 + 4 * r, 8, k));
      EXPECT_EQ(row[8 + k], pen(image, s + 4 * r, 8, k));
      EXPECT_EQ(row[16 + k], pen(image, s + 0x200 + 4 * r + 2, 8, k));
      EXPECT_EQ(row[24 + k], pen(image, s + 4 * r + 2, 8, k));
    }
  }

  // The level-2 handler's count: a 68000 long word at 0xFF0010, in MAINRAM's
  // host layout.
  static uint32_t interruptsTaken() { return ramWord(0x10) << 16 | ramWord(0x12); }
  // Within a word the low byte lies at the even offset, so 0xBEEF at offset 6 is stored as EF BE.
  // A long word still has its high word first.
  static uint32_t ramWord(size_t offset) {
    return uint32_t(board.mainRam[offset] | board.mainRam[offset + 1] << 8);
  }

  TempDir dir;
  // image is the graphics area as it should stand after loading, before the tiles are decoded from
  // it.
  std::string gfx1, gfx2, gfx3, image;
};

class EndToEnd : public GameBuild, public testing::WithParamInterface<Packer> {};

TEST_P(EndToEnd, LoadsRunsAndStores) {
  buildGame(GetParam().python);
  if (HasFatalFailure()) return;
  testing::internal::CaptureStdout();
  int loaded = loadGame("e2e").failure ? 0 : 1;
  std::string output = testing::internal::GetCapturedStdout();
  ASSERT_EQ(loaded, 1) << output;
  EXPECT_TRUE(headlessMessageBoxes().empty());
  EXPECT_EQ(headlessCurrentTitle(), "Bravik32 0.1.5");
  EXPECT_EQ(output.substr(0, 20), "Loading End To End \n");
  EXPECT_EQ(output.back(), '\n');
  expectDecodedTiles();

  EngineInput held{};
  setScriptKey(held, SCRIPT_F3, true);
  setScriptKey(held, SCRIPT_X, true);
  // The keys are held before the CPU runs, because the program reads each port just once, near its
  // start.
  inputPortsSetState(held);
  for (int slice = 0; slice < 3; ++slice) cpuRun(66666);

  const uint8_t* ram = board.mainRam;
  auto word = [&](size_t offset) { return ram[offset] | ram[offset + 1] << 8; };
  ASSERT_EQ(word(6), 0xBEEF) << "the program did not finish";
  // Held keys read as 0 bits: F3 clears bit 0 and X clears bit 4. The program stores this byte at
  // the even address 0xFF0000, which is offset 1 in the host layout.
  EXPECT_EQ(ram[1], 0xFE);     // INPUTPORT1 byte at 0x800000: system port with F3
  EXPECT_EQ(word(2), 0xFFEF);  // INPUTPORT2 word: player 1 with X
  EXPECT_EQ(word(4), 0x1234);  // the word loaded from the parent archive
  // In the 3:3:2 form 0x7F00 becomes 0x60 (red 3 of 7), 0xFFFF full white, and 0x8F0F becomes 0x82
  // (red 4, blue 2).
  EXPECT_EQ(board.colourTable[0], 0x60);
  EXPECT_EQ(board.colourTable[1], 0xFF);
  EXPECT_EQ(board.colourTable[2], 0x82);
  // Unlike main RAM, the video registers hold the high byte of a word first.
  EXPECT_EQ(board.videoRegisters[0x0C], 0x12);
  EXPECT_EQ(board.videoRegisters[0x0D], 0x34);
  EXPECT_EQ(video.scroll1X, 0x1234);
  EXPECT_EQ(video.rowScrollEnabled, 1);
  EXPECT_EQ(board.rowScrollRam[0], 0xAB);
  EXPECT_EQ(videoConfig.layerControlOffset, 0x66u);
  EXPECT_EQ(videoConfig.scroll1TileCount, 0x40u);
  EXPECT_EQ(videoConfig.scroll3TileCount, 4u);  // cut to the tiles decoded
  EXPECT_EQ(videoConfig.priorityMaskOffsets[3], 0x6Eu);
  EXPECT_EQ(videoConfig.scroll2EnableMask, 8u);
  EXPECT_EQ(videoConfig.scroll3EnableMask, 0x10u);
  EXPECT_EQ(videoConfig.forceScroll2, 1u);

  // The program has already written 0xA5 to the device, yet the file still has the blank record
  // made at load; the new byte reaches it at unload.
  EXPECT_EQ(readFile("e2e.EPM"), std::string(128, '\xFF'));
  unloadGame();
  std::string stored = readFile("e2e.EPM");
  ASSERT_EQ(stored.size(), 128u);
  EXPECT_EQ(uint8_t(stored[5]), 0xA5);
  EXPECT_EQ(stored.substr(0, 5), std::string(5, '\xFF'));

  messageLogFlush();
  std::string log = readFile("bravik.log");
  for (const char* line :
       {"Switching to 8 Mhz\r\n", "Allocating 65536 bytes for Undecoded graphics...Ok!\r\n",
        "Allocating 4096 bytes for Decoded scroll 1...Ok!\r\n", "Allocating 8192 bytes for Rom...Ok!\r\n",
        "Transparent chars: 8/64\r\n", "Opaque      tiles16: "}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

// A saved state of the whole small game: the frames after a load run as the
// frames after the save did (its interrupt count, palette, video registers,
// row scroll and the EEPROM byte it wrote included), and the state is the
// same machine again after them. The EEPROM's device is saved mid-command
// too: a state taken while a read is shifting out loads into the same read.
TEST_F(GameBuild, AStateCarriesTheGameOnFrameForFrame) {
  buildGame(true);
  if (HasFatalFailure()) return;
  testing::internal::CaptureStdout();
  bool loaded = !loadGame("e2e").failure;
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded);
  std::vector<uint8_t> frame(FRAME_BUFFER_SIZE);
  // A 64-bit FNV-1a hash of the picture, so the frames of two runs can be compared without keeping
  // the pictures.
  auto hashOf = [&] {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t byte : frame) hash = (hash ^ byte) * 0x100000001b3ull;
    return hash;
  };
  auto state = [] {
    std::vector<uint8_t> bytes(engineStateSize());
    // EXPECT and not ASSERT, since a failed ASSERT returns without a value and this lambda has to
    // return one.
    EXPECT_FALSE(engineSaveState(bytes.data(), uint32_t(bytes.size())));
    return bytes;
  };
  EngineInput held{};
  setScriptKey(held, SCRIPT_X, true);
  inputPortsSetState(held);
  for (int n = 0; n < 10; ++n) emulateFrame(frame.data());
  ASSERT_EQ(ramWord(6), 0xBEEFu) << "the program did not finish";
  // A read command left shifting out: select, clock in "0110" and address 5.
  for (int bit : {0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1}) {
    // The opcode bits are 10 for a read, where the program's write has 01. Stopping after the
    // address leaves the device with a byte to send, and that is the moment the state is taken.
    eepromWrite(0, uint32_t(0x80 | bit), nullptr);
    eepromWrite(0, uint32_t(0xC0 | bit), nullptr);
  }
  ASSERT_TRUE(eeprom.sending);
  const std::vector<uint8_t> saved = state();
  const uint32_t interruptsAtSave = interruptsTaken();
  std::vector<uint64_t> straight;
  for (int n = 0; n < 20; ++n) {
    emulateFrame(frame.data());
    straight.push_back(hashOf());
  }
  std::vector<int> bitsRead;
  for (int n = 0; n < 8; ++n) {
    // Each low and high clock moves one bit out, high bit first, so eight rounds give the byte at
    // address 5.
    eepromWrite(0, 0x80, nullptr);
    eepromWrite(0, 0xC0, nullptr);
    bitsRead.push_back(int(eepromRead(0, nullptr)));
  }
  const std::vector<uint8_t> after = state();
  EXPECT_EQ(interruptsTaken(), interruptsAtSave + 20);

  // Goes back to the save point. The same 20 frames and 8 reads are then repeated in the same
  // order, and have to end in the state kept in after, byte for byte.
  ASSERT_FALSE(engineLoadState(saved.data(), uint32_t(saved.size())));
  EXPECT_EQ(interruptsTaken(), interruptsAtSave);
  EXPECT_TRUE(eeprom.sending);
  EXPECT_EQ(board.colourTable[2], 0x82) << "the colour table is made again from the palette";
  for (int n = 0; n < 20; ++n) {
    emulateFrame(frame.data());
    EXPECT_EQ(hashOf(), straight[size_t(n)]) << n;
  }
  std::vector<int> bitsAgain;
  for (int n = 0; n < 8; ++n) {
    eepromWrite(0, 0x80, nullptr);
    eepromWrite(0, 0xC0, nullptr);
    bitsAgain.push_back(int(eepromRead(0, nullptr)));
  }
  EXPECT_EQ(bitsAgain, bitsRead);
  EXPECT_EQ(bitsRead, (std::vector<int>{1, 0, 1, 0, 0, 1, 0, 1})) << "the byte the program wrote, 0xA5";
  EXPECT_EQ(state(), after);

  // Through a file into the game loaded anew, as a new run of the program loads it.
  ASSERT_FALSE(engineLoadState(saved.data(), uint32_t(saved.size())));
  // The state was loaded once more just before, so the file holds the same save point. The test
  // makes no states folder, so saving has to create it.
  ASSERT_FALSE(engineSaveStateFile("states/e2e.s1"));
  unloadGame();
  testing::internal::CaptureStdout();
  loaded = !loadGame("e2e").failure;
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded);
  Failure fromFile = engineLoadStateFile("states/e2e.s1");
  ASSERT_FALSE(fromFile) << fromFile.text;
  EXPECT_EQ(interruptsTaken(), interruptsAtSave);
  for (int n = 0; n < 20; ++n) {
    emulateFrame(frame.data());
    EXPECT_EQ(hashOf(), straight[size_t(n)]) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Packers, EndToEnd,
                         testing::Values(Packer{"info_zip", false}, Packer{"python_zipfile", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// The board's time base: the clock chosen by the driver's name or its
// CPUCLOCK, and the level-2 interrupt once a frame or, with
// InterruptsPerFrame 2, after each slice. The program waits in STOP, so every
// slice runs exactly its budget.
struct ClockCase {
  const char* label;
  const char* driverName;
  const char* clockLine;  // put after the 28 configuration tokens
  int32_t interruptsPerFrame;
  // Two slices' worth: 2 * 66666 = 133332 for the 8 MHz of the name rule.
  uint32_t cyclesPerFrame;
  uint32_t tolerance;  // the clock's frame is rounded to two equal slices
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.label; }

class EndToEndTimebase : public GameBuild, public testing::WithParamInterface<ClockCase> {};

TEST_P(EndToEndTimebase, SixtyFramesGiveTheirInterruptsAndCycles) {
  const ClockCase& c = GetParam();
  buildGame(true);
  if (HasFatalFailure()) return;
  // For e2e this overwrites the driver that buildGame wrote. sf2e2e gets a driver file of its own
  // whose DIRECTORY is still e2e, so the same archives are loaded.
  writeFile(std::string("drv/") + c.driverName + ".drv", std::string(DRIVER) + c.clockLine + "\n");
  settings.interruptsPerFrame = c.interruptsPerFrame;
  testing::internal::CaptureStdout();
  int loaded = loadGame(c.driverName).failure ? 0 : 1;
  std::string output = testing::internal::GetCapturedStdout();
  ASSERT_EQ(loaded, 1) << output;
  std::vector<uint8_t> frame(FRAME_BUFFER_SIZE);
  emulationStart();
  emulateFrame(frame.data());  // the program reaches its STOP in the first slice
  ASSERT_EQ(ramWord(6), 0xBEEFu) << "the program did not finish";
  uint32_t before = interruptsTaken();
  // Throws away the cycles counted so far, so that the first call in the loop returns one frame's
  // worth.
  cpuTakeCyclesRun();
  for (int n = 0; n < 60; ++n) {
    emulateFrame(frame.data());
    uint32_t cycles = cpuTakeCyclesRun();
    ASSERT_NEAR(double(cycles), double(c.cyclesPerFrame), double(c.tolerance)) << "frame " << n;
  }
  EXPECT_EQ(interruptsTaken() - before, 60u * uint32_t(c.interruptsPerFrame));
}

// Two 10 MHz slices of 83836 make 167672, one off the 167673 given here, and two 1 MHz slices of
// 8384 make 16768 against 16767; hence the tolerance. The name rule's figures are exact. Two
// requests a frame double the interrupts, 120 in 60 frames, but leave the cycles of a frame as
// they are.
INSTANTIATE_TEST_SUITE_P(Clocks, EndToEndTimebase,
                         testing::Values(ClockCase{"name_8mhz", "e2e", "", 1, 133332, 0},
                                         ClockCase{"name_8mhz_two_requests", "e2e", "", 2, 133332, 0},
                                         ClockCase{"name_sf2_12mhz", "sf2e2e", "", 1, 200000, 0},
                                         ClockCase{"cpuclock_10mhz", "e2e", "CPUCLOCK 10000000", 1, 167673,
                                                   2},
                                         ClockCase{"cpuclock_over_sf2_name_two_requests", "sf2e2e",
                                                   "cpuclock 10000000", 2, 167673, 2},
                                         ClockCase{"cpuclock_1mhz", "e2e", "CPUCLOCK 1000000", 1, 16767, 2}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
