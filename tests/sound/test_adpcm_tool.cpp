// Runs of the oki-encode program: the sample ROMs it builds, played on the
// chip, and the input it refuses.
#ifdef OKI_ENCODE_PROGRAM
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>

#include "tests/sound/adpcm_fixtures.h"
#include "tests/test_support.h"
#include "tests/write_targets.h"

using namespace adpcm_fixtures;

// A macro rather than a constant, because the case table joins it to the literal in front of it,
// as in "/dev/zero: " NOT_PLAIN_TEXT, and only literals can be joined that way.
#define NOT_PLAIN_TEXT "it is not a plain file (a FIFO, device or socket)"

namespace {

// What one run left behind. The status is the program's exit code, or -1 when the shell did not
// exit normally, so a crash cannot pass for one of the expected codes 0, 1 and 2.
struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// Gives each test a folder of its own to work in. Tests put their inputs there, start the encoder
// through the shell with that folder as the current one, and then look at the exit code, the
// messages and the files left. File names in the arguments are therefore relative, and so are the
// names in the expected messages.
class OkiEncode : public testing::Test {
 protected:
  // The arguments go to the shell as they are, so a test can pass an empty argument as '' but must
  // quote special characters itself.
  RunResult run(const std::string& arguments) {
    std::string command =
        "cd '" + dir.path() + "' && '" OKI_ENCODE_PROGRAM "' " + arguments + " > run.out 2> run.err";
    int status = std::system(command.c_str());
    RunResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir.file("run.out")),
                     readFile(dir.file("run.err"))};
    // Both capture files lie in the folder under test. They go before returning, so that files()
    // shows just the test's inputs and what the encoder left.
    std::filesystem::remove(dir.file("run.out"));
    std::filesystem::remove(dir.file("run.err"));
    return result;
  }
  std::vector<uint8_t> image(const std::string& name) {
    std::string bytes = readFile(dir.file(name));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  // Directory iteration has no fixed order, so the names are sorted to compare with a list written
  // in alphabetical order.
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
};

// Three inputs of different kinds, lengths and sounds, so that a swapped or shifted phrase shows
// up as a wrong length or a poor signal-to-noise ratio. The last has an odd number of samples to
// cover the padding of a half-filled byte.
TEST_F(OkiEncode, PhraseNIsTheNthInput) {
  std::vector<int16_t> tone = sine(440, 20000, 3000), burst = noiseBurst(3, 4000, 1000),
                       low = sine(150, 25000, 2001);
  // The chip's rate is 1000000 / 132 = 7575.76 Hz. This file gives it rounded up and the next one
  // rounded down, and both must be accepted.
  writeFile(dir.file("tone.wav"), monoWav(tone, 7576));
  writeFile(dir.file("burst.WAV"), monoWav(burst, 7575));
  writeFile(dir.file("low.raw"), pcmBody(low));
  RunResult result = run("-o rom.bin --size 0x8000 tone.wav burst.WAV low.raw");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "");
  std::vector<uint8_t> rom = image("rom.bin");
  ASSERT_EQ(rom.size(), 0x8000u);
  const std::vector<int16_t>* inputs[] = {&tone, &burst, &low};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const std::vector<int16_t>& pcm = *inputs[n - 1];
    std::vector<int16_t> played = playPhrase(rom, n);
    // A byte holds two samples, so an odd phrase plays one more than it was given: 2001 samples
    // take 1001 bytes and play as 2002.
    EXPECT_EQ(played.size(), pcm.size() + (pcm.size() & 1));
    // 20 dB means that the error has at most a hundredth of the signal's power.
    EXPECT_GE(snrDb(pcm, played), 20.0);
  }
  // Table entries are 8 bytes each, so bytes 32 to 39 belong to phrase 4, the first one without an
  // input. It must stay zero, and so must entry 0, since phrases count from 1.
  EXPECT_EQ(std::vector<uint8_t>(&rom[32], &rom[40]), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(std::vector<uint8_t>(&rom[0], &rom[8]), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(files(), (std::vector<std::string>{"burst.WAV", "low.raw", "rom.bin", "tone.wav"}));
}

// 1000000 / 165 = 6060.6, hence 6061 Hz in the header. The same file is then refused without the
// option, which shows that the divider decides which rate is accepted.
TEST_F(OkiEncode, DividerOf165TakesTheLowerRate) {
  writeFile(dir.file("slow.wav"), monoWav(sine(300, 10000, 500, 1e6 / 165), 6061));
  EXPECT_EQ(run("--divider 165 -o rom.bin --size 4096 slow.wav").status, 0);
  RunResult result = run("-o rom.bin --size 4096 slow.wav");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("slow.wav: its sample rate is 6061 Hz; the chip plays 7576 Hz (1 MHz / 132)"),
            std::string::npos)
      << result.err;
}

TEST_F(OkiEncode, VerboseListsEveryPhrase) {
  writeFile(dir.file("a.wav"), monoWav(sine(440, 20000, 1000)));
  writeFile(dir.file("b.wav"), monoWav(sine(220, 20000, 501)));
  RunResult result = run("-v -o rom.bin --size 2048 a.wav b.wav");
  ASSERT_EQ(result.status, 0) << result.err;
  double snr1 = 0, snr2 = 0;
  // The phrases lie back to back after the 0x400-byte table. 1000 samples take 500 (0x1F4) bytes,
  // 0x400 to 0x5F3; 501 samples take 251 (0xFB) bytes, 0x5F4 to 0x6EE. A result of 2 means that
  // the text before each number matched, addresses included.
  ASSERT_EQ(std::sscanf(result.out.c_str(),
                        "phrase 1: a.wav, 0x00400-0x005F3, 1000 samples, SNR %lf dB\n"
                        "phrase 2: b.wav, 0x005F4-0x006EE, 501 samples, SNR %lf dB\n",
                        &snr1, &snr2),
            2)
      << result.out;
  EXPECT_GE(snr1, 20.0);
  EXPECT_GE(snr2, 20.0);
}

TEST_F(OkiEncode, ReplacesAnOldImage) {
  writeFile(dir.file("rom.bin"), "old contents");
  writeFile(dir.file("a.wav"), monoWav(sine(440, 20000, 100)));
  // 1100 bytes hold the 1024-byte table, 50 bytes for the 100 samples and 26 to spare. The image
  // must have exactly the size asked for, even when that is not a round number.
  ASSERT_EQ(run("-o rom.bin --size 1100 a.wav").status, 0);
  EXPECT_EQ(image("rom.bin").size(), 1100u);
  // umask can only be read by setting it, so it is set to 0 and put back at once.
  mode_t mask = umask(0);
  umask(mask);
  struct stat info;
  ASSERT_EQ(stat(dir.file("rom.bin").c_str(), &info), 0);
  // The new image must have the permissions of any newly created file, such as 0644 under a umask
  // of 022, and not the tighter ones that temporary files often get.
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// Every refusal says which input or option is at fault and why, exits
// with status 1 (an input's contents) or 2 (the command line and the files
// it names, checked before anything is read) and leaves the old image alone.
TEST_F(OkiEncode, RefusesBadInput) {
  // One refused command line. The inputs are files to create by name; their order on the command
  // line comes from the arguments, not from the map. The message need only be the start of what
  // follows "oki-encode: ", so a case may leave out the rest.
  struct Case {
    const char* what;
    std::map<std::string, std::string> inputs;
    const char* arguments;
    const char* message;
    int status = 1;
  };
  const std::string good = monoWav(sine(440, 20000, 100));
  // 4000 samples encode to 2000 bytes. In a ROM of 2048 bytes, the table takes 1024 and the good
  // input 50, which leaves the 974 bytes named in the "too large" message.
  const std::string big = monoWav(sine(440, 20000, 4000));
  const Case cases[] = {
      {"not a WAV", {{"text.wav", "hello"}}, "-o rom.bin --size 4096 text.wav", "text.wav: not a WAV file"},
      {"stereo",
       {{"two.wav", riff({{"fmt ", fmtBody(1, 2, 7576, 16)}, {"data", "abcd"}})}},
       "-o rom.bin --size 4096 two.wav",
       "two.wav: it has 2 channels; mono is needed"},
      {"8-bit",
       {{"byte.wav", riff({{"fmt ", fmtBody(1, 1, 7576, 8)}, {"data", "abcd"}})}},
       "-o rom.bin --size 4096 byte.wav",
       "byte.wav: it has 8-bit samples; 16-bit is needed"},
      {"CD rate",
       {{"cd.wav", monoWav(sine(440, 20000, 100), 44100)}},
       "-o rom.bin --size 4096 cd.wav",
       "cd.wav: its sample rate is 44100 Hz; the chip plays 7576 Hz"},
      {"no samples",
       {{"empty.wav", monoWav({})}},
       "-o rom.bin --size 4096 empty.wav",
       "empty.wav: it has no samples"},
      {"half a raw sample",
       {{"odd.pcm", "abc"}},
       "-o rom.bin --size 4096 odd.pcm",
       "odd.pcm: its length is not a whole number of 16-bit samples"},
      {"too large for the ROM",
       {{"a.wav", good}, {"big.wav", big}},
       "-o rom.bin --size 2048 a.wav big.wav",
       "big.wav: phrase 2 needs 2000 bytes; the ROM has 974 left"},
      {"missing input",
       {{"a.wav", good}},
       "-o rom.bin --size 4096 a.wav gone.wav",
       "gone.wav: No such file or directory",
       2},
      {"a folder", {{"a.wav", good}}, "-o rom.bin --size 4096 .", ".: it is a folder", 2},
      {"a device", {{"a.wav", good}}, "-o rom.bin --size 4096 /dev/zero", "/dev/zero: " NOT_PLAIN_TEXT, 2},
      {"an empty input name",
       {{"a.wav", good}},
       "-o rom.bin --size 4096 a.wav ''",
       "an input is an empty name",
       2},
      {"no inputs", {}, "-o rom.bin --size 4096", "no input files", 2},
      {"no output", {{"a.wav", good}}, "--size 4096 a.wav", "no output file (-o OUT.bin)", 2},
      {"an empty output name", {{"a.wav", good}}, "-o '' --size 4096 a.wav", "-o needs a file name", 2},
      {"output a folder", {{"a.wav", good}}, "-o . --size 4096 a.wav", "-o .: it is a folder", 2},
      {"output a device",
       {{"a.wav", good}},
       "-o /dev/null --size 4096 a.wav",
       "-o /dev/null: " NOT_PLAIN_TEXT,
       2},
      {"a WAV that says 0 Hz",
       {{"zero.wav", monoWav(sine(440, 20000, 100), 0)}},
       "-o rom.bin --size 4096 zero.wav",
       "zero.wav: its sample rate is 0 Hz; the chip plays 7576 Hz"},
      {"no size", {{"a.wav", good}}, "-o rom.bin a.wav", "no ROM size (--size BYTES)", 2},
      {"size in kilobytes",
       {{"a.wav", good}},
       "-o rom.bin --size 4k a.wav",
       "--size: '4k' is not a number of bytes",
       2},
      {"negative size",
       {{"a.wav", good}},
       "-o rom.bin --size -1 a.wav",
       "--size: '-1' is not a number of bytes",
       2},
      {"size past the address space",
       {{"a.wav", good}},
       "-o rom.bin --size 300000 a.wav",
       "--size: 300000 is not from 1025 to 262144 bytes",
       2},
      {"size of the table alone",
       {{"a.wav", good}},
       "-o rom.bin --size 1024 a.wav",
       "--size: 1024 is not from 1025 to 262144 bytes",
       2},
      {"divider",
       {{"a.wav", good}},
       "-o rom.bin --size 4096 --divider 100 a.wav",
       "--divider: '100' is neither",
       2},
      {"unknown option",
       {{"a.wav", good}},
       "-o rom.bin --size 4096 --fast a.wav",
       "unknown option --fast",
       2},
      {"option without value", {{"a.wav", good}}, "a.wav -o rom.bin --size", "--size needs a value", 2},
      {"output folder missing",
       {{"a.wav", good}},
       "-o nowhere/rom.bin --size 4096 a.wav",
       "-o nowhere/rom.bin: the folder nowhere does not exist",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Start each case from an empty folder, or files of the case before would upset the count
    // below and could stand in for an input meant to be missing.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    writeFile(dir.file("rom.bin"), "old image");
    for (const auto& [name, bytes] : c.inputs) writeFile(dir.file(name), bytes);
    RunResult result = run(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(std::string("oki-encode: ") + c.message), std::string::npos) << result.err;
    EXPECT_EQ(readFile(dir.file("rom.bin")), "old image");
    // The inputs and the old rom.bin, nothing else: a refused run may not leave a temporary file
    // behind.
    EXPECT_EQ(files().size(), c.inputs.size() + 1);
  }
}

TEST_F(OkiEncode, RefusesAHugeInputUnread) {
  writeFile(dir.file("huge.wav"), "RIFF");
  // Growing the file fills it with zeros without writing 64 MiB from here. It still begins with
  // RIFF, but its size alone must be enough to refuse it, with status 2 as for other faults found
  // before reading.
  std::filesystem::resize_file(dir.file("huge.wav"), 64u << 20);
  RunResult result = run("-o rom.bin --size 4096 huge.wav");
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("huge.wav: it is larger than 16 MiB, too large for a sample ROM"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(fileExists(dir.file("rom.bin")));
}

// -o against every kind of target: written where it may be, else refused
// before anything is read (status 2, the reason given) and left alone; a
// full disk keeps the old image; six encoders writing one image at once
// never fail each other.
TEST_F(OkiEncode, OutputAgainstEveryKindOfTarget) {
  const std::string good = monoWav(sine(440, 20000, 3000));
  for (const TargetCase& c : TARGET_CASES) {
    SCOPED_TRACE(c.label);
    // Every kind of target gets a new folder, apart from the fixture's, so that one case's links
    // or special files cannot affect the next.
    TempDir folder;
    writeFile(folder.file("a.wav"), good);
    std::string target = makeTarget(c.kind, folder.path(), "rom.bin");
    // The messages go to a file beside the folder, not in it, so that checkTarget finds only what
    // the case and the encoder put there. That file is outside the temporary folder and has to be
    // removed by hand.
    const std::string command = "cd '" + folder.path() + "' && '" OKI_ENCODE_PROGRAM "' -o '" + target +
                                "' --size 4096 a.wav 2> '" + folder.path() + ".err'";
    int status = std::system(command.c_str());
    const std::string err = readFile(folder.path() + ".err");
    std::filesystem::remove(folder.path() + ".err");
    // A case without a reason is a target that may be written and must end with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (c.reason ? 2 : 0)) << status << err;
    EXPECT_EQ(checkTarget(c, folder.path(), "rom.bin", [](const std::string& b) { return b.size() == 4096; }),
              "");
    if (c.reason) {
      EXPECT_NE(err.find(std::string("oki-encode: -o ") + target + ": " + c.reason), std::string::npos)
          << err;
    }
  }
}

TEST_F(OkiEncode, FullDiskKeepsTheOldImage) {
  const std::string folder = dir.file("disk");
  FullDiskRun run = runOnFullDisk(
      folder,
      [&] {
        writeFile(folder + "/a.wav", monoWav(sine(440, 20000, 3000)));
        writeFile(folder + "/rom.bin", OLD_CONTENTS);
      },
      [&]() -> std::string {
        // The messages are captured outside the full folder, where there is still room to write
        // them. The callback returns an empty string for success, otherwise what went wrong.
        const std::string command = "cd '" + folder +
                                    "' && '" OKI_ENCODE_PROGRAM "' -o rom.bin --size 4096 a.wav 2> '" +
                                    folder + ".err'";
        int status = std::system(command.c_str());
        const std::string err = readFile(folder + ".err");
        // Status 1, not 2: the command line is sound and the failure comes only when the image is
        // written.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1)
          return "status " + std::to_string(status) + ": " + err;
        if (err.find("oki-encode: rom.bin: ") == std::string::npos || !isFullDiskReason(err))
          return "said: " + err;
        if (readFile(folder + "/rom.bin") != OLD_CONTENTS) return "the old image changed";
        if (std::string left = temporaryLeftIn(folder); !left.empty()) return "left " + left;
        return "";
      });
  EXPECT_EQ(run.failure, "") << (run.tmpfs ? "on a full tmpfs" : "under a file-size limit");
}

TEST_F(OkiEncode, SixEncodersWritingOneImageNeverFailEachOther) {
  writeFile(dir.file("a.wav"), monoWav(sine(440, 20000, 3000)));
  // Ten rounds, each starting six encoders in the background and waiting for all of them. From the
  // second round on they also replace an existing image.
  std::string command = "cd '" + dir.path() + "' && for round in $(seq 1 10); do ";
  // The shell's wait does not report the failures of background jobs, so each one notes its own in
  // fails.txt. The sizes run from 4096 to 4101 bytes, so the runs do not all write the same image.
  for (int k = 0; k < 6; ++k)
    command += "('" OKI_ENCODE_PROGRAM "' -o rom.bin --size " + std::to_string(4096 + k) +
               " a.wav || echo failed >> fails.txt) & ";
  command += "wait; done";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_FALSE(fileExists(dir.file("fails.txt"))) << readFile(dir.file("fails.txt"));
  EXPECT_GE(image("rom.bin").size(), 4096u);
  // No encoder may leave a temporary file, whichever of them finished last.
  EXPECT_EQ(files(), (std::vector<std::string>{"a.wav", "rom.bin"}));
}

// Inputs past what the ROM holds are not read: forty inputs of 15 MiB each
// (the same file forty times) in 200 MB of address space end with the
// phrase that does not fit, not with memory exhausted. (The sanitizers'
// runtime needs more address space than that.)
TEST_F(OkiEncode, InputsBeyondTheRomAreNotRead) {
#if defined(BRAVIK_PROGRAMS_EMULATED)
  GTEST_SKIP() << "the address-space limit would bind the emulator the program runs under";
#elif defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit and the address sanitizer do not go together";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  // Clang reports the sanitizer through __has_feature. The test for it is nested because a
  // compiler without that macro could not parse the call in the #elif itself.
  GTEST_SKIP() << "an address-space limit and the address sanitizer do not go together";
#endif
#endif
  writeFile(dir.file("long.raw"), "");
  // 15 MiB stays below the 16 MiB limit for one input, so the refusal has to come from the room in
  // the ROM and not from the file's size.
  std::filesystem::resize_file(dir.file("long.raw"), 15u << 20);
  std::string inputs;
  for (int i = 0; i < 40; ++i) inputs += " long.raw";
  // ulimit counts in KiB and binds only the shell started here and the encoder it runs, not the
  // test program. All forty inputs would need 600 MiB, three times what is allowed.
  const std::string command = "cd '" + dir.path() +
                              "' && ulimit -v 200000 && '" OKI_ENCODE_PROGRAM "' -o rom.bin --size 4096" +
                              inputs + " 2> run.err";
  int status = std::system(command.c_str());
  const std::string err = readFile(dir.file("run.err"));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << " " << err;
  // 15 MiB are 7864320 samples of two bytes, or 3932160 bytes encoded at two samples a byte. The
  // ROM has 4096 - 1024 = 3072 bytes after its table, so the first phrase already fails.
  EXPECT_NE(err.find("oki-encode: long.raw: phrase 1 needs 3932160 bytes; the ROM has 3072 left"),
            std::string::npos)
      << err;
  EXPECT_FALSE(fileExists(dir.file("rom.bin")));
}

}  // namespace
#endif
