// What the POSIX and the Windows forms of base/host_files.h share: the
// names of temporary files and the results of a step that failed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/host_files.h"

inline WriteResult writeProblem(WriteProblem kind, int error) { return WriteResult{kind, error}; }
inline WriteResult writeFailed(int error) { return WriteResult{WriteProblem::Failed, error}; }

// The part of target's last name that its temporary files begin with: at
// most 200 bytes of a name's 255, the rest is the suffix.
std::string temporaryStem(const std::string& target);
// "FOLDER/NAME.PID-N-RANDOM.tmp": the process, a counter of its own and a
// random word, so no two writers (nor two threads) ever meet on one name.
std::string temporaryName(const std::string& target, long process, uint32_t random);
// The process of a temporary file name of the stem's, or 0 for any other name.
long temporaryOwner(const std::string& entry, const std::string& stem);

// The host's own steps, which each form defines: a write of some of the
// bytes (how many, or -1 with errno set), a close, and the move of a
// replacement's synced temporary file onto its target (false with errno).
long writeSome(int fd, const void* bytes, size_t count);
int closeDescriptor(int fd);
// A stream writing on the descriptor, which it owns from then on; null with
// errno set (the descriptor still the caller's).
FILE* writingStream(int fd);
bool placeReplacement(const FileReplacement& file);
