// bravik-headless --wav on the stripes test game, silent and with a sound
// board. Built only when the program is.
#ifdef BRAVIK_HEADLESS_PROGRAM
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "runner_game.h"

namespace {

// The other fields count only when valid is true; rate may already be filled in when a later check
// refuses the file.
struct Wav {
  bool valid = false;
  uint32_t rate = 0;
  std::vector<int16_t> samples;
};

uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// A 16-bit mono PCM file with the 44-byte header, every size consistent.
Wav readWav(const std::string& bytes) {
  Wav wav;
  // The size test comes first because the checks below read fixed offsets up to byte 43.
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
      bytes.compare(36, 4, "data") != 0)
    return wav;
  uint32_t data = le32(bytes, 40);
  // The RIFF size leaves out its own 8 leading bytes, so it is 44 - 8 = 36 more than the data
  // size. Requiring data + 44 to be the whole file also refuses bytes left over after the samples.
  if (le32(bytes, 4) != 36 + data || data + 44 != bytes.size() || le32(bytes, 16) != 16 ||
      le16(bytes, 20) != 1 || le16(bytes, 22) != 1 || le16(bytes, 32) != 2 || le16(bytes, 34) != 16)
    return wav;
  wav.rate = le32(bytes, 24);
  if (le32(bytes, 28) != wav.rate * 2) return wav;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) wav.samples.push_back(int16_t(le16(bytes, i)));
  wav.valid = true;
  return wav;
}

// A Z80 program that plays OKI phrase 1 on voice 0 at once, then halts:
//   ld a,0x81 / ld (0xf002),a / ld a,0x10 / ld (0xf002),a / halt / jr $-1
const unsigned char PLAY_PHRASE[] = {0x3E, 0x81, 0x32, 0x02, 0xF0, 0x3E, 0x10,
                                     0x32, 0x02, 0xF0, 0x76, 0x18, 0xFE};

// Phrase 1 from 0x400 to 0x7FFF: codes that swing the decoder up and down.
std::string sampleRom() {
  std::string rom(0x8000, '\0');
  // Entries are 8 bytes each, so phrase 1's starts at offset 8: a three-byte start, 0x000400, then
  // a three-byte end, 0x007FFF, high byte first.
  const unsigned char entry[6] = {0x00, 0x04, 0x00, 0x00, 0x7F, 0xFF};
  for (int i = 0; i < 6; ++i) rom[size_t(8 + i)] = char(entry[i]);
  // The top bit of each 4-bit code is its sign, so eight bytes of 0xFF step down 16 times and
  // eight of 0x77 step up 16 times.
  for (size_t i = 0x400; i < rom.size(); ++i) rom[i] = char((i / 8) % 2 ? 0x77 : 0xFF);
  return rom;
}

class RunnerWav : public testing::Test {
 protected:
  void SetUp() override {
    runner_game::write(dir);
    std::string driver = runner_game::driver();
    driver += "[sound] Z80ROM 8000 LOADROM z.bin 8000 0 SAMPLEROM 8000 LOADROM s.bin 8000 0\n";
    writeFile(dir.file("sounding.drv"), driver);
    std::string z80(reinterpret_cast<const char*>(PLAY_PHRASE), sizeof PLAY_PHRASE);
    z80.resize(0x8000, '\0');
    writeFile(dir.file("z.bin"), z80);
    writeFile(dir.file("s.bin"), sampleRom());
  }
  // The prefix runs in the same shell just before the program, so limits and traps set there reach
  // it. Each run overwrites run.out and run.err, so err() tells of the latest one. A shell that
  // did not exit normally gives -1, which no expected status equals.
  int run(const std::string& arguments, const std::string& prefix = "") {
    std::string command = "cd '" + dir.path() + "' && " + prefix + "'" BRAVIK_HEADLESS_PROGRAM "' " +
                          arguments + " > run.out 2> run.err";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string err() { return readFile(dir.file("run.err")); }
  TempDir dir;
};

TEST_F(RunnerWav, SilentGameGivesTheFramesShareOfSilence) {
  writeFile(dir.file("bravik.ini"), "SampleRate 22050\nSound no\n");
  ASSERT_EQ(run("--frames 100 --wav quiet.wav stripes.drv"), 0) << err();
  Wav wav = readWav(readFile(dir.file("quiet.wav")));
  ASSERT_TRUE(wav.valid);
  EXPECT_EQ(wav.rate, 22050u);
  // 1491 / 25 is 59.64 frames a second. The product is taken before the division, so the fraction
  // is dropped once for the whole run: 55125000 / 1491 gives 36971 samples.
  EXPECT_EQ(wav.samples.size(), 100u * 22050 * 25 / 1491);
  for (int16_t s : wav.samples) ASSERT_EQ(s, 0);
  for (const std::string& name : entries(dir.path())) EXPECT_FALSE(name.ends_with(".tmp")) << name;
}

TEST_F(RunnerWav, SoundBoardIsHeardAndEveryRunWritesTheSameFile) {
  // Only this run has --bench, so the comparison at the end also shows that measuring leaves the
  // sound unchanged.
  ASSERT_EQ(run("--frames 30 --wav a.wav --bench sounding.drv"), 0) << err();
  EXPECT_NE(readFile(dir.file("run.out")).find("sound: "), std::string::npos);
  ASSERT_EQ(run("--frames 30 --wav b.wav sounding.drv"), 0) << err();
  std::string a = readFile(dir.file("a.wav"));
  Wav wav = readWav(a);
  ASSERT_TRUE(wav.valid);
  EXPECT_EQ(wav.rate, 48000u);
  EXPECT_EQ(wav.samples.size(), 30u * 48000 * 25 / 1491);
  double sum = 0;
  for (int16_t s : wav.samples) sum += double(s) * s;
  // The root mean square is 0 for silence, so this fails if the board never plays the phrase.
  EXPECT_GT(std::sqrt(sum / wav.samples.size()), 300);
  EXPECT_EQ(a, readFile(dir.file("b.wav")));
}

TEST_F(RunnerWav, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
  ASSERT_EQ(run("--frames 5 --wav missing/out.wav stripes.drv"), 2);
  EXPECT_NE(err().find("bravik-headless: --wav missing/out.wav: the folder missing does not exist"),
            std::string::npos)
      << err();
  // A disk that fills up in the middle of the run (a file size limit here).
  writeFile(dir.file("kept.wav"), "the old file");
  // Ignoring XFSZ makes the write past the limit fail with an error the program can report, where
  // the signal would otherwise kill it. At 48000 Hz, 600 frames are 482897 samples, about 966 kB,
  // far over the limit.
  EXPECT_EQ(run("--frames 600 --wav kept.wav sounding.drv", "ulimit -f 64; trap '' XFSZ; "), 1);
  EXPECT_NE(err().find("bravik-headless: cannot write kept.wav: File too large"), std::string::npos) << err();
  EXPECT_EQ(readFile(dir.file("kept.wav")), "the old file");
  for (const std::string& name : entries(dir.path())) EXPECT_FALSE(name.ends_with(".tmp")) << name;
}

}  // namespace
#endif
