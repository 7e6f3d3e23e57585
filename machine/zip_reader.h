// Reads one member of a zip archive: found through the central directory by
// its file name (case-insensitive, folders ignored), stored or deflated. Every
// rejection is reported on standard output; CRCs are not checked.
#pragma once
#include <cstddef>
#include <cstdint>

// A member's bytes, owned by the caller (release with std::free). On failure,
// and for an empty member, size is 0 and bytes is null.
struct ZipMember {
  uint8_t* bytes;
  uint32_t size;  // the uncompressed size from the member's local header
};

// The archive at the given path.
ZipMember readZipMember(const char* archivePath, const char* memberName);
// The same lookup on archive bytes already in memory.
ZipMember readZipMemberFromBytes(const uint8_t* archive, size_t archiveSize, const char* memberName);
