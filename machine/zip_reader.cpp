#include "machine/zip_reader.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t END_RECORD_SIZE = 22;
constexpr uint32_t DIRECTORY_ENTRY_SIZE = 46;
constexpr uint32_t LOCAL_HEADER_SIZE = 30;
constexpr uint32_t END_SEARCH_WINDOW = 4096;
constexpr size_t COMPARED_NAME_LENGTH = 254;
// DEFLATE cannot expand a byte of input into more than about 1032 bytes of
// output, so a larger uncompressed size is a lie of the header.
constexpr uint64_t MAX_INFLATE_RATIO = 1032;

// The archive, either in memory or as an open file.
struct ZipSource {
  const uint8_t* bytes = nullptr;
  size_t byteCount = 0;
  FILE* file = nullptr;
};

// Reads up to count bytes at offset; returns how many arrived, or -1 when the
// file cannot be positioned there.
long long readAt(const ZipSource& source, uint64_t offset, uint8_t* out, size_t count) {
  if (!source.file) {
    if (offset >= source.byteCount) return 0;
    size_t available = source.byteCount - size_t(offset);
    size_t got = count < available ? count : available;
    std::memcpy(out, source.bytes + offset, got);
    return (long long)got;
  }
  if (offset > uint64_t(0x7FFFFFFFFFFFFFFFull) || fseeko(source.file, off_t(offset), SEEK_SET) != 0)
    return -1;
  return (long long)std::fread(out, 1, count, source.file);
}

uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string lowerCase(const char* text, size_t length) {
  std::string out(text, length);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

// Both names in lower case. A member stored under folders is found by its
// file name alone; a directory entry never matches.
bool namesMatch(const std::string& entry, const std::string& wanted) {
  if (entry.size() == wanted.size()) return entry == wanted;
  if (!entry.empty() && entry.back() == '/') return false;
  size_t end = entry.size();
  size_t start = entry.rfind('/');
  start = (start == std::string::npos) ? 0 : start + 1;
  if (start == end) return false;
  return entry.compare(start, end - start, wanted) == 0;
}

struct EndRecord {
  uint16_t thisDisk;
  uint16_t directoryDisk;
  uint16_t entriesOnDisk;
  uint16_t totalEntries;
  uint32_t directorySize;
  uint32_t directoryOffset;
};

bool findEndRecord(const ZipSource& source, uint64_t length, EndRecord& record) {
  uint32_t n = length < END_SEARCH_WINDOW ? uint32_t(length) : END_SEARCH_WINDOW;
  uint8_t window[END_SEARCH_WINDOW];
  long long got = readAt(source, length - n, window, n);
  bool found = false;
  if (got < 0) {
    std::printf("Error in zipfile: fseek failed\n");
  } else if (got < (long long)n) {
    std::printf("Error in zipfile: couldn't read %ld bytes from end of file\n", long(n));
  } else {
    for (long i = long(n) - long(END_RECORD_SIZE); i >= 0 && !found; --i) {
      const uint8_t* p = window + i;
      if (p[0] != 0x50 || p[1] != 0x4B || p[2] != 0x05 || p[3] != 0x06) continue;
      record = EndRecord{read16(p + 4),  read16(p + 6),  read16(p + 8),
                         read16(p + 10), read32(p + 12), read32(p + 16)};
      found = true;
    }
    if (!found) std::printf("Error in zipfile: couldn't find 'end of central dir' signature\n");
  }
  if (!found) std::printf("Corrupted zip file\n");
  return found;
}

// All four checks are made, each failed one with its two lines.
bool entryIsUsable(const uint8_t* entry, const char* wanted, const EndRecord& end) {
  bool usable = true;
  uint16_t method = read16(entry + 10);
  if (method != 0 && method != 8) {
    std::printf("Error in zipfile: compression method for file %s unsupported.\n", wanted);
    std::printf("Method: $%04x  must be $0000 (Stored) or $0008 (Deflated)\n", method);
    usable = false;
  }
  if (entry[6] > 0x14) {
    std::printf("Error in zipfile: version for file %s too new.\n", wanted);
    std::printf("Version: $%02x must be $14 or less\n", entry[6]);
    usable = false;
  }
  if (entry[7] != 0) {
    std::printf("Error in zipfile: OS for file %s not supported.\n", wanted);
    std::printf("OS: $%02x must be $00\n", entry[7]);
    usable = false;
  }
  if (read16(entry + 34) != end.thisDisk) {
    std::printf("Error in zipfile: zipfile cannot span disks\n");
    usable = false;
  }
  return usable;
}

// The whole central directory is read, however long; the walk never leaves
// the bytes read. Returns the local header offset of the first usable match.
bool findMember(const ZipSource& source, uint64_t length, const EndRecord& end, const char* wanted,
                uint32_t& localOffset) {
  uint32_t n = end.directorySize;
  if (uint64_t(end.directoryOffset) + n > length) {
    std::printf("Error in zipfile: couldn't read %ld bytes from central directory\n", long(n));
    return false;
  }
  std::vector<uint8_t> directory(n);
  long long got = readAt(source, end.directoryOffset, directory.data(), n);
  if (got < 0) {
    std::printf("Error in zipfile: couldn't fseek to start of central directory\n");
    return false;
  }
  if (got < (long long)n) {
    std::printf("Error in zipfile: couldn't read %ld bytes from central directory\n", long(n));
    return false;
  }
  std::string lowerWanted = lowerCase(wanted, std::strlen(wanted));
  size_t position = 0;
  for (uint32_t i = 0; i < end.totalEntries; ++i) {
    if (n - position < DIRECTORY_ENTRY_SIZE) break;
    const uint8_t* entry = directory.data() + position;
    size_t nameLength = read16(entry + 28);
    size_t entryLength = DIRECTORY_ENTRY_SIZE + nameLength + read16(entry + 30) + read16(entry + 32);
    if (n - position < DIRECTORY_ENTRY_SIZE + nameLength) break;
    size_t compared = nameLength < COMPARED_NAME_LENGTH ? nameLength : COMPARED_NAME_LENGTH;
    std::string name = lowerCase(reinterpret_cast<const char*>(entry + DIRECTORY_ENTRY_SIZE), compared);
    if (namesMatch(name, lowerWanted) && entryIsUsable(entry, wanted, end)) {
      localOffset = read32(entry + 42);
      return true;
    }
    if (n - position < entryLength) break;
    position += entryLength;
  }
  return false;
}

// Reads count bytes at offset into a new buffer, with the compressed-data
// messages; null on failure.
uint8_t* readData(const ZipSource& source, uint64_t length, uint64_t offset, uint32_t count) {
  if (offset + count > length) {
    std::printf("Error in zipfile: couldn't read %ld bytes of compressed data\n", long(count));
    return nullptr;
  }
  auto* buffer = static_cast<uint8_t*>(std::malloc(count ? count : 1));
  if (!buffer) {
    std::printf("Not enough memory\n");
    return nullptr;
  }
  long long got = readAt(source, offset, buffer, count);
  if (got < 0)
    std::printf("Error reading zipfile: fseek to compressed data failed\n");
  else if (got < (long long)count)
    std::printf("Error in zipfile: couldn't read %ld bytes of compressed data\n", long(count));
  if (got != (long long)count) {
    std::free(buffer);
    return nullptr;
  }
  return buffer;
}

// Raw DEFLATE into exactly size bytes: a stream that ends early, does not
// end, or produces another size is an error.
uint8_t* inflateMember(const uint8_t* compressed, uint32_t compressedSize, uint32_t size) {
  if (uint64_t(size) > uint64_t(compressedSize) * MAX_INFLATE_RATIO + 64) {
    std::printf("Error inflating compressed file: %d", Z_DATA_ERROR);
    return nullptr;
  }
  auto* output = static_cast<uint8_t*>(std::malloc(size));
  if (!output) {
    std::printf("Not enough memory\n");
    return nullptr;
  }
  z_stream stream{};
  int result = inflateInit2(&stream, -15);
  if (result == Z_OK) {
    stream.next_in = const_cast<Bytef*>(compressed);
    stream.avail_in = compressedSize;
    stream.next_out = output;
    stream.avail_out = size;
    result = inflate(&stream, Z_FINISH);
    if (result == Z_STREAM_END && stream.total_out != size) result = Z_DATA_ERROR;
    if (result == Z_OK) result = Z_BUF_ERROR;
    inflateEnd(&stream);
  }
  if (result != Z_STREAM_END) {
    std::printf("Error inflating compressed file: %d", result);
    std::free(output);
    return nullptr;
  }
  return output;
}

ZipMember extractMember(const ZipSource& source, uint64_t length, uint32_t localOffset, const char* wanted) {
  if (localOffset >= length) {
    std::printf("Error in zipfile: couldn't fseek to local file header\n");
    std::printf("Corrupted zip file\n");
    return {};
  }
  uint8_t header[LOCAL_HEADER_SIZE];
  long long got = readAt(source, localOffset, header, LOCAL_HEADER_SIZE);
  if (got != (long long)LOCAL_HEADER_SIZE) {
    if (got < 0)
      std::printf("Error in zipfile: couldn't fseek to local file header\n");
    else
      std::printf("Error in zipfile: couldn't read %ld bytes from local file header",
                  long(LOCAL_HEADER_SIZE));
    std::printf("Corrupted zip file\n");
    return {};
  }
  uint16_t method = read16(header + 8);
  uint32_t compressedSize = read32(header + 18);
  uint32_t size = read32(header + 22);
  uint64_t dataOffset = uint64_t(localOffset) + LOCAL_HEADER_SIZE + read16(header + 26) + read16(header + 28);
  if (method != 0 && method != 8) {
    std::printf("Error in zipfile: compression method for file %s unsupported.\n", wanted);
    std::printf("Method: $%04x  must be $0000 (Stored) or $0008 (Deflated)\n", method);
    return {};
  }
  if (method == 0) {
    uint8_t* data = compressedSize == size ? readData(source, length, dataOffset, size) : nullptr;
    if (!data) {
      std::printf("Couldn't extract uncompressed file\n");
      return {};
    }
    if (size == 0) std::free(data);
    return size ? ZipMember{data, size} : ZipMember{};
  }
  uint8_t* compressed = readData(source, length, dataOffset, compressedSize);
  if (!compressed) {
    std::printf("Not enough memory\n");
    return {};
  }
  uint8_t* output = size ? inflateMember(compressed, compressedSize, size) : nullptr;
  std::free(compressed);
  if (!output) return {};
  return ZipMember{output, size};
}

ZipMember readFromSource(const ZipSource& source, uint64_t length, const char* memberName) {
  EndRecord end{};
  if (!findEndRecord(source, length, end)) return {};
  if (end.thisDisk != end.directoryDisk || end.entriesOnDisk != end.totalEntries || end.totalEntries < 1) {
    std::printf("Unsupported zipfile: zipfile cannot span disks\n");
    return {};
  }
  uint32_t localOffset = 0;
  if (!findMember(source, length, end, memberName, localOffset)) return {};
  return extractMember(source, length, localOffset, memberName);
}

}  // namespace

ZipMember readZipMember(const char* archivePath, const char* memberName) {
  ZipSource source;
  source.file = std::fopen(archivePath, "rb");
  // A folder opens here as well, but it is no archive.
  struct stat info;
  if (source.file && (fstat(fileno(source.file), &info) != 0 || S_ISDIR(info.st_mode))) {
    std::fclose(source.file);
    source.file = nullptr;
  }
  if (!source.file) {
    std::printf("Could not open zipfile %s\n", archivePath);
    return {};
  }
  ZipMember member{};
  off_t length = -1;
  if (fseeko(source.file, 0, SEEK_END) == 0) length = ftello(source.file);
  if (length < 0)
    std::printf("Error in zipfile.\n");
  else
    member = readFromSource(source, uint64_t(length), memberName);
  std::fclose(source.file);
  return member;
}

ZipMember readZipMemberFromBytes(const uint8_t* archive, size_t archiveSize, const char* memberName) {
  ZipSource source;
  source.bytes = archive;
  source.byteCount = archive ? archiveSize : 0;
  return readFromSource(source, source.byteCount, memberName);
}
