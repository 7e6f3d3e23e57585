// oki-encode: builds an OKI MSM6295 sample ROM from 16-bit mono sample files.
//   oki-encode -o OUT.bin --size BYTES [--divider 132|165] [-v] INPUT...
// Phrase n is the n-th input. Inputs are WAV files at the chip's output rate,
// or raw 16-bit little-endian samples when named *.raw or *.pcm. A bad
// command line or a file named that cannot be used exits with status 2
// before anything is read; a fault of an input's contents is reported with
// status 1. OUT is then left as it was.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/host_files.h"
#include "base/host_paths.h"
#include "sound/okim6295.h"
#include "tools/oki_adpcm/oki_adpcm.h"

namespace {

// Far more than 256 KiB of ADPCM can hold (about a minute of samples).
constexpr uintmax_t INPUT_LIMIT = 16u << 20;

const char USAGE[] =
    "usage: oki-encode -o OUT.bin --size BYTES [--divider 132|165] [-v] INPUT...\n"
    "  Builds a sample ROM of BYTES bytes (1025 to 262144, decimal or 0x hex): the phrase\n"
    "  table, then phrase n encoded from the n-th INPUT. INPUTs are 16-bit mono WAV files at\n"
    "  the chip's rate (1 MHz / divider: 7576 Hz for 132, the default; 6061 Hz for 165), or\n"
    "  raw 16-bit little-endian samples named *.raw or *.pcm.\n"
    "  -v prints each phrase's addresses and signal-to-noise ratio.\n";

struct Options {
  std::string output;
  size_t romSize = 0;
  uint32_t divider = OKI_DIVIDER_PIN7_HIGH;
  bool verbose = false;
  std::vector<std::string> inputs;
};

int fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "oki-encode: %s\n", message.c_str());
  return status;
}

constexpr size_t MAX_INPUTS = 127;  // phrases 1-127 of the table

// Signs are refused first because strtoull accepts them and would turn "-1" into a huge value. The
// base is 16 only after a "0x" prefix, so "010" is ten rather than octal eight, and trailing text
// such as "64k" fails the test on end.
bool parseSize(const std::string& text, size_t& size) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, text.rfind("0x", 0) == 0 ? 16 : 10);
  if (errno != 0 || *end != '\0' || end == text.c_str()) return false;
  size = size_t(value);
  return value == size;
}

// Empty when the command line makes sense, else what is wrong with it.
std::string parseOptions(int argc, char** argv, Options& options) {
  bool haveSize = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "-o" || arg == "--size" || arg == "--divider") {
      if (!hasValue) return arg + " needs a value";
      std::string value = argv[++i];
      if (arg == "-o" && value.empty()) return "-o needs a file name";
      if (arg == "-o") options.output = value;
      if (arg == "--size" && !(haveSize = parseSize(value, options.romSize)))
        return "--size: '" + value + "' is not a number of bytes";
      if (arg == "--divider") {
        if (value != "132" && value != "165") return "--divider: '" + value + "' is neither 132 nor 165";
        options.divider = value == "132" ? OKI_DIVIDER_PIN7_HIGH : OKI_DIVIDER_PIN7_LOW;
      }
    } else if (arg == "-v") {
      options.verbose = true;
    } else if (arg == "--") {
      for (++i; i < argc; ++i) options.inputs.push_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + arg;
    } else {
      options.inputs.push_back(arg);
    }
  }
  if (options.output.empty()) return "no output file (-o OUT.bin)";
  if (!haveSize) return "no ROM size (--size BYTES)";
  if (options.inputs.empty()) return "no input files";
  return {};
}

std::string mebibytes(uintmax_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// An input named: a plain file of at most INPUT_LIMIT bytes.
std::string inputProblem(const std::string& path) {
  if (path.empty()) return "an input is an empty name";
  uint64_t size = 0;
  FileOpenResult found = inspectRegularFile(path.c_str(), size);
  if (found.problem == FileProblem::NotRegular && found.error == EISDIR) return path + ": it is a folder";
  if (found.problem == FileProblem::NotRegular)
    return path + ": it is not a plain file (a FIFO, device or socket)";
  if (found.problem != FileProblem::None) return path + ": " + std::strerror(found.error);
  if (size > INPUT_LIMIT)
    return path + ": it is larger than " + mebibytes(INPUT_LIMIT) + ", too large for a sample ROM";
  return "";
}

// Empty when every file named can be used, else what is wrong: the
// output can be written where it is named, the size is one the chip takes,
// each input is there.
std::string filesProblem(const Options& options) {
  WriteResult output = checkWriteTarget(options.output.c_str());
  if (!output.ok()) return "-o " + options.output + ": " + writeProblemText(output);
  const std::string folder = folderOf(options.output);
  if (!isFolder(folder)) return "-o " + options.output + ": the folder " + folder + " does not exist";
  if (options.romSize <= OKI_PHRASE_TABLE_SIZE || options.romSize > OKI_ADDRESS_SPACE)
    return "--size: " + std::to_string(options.romSize) + " is not from " +
           std::to_string(OKI_PHRASE_TABLE_SIZE + 1) + " to " + std::to_string(OKI_ADDRESS_SPACE) + " bytes";
  if (options.inputs.size() > MAX_INPUTS)
    return std::to_string(options.inputs.size()) + " inputs: the phrase table holds " +
           std::to_string(MAX_INPUTS);
  for (const std::string& path : options.inputs)
    if (std::string problem = inputProblem(path); !problem.empty()) return problem;
  return "";
}

// The whole file, read with its bound (the file may have grown since it was checked).
bool readWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  FileOpenResult opened;
  FILE* file = openRegularFile(path.c_str(), &opened);
  if (!file) {
    error =
        opened.problem == FileProblem::NotRegular ? "it is not a plain file" : std::strerror(opened.error);
    return false;
  }
  uint8_t buffer[65536];
  for (size_t got; bytes.size() <= INPUT_LIMIT && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + got);
  bool ok = !std::ferror(file);
  std::fclose(file);
  error = !ok ? "read error" : bytes.size() > INPUT_LIMIT ? "too large for a sample ROM" : "";
  return error.empty();
}

bool isRaw(const std::string& path) {
  std::string extension = nativePath(path).extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".raw" || extension == ".pcm";
}

// The samples of one input, or an empty text and a reason in error.
std::vector<int16_t> loadSamples(const std::string& path, const Options& options, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!readWhole(path, bytes, error)) return {};
  const bool raw = isRaw(path);
  PcmSamples pcm = raw ? readRawPcm(bytes.data(), bytes.size()) : readWav(bytes.data(), bytes.size());
  error = pcm.error;
  double chipRate = double(OKI_CLOCK_HZ) / options.divider;
  // A WAV file's rate is checked whatever it says (0 Hz too); raw samples have none.
  if (error.empty() && !raw && std::fabs(pcm.rate - chipRate) >= 1.0)
    error = "its sample rate is " + std::to_string(pcm.rate) + " Hz; the chip plays " +
            std::to_string(int(std::lround(chipRate))) + " Hz (1 MHz / " + std::to_string(options.divider) +
            ")";
  if (error.empty() && pcm.samples.empty()) error = "it has no samples";
  return error.empty() ? pcm.samples : std::vector<int16_t>{};
}

// decoded holds 12-bit samples, so each is multiplied by 16 to match pcm. The loop runs over
// pcm.size(), which leaves out the padding sample of an odd count. Signal energy 1000 times the
// noise gives 30 dB; a perfect match gives infinity instead of a division by zero.
double snrDb(const std::vector<int16_t>& pcm, const std::vector<int16_t>& decoded) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    double error = pcm[i] - decoded[i] * 16.0;
    signal += double(pcm[i]) * pcm[i];
    noise += error * error;
  }
  return noise == 0 ? INFINITY : 10 * std::log10(signal / noise);
}

// Through a replacement (base/host_files.h): a failed write never leaves half
// an image or harms an older one.
bool writeImage(const std::string& path, const std::vector<uint8_t>& image, std::string& error) {
  WriteResult written = replaceFile(path.c_str(), image.data(), image.size());
  error = writeProblemText(written);
  return written.ok();
}

// Every allocation that fails ends the program with a message, never with
// an uncaught exception.
void outOfMemory() {
  std::fputs("oki-encode: not enough memory\n", stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(outOfMemory);
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  Options options;
  std::string problem = parseOptions(argc, argv, options);
  if (!problem.empty()) {
    std::fputs(USAGE, stderr);
    return fail(problem, 2);
  }
  if (std::string files = filesProblem(options); !files.empty()) return fail(files, 2);

  std::vector<std::vector<int16_t>> inputs;
  std::vector<std::vector<uint8_t>> phrases;
  size_t phraseBytes = 0;
  for (const std::string& path : options.inputs) {
    std::string error;
    inputs.push_back(loadSamples(path, options, error));
    if (!error.empty()) return fail(path + ": " + error);
    phrases.push_back(adpcmEncode(inputs.back().data(), inputs.back().size()));
    // Once the phrases outgrow the ROM the rest is not read: the build below
    // names the phrase that does not fit.
    phraseBytes += phrases.back().size();
    if (phraseBytes > options.romSize - OKI_PHRASE_TABLE_SIZE) break;
  }
  SampleRom rom = buildSampleRom(phrases, options.romSize);
  if (!rom.error.empty()) {
    size_t n = size_t(rom.phrase);
    return fail(n >= 1 && n <= options.inputs.size() ? options.inputs[n - 1] + ": " + rom.error : rom.error);
  }
  std::string error;
  if (!writeImage(options.output, rom.image, error)) return fail(options.output + ": " + error);

  for (size_t n = 1; options.verbose && n <= phrases.size(); ++n) {
    const uint8_t* entry = &rom.image[n * 8];
    std::vector<int16_t> decoded = adpcmDecode(phrases[n - 1].data(), phrases[n - 1].size());
    std::printf("phrase %zu: %s, 0x%05X-0x%05X, %zu samples, SNR %.1f dB\n", n, options.inputs[n - 1].c_str(),
                unsigned(entry[0] << 16 | entry[1] << 8 | entry[2]),
                unsigned(entry[3] << 16 | entry[4] << 8 | entry[5]), inputs[n - 1].size(),
                snrDb(inputs[n - 1], decoded));
  }
  return 0;
}
