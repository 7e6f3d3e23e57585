// The tile copies built for AVX2; see tile_copies_x86.inc.
#include "video/tile_copies.h"

#if defined(__x86_64__) || defined(__i386__)
#if !defined(__AVX2__)
#error "this file is built with -mavx2 (video/CMakeLists.txt)"
#endif
#include "video/tile_copies_x86.inc"

const TileCopyPath* avx2TileCopies() { return &vectorPath(); }
#else
const TileCopyPath* avx2TileCopies() { return nullptr; }
#endif
