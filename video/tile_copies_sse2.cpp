// The tile copies built for SSE2; see tile_copies_x86.inc.
#include "video/tile_copies.h"

#if defined(__x86_64__) || defined(__i386__)
#include "video/tile_copies_x86.inc"

const TileCopyPath* sse2TileCopies() { return &vectorPath(); }
#else
const TileCopyPath* sse2TileCopies() { return nullptr; }
#endif
