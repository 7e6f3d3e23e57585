// Builds zip archives byte by byte for the reader's tests and fuzz seeds,
// with every field that the reader checks open to tampering.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

struct ZipEntryLayout {
  std::string name;
  std::string data;
  uint16_t method = 0;           // 0 stored, 8 deflated, anything else as given
  uint8_t versionNeeded = 0x14;  // low byte
  uint8_t versionOs = 0;         // high byte
  uint16_t diskStart = 0;
  bool wrongCrc = false;
  int localMethod = -1;    // local header's method when >= 0
  int64_t localSize = -1;  // local uncompressed size when >= 0
  int64_t localCompressedSize = -1;
  std::string payload;  // raw member data instead of data (compressed as is)
  bool usePayload = false;
  uint16_t flags = 0;  // general purpose flags of both headers
  // Written to a pipe: the local header holds zero sizes and CRC (flag bit
  // 3), a data descriptor follows the data, the directory has the sizes.
  bool streamed = false;
};

struct ZipArchiveLayout {
  std::vector<ZipEntryLayout> entries;
  uint16_t thisDisk = 0;
  uint16_t directoryDisk = 0;
  int entriesOnDisk = -1;  // default: the number of entries
  int totalEntries = -1;
  std::string comment;
  int64_t localOffsetOverride = -1;  // for every entry
  bool zip64Locator = false;         // a ZIP64 end-record locator before the end record
};

inline std::string rawDeflate(const std::string& data) {
  z_stream s{};
  deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, uLong(data.size())) + 16, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = uInt(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = uInt(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

inline void put16(std::string& out, uint32_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char((v >> 8) & 0xFF));
}
inline void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

inline std::string buildZip(const ZipArchiveLayout& layout) {
  std::string archive, directory;
  for (const ZipEntryLayout& e : layout.entries) {
    std::string stored = e.usePayload ? e.payload : (e.method == 8 ? rawDeflate(e.data) : e.data);
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
    if (e.wrongCrc) crc ^= 0xDEADBEEF;
    uint32_t offset =
        layout.localOffsetOverride >= 0 ? uint32_t(layout.localOffsetOverride) : uint32_t(archive.size());
    uint32_t localSize = e.localSize >= 0 ? uint32_t(e.localSize) : uint32_t(e.data.size());
    uint32_t localCompressed =
        e.localCompressedSize >= 0 ? uint32_t(e.localCompressedSize) : uint32_t(stored.size());
    uint16_t flags = uint16_t(e.flags | (e.streamed ? 0x0008 : 0));
    put32(archive, 0x04034B50);
    put16(archive, e.versionNeeded | (e.versionOs << 8));
    put16(archive, flags);
    put16(archive, e.localMethod >= 0 ? uint32_t(e.localMethod) : e.method);
    put16(archive, 0);
    put16(archive, 0x21);
    put32(archive, e.streamed ? 0 : crc);
    put32(archive, e.streamed ? 0 : localCompressed);
    put32(archive, e.streamed ? 0 : localSize);
    put16(archive, uint32_t(e.name.size()));
    put16(archive, 0);
    archive += e.name;
    archive += stored;
    if (e.streamed) {
      put32(archive, 0x08074B50);
      put32(archive, crc);
      put32(archive, localCompressed);
      put32(archive, localSize);
    }

    put32(directory, 0x02014B50);
    put16(directory, 0x031E);
    directory.push_back(char(e.versionNeeded));
    directory.push_back(char(e.versionOs));
    put16(directory, flags);
    put16(directory, e.method);
    put16(directory, 0);
    put16(directory, 0x21);
    put32(directory, crc);
    put32(directory, uint32_t(stored.size()));
    put32(directory, uint32_t(e.data.size()));
    put16(directory, uint32_t(e.name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, e.diskStart);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, offset);
    directory += e.name;
  }
  uint32_t directoryOffset = uint32_t(archive.size());
  archive += directory;
  uint32_t count = uint32_t(layout.entries.size());
  if (layout.zip64Locator) {
    put32(archive, 0x07064B50);
    put32(archive, 0);
    put32(archive, uint32_t(archive.size()));
    put32(archive, 0);
    put32(archive, 1);
  }
  put32(archive, 0x06054B50);
  put16(archive, layout.thisDisk);
  put16(archive, layout.directoryDisk);
  put16(archive, layout.entriesOnDisk >= 0 ? uint32_t(layout.entriesOnDisk) : count);
  put16(archive, layout.totalEntries >= 0 ? uint32_t(layout.totalEntries) : count);
  put32(archive, uint32_t(directory.size()));
  put32(archive, directoryOffset);
  put16(archive, uint32_t(layout.comment.size()));
  archive += layout.comment;
  return archive;
}
