// The tile copies built for SSSE3; see tile_copies_x86.inc.
#include "video/tile_copies.h"

#if defined(__x86_64__) || defined(__i386__)
#if !defined(__SSSE3__)
#error "this file is built with -mssse3 (video/CMakeLists.txt)"
#endif
#include "video/tile_copies_x86.inc"

const TileCopyPath* ssse3TileCopies() { return &vectorPath(); }
#else
const TileCopyPath* ssse3TileCopies() { return nullptr; }
#endif
