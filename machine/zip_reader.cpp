#include "machine/zip_reader.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/host_files.h"

namespace {

constexpr uint32_t END_RECORD_SIZE = 22;
constexpr uint32_t ZIP64_LOCATOR_SIZE = 20;
constexpr uint32_t DIRECTORY_ENTRY_SIZE = 46;
constexpr uint32_t LOCAL_HEADER_SIZE = 30;
constexpr uint32_t END_SEARCH_WINDOW = 4096;
// Room for one directory entry's fixed part and the longest name (16 bits).
constexpr size_t DIRECTORY_WINDOW = 128 * 1024;
constexpr size_t INFLATE_CHUNK = 64 * 1024;
// DEFLATE cannot expand a byte of input into more than about 1032 bytes of
// output, so a larger uncompressed size is a lie of the header.
constexpr uint64_t MAX_INFLATE_RATIO = 1032;
// General purpose flags: bit 0 encrypted, bit 3 sizes in a data descriptor
// after the data (the central directory holds them too).
constexpr uint16_t FLAG_ENCRYPTED = 0x0001;
constexpr uint16_t FLAG_DATA_DESCRIPTOR = 0x0008;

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
    if (got) std::memcpy(out, source.bytes + offset, got);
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

// Both names in lower case, each whole. A member stored under folders is
// found by its file name alone; a directory entry never matches.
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
  uint64_t position;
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
    consolePrintf("Error in zipfile: fseek failed\n");
  } else if (got < (long long)n) {
    consolePrintf("Error in zipfile: couldn't read %ld bytes from end of file\n", long(n));
  } else {
    for (long i = long(n) - long(END_RECORD_SIZE); i >= 0 && !found; --i) {
      const uint8_t* p = window + i;
      if (p[0] != 0x50 || p[1] != 0x4B || p[2] != 0x05 || p[3] != 0x06) continue;
      record = EndRecord{length - n + uint64_t(i), read16(p + 4),  read16(p + 6), read16(p + 8),
                         read16(p + 10),           read32(p + 12), read32(p + 16)};
      found = true;
    }
    if (!found) consolePrintf("Error in zipfile: couldn't find 'end of central dir' signature\n");
  }
  if (!found) consolePrintf("Corrupted zip file\n");
  return found;
}

// A ZIP64 archive keeps its real counts and offsets in a record of its own:
// the classic record then holds the all-ones markers, and a locator stands
// right before it.
bool isZip64(const ZipSource& source, const EndRecord& end) {
  if (end.entriesOnDisk == 0xFFFF || end.totalEntries == 0xFFFF || end.directorySize == 0xFFFFFFFF ||
      end.directoryOffset == 0xFFFFFFFF)
    return true;
  uint8_t locator[4];
  return end.position >= ZIP64_LOCATOR_SIZE &&
         readAt(source, end.position - ZIP64_LOCATOR_SIZE, locator, 4) == 4 && read32(locator) == 0x07064B50;
}

// The archive as a whole can be searched: one disk, at least one entry, the
// classic format.
bool endRecordUsable(const ZipSource& source, const EndRecord& end) {
  if (isZip64(source, end)) {
    consolePrintf("Unsupported zipfile: ZIP64 archive (more than 65,535 files or 4 GB)\n");
    return false;
  }
  if (end.thisDisk != end.directoryDisk || end.entriesOnDisk != end.totalEntries) {
    consolePrintf("Unsupported zipfile: zipfile cannot span disks\n");
    return false;
  }
  if (end.totalEntries == 0) {
    consolePrintf("Error in zipfile: the archive holds no files\n");
    return false;
  }
  return true;
}

// Every failed check is reported with its lines.
bool entryIsUsable(const uint8_t* entry, const char* wanted, const EndRecord& end) {
  bool usable = true;
  uint16_t method = read16(entry + 10);
  if (method != 0 && method != 8) {
    consolePrintf("Error in zipfile: compression method for file %s unsupported.\n", wanted);
    consolePrintf("Method: $%04x  must be $0000 (Stored) or $0008 (Deflated)\n", method);
    usable = false;
  }
  if (entry[6] > 0x14) {
    consolePrintf("Error in zipfile: version for file %s too new.\n", wanted);
    consolePrintf("Version: $%02x must be $14 or less\n", entry[6]);
    usable = false;
  }
  if (entry[7] != 0) {
    consolePrintf("Error in zipfile: OS for file %s not supported.\n", wanted);
    consolePrintf("OS: $%02x must be $00\n", entry[7]);
    usable = false;
  }
  if (read16(entry + 34) != end.thisDisk) {
    consolePrintf("Error in zipfile: zipfile cannot span disks\n");
    usable = false;
  }
  if (read16(entry + 8) & FLAG_ENCRYPTED) {
    consolePrintf("Error in zipfile: file %s is encrypted, which is not supported\n", wanted);
    usable = false;
  }
  return usable;
}

// The central directory read through a window, one entry at a time, so its
// size costs no memory; a source in memory is used in place.
class DirectoryWindow {
 public:
  explicit DirectoryWindow(const ZipSource& source) : source_(source) {
    if (source.file) buffer_.resize(DIRECTORY_WINDOW);
  }
  // count bytes at offset (count <= DIRECTORY_WINDOW), or null when they
  // cannot be read; seekFailed tells why.
  const uint8_t* at(uint64_t offset, size_t count) {
    if (!source_.file) return offset + count <= source_.byteCount ? source_.bytes + offset : nullptr;
    if (offset < start_ || offset + count > start_ + filled_) {
      long long got = readAt(source_, offset, buffer_.data(), buffer_.size());
      seekFailed = got < 0;
      start_ = offset;
      filled_ = got < 0 ? 0 : size_t(got);
      if (count > filled_) return nullptr;
    }
    return buffer_.data() + (offset - start_);
  }
  bool seekFailed = false;

 private:
  const ZipSource& source_;
  std::vector<uint8_t> buffer_;
  uint64_t start_ = 0;
  size_t filled_ = 0;
};

struct MemberEntry {
  uint32_t localOffset;
  uint16_t flags;
  uint32_t compressedSize;  // from the directory: used for members with a data descriptor
  uint32_t size;
};

// Walks at most the directory's entries and never leaves its bytes. The
// first usable match wins.
bool findMember(const ZipSource& source, uint64_t length, const EndRecord& end, const char* wanted,
                MemberEntry& member) {
  uint64_t position = end.directoryOffset;
  uint64_t directoryEnd = position + end.directorySize;
  if (directoryEnd > length) {
    consolePrintf("Error in zipfile: couldn't read %ld bytes from central directory\n",
                  long(end.directorySize));
    return false;
  }
  DirectoryWindow directory(source);
  std::string lowerWanted = lowerCase(wanted, std::strlen(wanted));
  for (uint32_t i = 0; i < end.totalEntries; ++i) {
    if (position > directoryEnd || directoryEnd - position < DIRECTORY_ENTRY_SIZE) break;
    const uint8_t* entry = directory.at(position, DIRECTORY_ENTRY_SIZE);
    size_t nameLength = entry ? read16(entry + 28) : 0;
    if (entry && directoryEnd - position < DIRECTORY_ENTRY_SIZE + nameLength) break;
    entry = entry ? directory.at(position, DIRECTORY_ENTRY_SIZE + nameLength) : nullptr;
    if (!entry) {
      if (directory.seekFailed)
        consolePrintf("Error in zipfile: couldn't fseek to start of central directory\n");
      else
        consolePrintf("Error in zipfile: couldn't read %ld bytes from central directory\n",
                      long(end.directorySize));
      return false;
    }
    std::string name = lowerCase(reinterpret_cast<const char*>(entry + DIRECTORY_ENTRY_SIZE), nameLength);
    if (namesMatch(name, lowerWanted) && entryIsUsable(entry, wanted, end)) {
      member = MemberEntry{read32(entry + 42), read16(entry + 8), read32(entry + 20), read32(entry + 24)};
      return true;
    }
    position += DIRECTORY_ENTRY_SIZE + nameLength + read16(entry + 30) + read16(entry + 32);
  }
  return false;
}

// Reads count bytes at offset into a new buffer; null on failure, with its
// message.
uint8_t* readStored(const ZipSource& source, uint64_t offset, uint32_t count) {
  auto* buffer = static_cast<uint8_t*>(std::malloc(count ? count : 1));
  if (!buffer) {
    consolePrintf("Not enough memory\n");
    return nullptr;
  }
  long long got = readAt(source, offset, buffer, count);
  if (got < 0)
    consolePrintf("Error reading zipfile: fseek to compressed data failed\n");
  else if (got < (long long)count)
    consolePrintf("Error in zipfile: couldn't read %ld bytes of compressed data\n", long(count));
  if (got != (long long)count) {
    std::free(buffer);
    return nullptr;
  }
  return buffer;
}

// Raw DEFLATE data at offset, fed in chunks, into output. When output holds
// the whole member the stream must end exactly there; when it holds only its
// start, inflating stops once it is full. Z_STREAM_END or a zlib error.
int inflateInto(const ZipSource& source, uint64_t offset, uint32_t compressedSize, uint8_t* output,
                uint32_t outputSize, bool wholeMember) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) return Z_MEM_ERROR;
  std::vector<uint8_t> chunk(INFLATE_CHUNK);
  uint8_t overflow[1];
  stream.next_out = output;
  stream.avail_out = outputSize;
  uint32_t fed = 0;
  int result = Z_OK;
  bool startIsEnough = false;
  while (result == Z_OK) {
    if (stream.avail_out == 0) {
      startIsEnough = !wholeMember;
      if (startIsEnough) break;
      // One byte beyond the member's size: a stream that still fills it is too long.
      if (stream.next_out == overflow + 1) {
        result = Z_BUF_ERROR;
        break;
      }
      stream.next_out = overflow;
      stream.avail_out = 1;
    }
    if (stream.avail_in == 0 && fed < compressedSize) {
      uint32_t count = compressedSize - fed < INFLATE_CHUNK ? compressedSize - fed : uint32_t(INFLATE_CHUNK);
      if (readAt(source, offset + fed, chunk.data(), count) != (long long)count) {
        result = Z_ERRNO;
        break;
      }
      fed += count;
      stream.next_in = chunk.data();
      stream.avail_in = count;
    }
    // Without input left, Z_BUF_ERROR says the data ended before the stream.
    result = inflate(&stream, Z_NO_FLUSH);
  }
  uLong produced = stream.total_out;
  inflateEnd(&stream);
  if (startIsEnough) return Z_STREAM_END;
  if (result == Z_STREAM_END && produced != outputSize) return Z_DATA_ERROR;
  return result;
}

uint8_t* inflateMember(const ZipSource& source, uint64_t offset, uint32_t compressedSize, uint32_t size,
                       uint32_t wanted) {
  uint32_t outputSize = size < wanted ? size : wanted;
  auto* output = static_cast<uint8_t*>(std::malloc(outputSize ? outputSize : 1));
  if (!output) {
    consolePrintf("Not enough memory\n");
    return nullptr;
  }
  int result = inflateInto(source, offset, compressedSize, output, outputSize, outputSize == size);
  if (result != Z_STREAM_END) {
    consolePrintf("Error inflating compressed file: %d", result);
    std::free(output);
    return nullptr;
  }
  return output;
}

// The sizes a member's data can have in this archive: its bytes inside the
// archive, and no more output than DEFLATE can make of them.
bool sizesPossible(uint64_t dataOffset, uint64_t length, uint16_t method, uint32_t compressedSize,
                   uint32_t size, const char* wanted) {
  if (dataOffset > length || compressedSize > length - dataOffset) {
    consolePrintf(
        "Error in zipfile: the local header of file %s gives %lu bytes of data, more than the "
        "archive holds\n",
        wanted, (unsigned long)compressedSize);
    return false;
  }
  if (method == 8 && uint64_t(size) > uint64_t(compressedSize) * MAX_INFLATE_RATIO + 64) {
    consolePrintf(
        "Error in zipfile: the local header of file %s gives %lu bytes, more than %lu compressed "
        "bytes can hold\n",
        wanted, (unsigned long)size, (unsigned long)compressedSize);
    return false;
  }
  return true;
}

ZipMember extractMember(const ZipSource& source, uint64_t length, const MemberEntry& entry,
                        const char* wanted, uint32_t limit) {
  uint8_t header[LOCAL_HEADER_SIZE];
  long long got =
      entry.localOffset < length ? readAt(source, entry.localOffset, header, LOCAL_HEADER_SIZE) : -1;
  if (got != (long long)LOCAL_HEADER_SIZE) {
    if (got < 0)
      consolePrintf("Error in zipfile: couldn't fseek to local file header\n");
    else
      consolePrintf("Error in zipfile: couldn't read %ld bytes from local file header\n",
                    long(LOCAL_HEADER_SIZE));
    consolePrintf("Corrupted zip file\n");
    return {};
  }
  uint16_t method = read16(header + 8);
  bool descriptor = ((read16(header + 6) | entry.flags) & FLAG_DATA_DESCRIPTOR) != 0;
  // With a data descriptor the local header may hold zeros: the directory has the sizes.
  uint32_t compressedSize = descriptor ? entry.compressedSize : read32(header + 18);
  uint32_t size = descriptor ? entry.size : read32(header + 22);
  uint64_t dataOffset =
      uint64_t(entry.localOffset) + LOCAL_HEADER_SIZE + read16(header + 26) + read16(header + 28);
  if (method != 0 && method != 8) {
    consolePrintf("Error in zipfile: compression method for file %s unsupported.\n", wanted);
    consolePrintf("Method: $%04x  must be $0000 (Stored) or $0008 (Deflated)\n", method);
    return {};
  }
  if (!sizesPossible(dataOffset, length, method, compressedSize, size, wanted)) return {};
  uint32_t returned = size < limit ? size : limit;
  if (method == 0) {
    uint8_t* data = compressedSize == size ? readStored(source, dataOffset, returned) : nullptr;
    if (!data) {
      consolePrintf("Couldn't extract uncompressed file\n");
      return {};
    }
    if (returned == 0) std::free(data);
    return returned ? ZipMember{data, returned, true} : ZipMember{nullptr, 0, true};
  }
  if (returned == 0) return ZipMember{nullptr, 0, true};
  uint8_t* output = inflateMember(source, dataOffset, compressedSize, size, limit);
  if (!output) return {};
  return ZipMember{output, returned, true};
}

ZipMember readFromSource(const ZipSource& source, uint64_t length, const char* memberName, uint32_t limit) {
  EndRecord end{};
  if (!findEndRecord(source, length, end) || !endRecordUsable(source, end)) return {};
  MemberEntry entry{};
  if (!findMember(source, length, end, memberName, entry)) return {};
  return extractMember(source, length, entry, memberName, limit);
}

}  // namespace

ZipMember readZipMember(const char* archivePath, const char* memberName, uint32_t wanted) {
  ZipSource source;
  // Only a regular file is an archive: a folder or a FIFO of that name is not opened as one.
  source.file = openRegularFile(archivePath);
  if (!source.file) {
    consolePrintf("Could not open zipfile %s\n", archivePath);
    return {};
  }
  ZipMember member{};
  off_t length = -1;
  if (fseeko(source.file, 0, SEEK_END) == 0) length = ftello(source.file);
  if (length < 0)
    consolePrintf("Error in zipfile.\n");
  else
    member = readFromSource(source, uint64_t(length), memberName, wanted);
  std::fclose(source.file);
  return member;
}

ZipMember readZipMemberFromBytes(const uint8_t* archive, size_t archiveSize, const char* memberName,
                                 uint32_t wanted) {
  ZipSource source;
  source.bytes = archive;
  source.byteCount = archive ? archiveSize : 0;
  return readFromSource(source, source.byteCount, memberName, wanted);
}

bool zipMemberListed(const char* archivePath, const char* memberName, uint32_t* size) {
  ZipSource source;
  source.file = openRegularFile(archivePath);
  if (!source.file) return false;
  bool listed = false;
  off_t length = -1;
  if (fseeko(source.file, 0, SEEK_END) == 0) length = ftello(source.file);
  EndRecord end{};
  MemberEntry entry{};
  if (length >= 0 && findEndRecord(source, uint64_t(length), end) && endRecordUsable(source, end) &&
      findMember(source, uint64_t(length), end, memberName, entry)) {
    listed = true;
    *size = entry.size;
  }
  std::fclose(source.file);
  return listed;
}
