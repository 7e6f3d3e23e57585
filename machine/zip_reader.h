// Reads one member of a zip archive: found through the central directory by
// its file name (case-insensitive, folders ignored), stored or deflated. Every
// rejection is reported on standard output; CRCs are not checked.
#pragma once
#include <cstddef>
#include <cstdint>

// A member's bytes, owned by the caller (release with std::free). bytes is
// null exactly when size is 0: on failure, and for an empty member.
struct ZipMember {
  uint8_t* bytes;
  uint32_t size;  // bytes returned: the member's uncompressed size, at most the wanted bytes
  bool found;     // the archive holds a usable member of that name (also when it is empty)
};

// No limit on the bytes returned.
constexpr uint32_t WHOLE_MEMBER = 0xFFFFFFFF;

// The archive at the given path (only a regular file is opened). At most
// wanted bytes are produced: the rest of a longer member is neither read nor
// inflated, so a member that claims gigabytes costs only what is used.
ZipMember readZipMember(const char* archivePath, const char* memberName, uint32_t wanted = WHOLE_MEMBER);
// The same lookup on archive bytes already in memory.
ZipMember readZipMemberFromBytes(const uint8_t* archive, size_t archiveSize, const char* memberName,
                                 uint32_t wanted = WHOLE_MEMBER);

// Whether the archive's directory lists a usable member of that name, and the
// uncompressed size it gives (in *size), without reading the member. Quiet
// about an archive that is not there; a damaged one is reported as a read is.
bool zipMemberListed(const char* archivePath, const char* memberName, uint32_t* size);
