// Tile classes of the three scroll sets, so that the layer renderers skip a
// fully transparent tile with one byte test.
#include "base/message_log.h"
#include "base/progress_marks.h"
#include "base/tracked_alloc.h"
#include "video/video.h"

namespace {

uint8_t classOf(const uint8_t* pens, uint32_t size) {
  uint32_t transparent = 0;
  for (uint32_t i = 0; i < size; ++i) transparent += pens[i] == 15;
  if (transparent == size) return TILE_TRANSPARENT;
  return transparent == 0 ? TILE_OPAQUE : TILE_MIXED;
}

struct ClassCounts {
  uint32_t transparent = 0;
  uint32_t opaque = 0;
};

// Classifies count tiles of the set (never more than it holds) into a new
// class array; the count actually classified is stored beside it. A class
// array that cannot be obtained leaves none (and a count of 0).
Failure classify(const TileSet& set, uint32_t count, uint32_t tileBytes, uint8_t** classes,
                 uint32_t* classCount, const char* label, const char* caption, bool charactersOnly,
                 ClassCounts& counts) {
  if (!set.pixels || count > set.count) count = set.pixels ? set.count : 0;
  trackedFree(*classes);
  *classCount = 0;
  *classes = static_cast<uint8_t*>(trackedAlloc(count, label));
  if (!*classes) return failure(FailureCause::NoMemory, "CPS: Not enough memory", caption);
  *classCount = count;
  counts = ClassCounts{};
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t tileClass = classOf(set.pixels + uint64_t(i) * tileBytes, tileBytes);
    // A character is either transparent or not: it has no opaque class.
    if (charactersOnly && tileClass == TILE_OPAQUE) tileClass = TILE_MIXED;
    (*classes)[i] = tileClass;
    counts.transparent += tileClass == TILE_TRANSPARENT;
    counts.opaque += tileClass == TILE_OPAQUE;
  }
  return {};
}

}  // namespace

Failure classifyTiles(uint32_t characters, uint32_t, uint32_t scroll2, uint32_t scroll3) {
  GameGraphics& g = gameGraphics;
  progressMarks();
  video.rowScrollEnabled = 0;
  ClassCounts c;
  if (Failure f = classify(g.scroll1, characters, 64, &g.scroll1Classes, &g.scroll1ClassCount,
                           "Scroll 1 tile classes", "erreur", true, c))
    return f;
  messageLogWrite("Transparent chars: %i/%i\n", int(c.transparent), int(g.scroll1ClassCount));
  progressMarks();
  if (Failure f = classify(g.scroll2, scroll2, 256, &g.scroll2Classes, &g.scroll2ClassCount,
                           "Scroll 2 tile classes", "info", false, c))
    return f;
  messageLogWrite("Transparent tiles16: %i/%i\n", int(c.transparent), int(g.scroll2ClassCount));
  messageLogWrite("Opaque      tiles16: %i/%i\n", int(c.opaque), int(g.scroll2ClassCount));
  progressMarks();
  if (Failure f = classify(g.scroll3, scroll3, 1024, &g.scroll3Classes, &g.scroll3ClassCount,
                           "Scroll 3 tile classes", "info", false, c))
    return f;
  messageLogWrite("Transparent tiles32: %i/%i\n", int(c.transparent), int(g.scroll3ClassCount));
  messageLogWrite("Opaque      tiles32: %i/%i\n", int(c.opaque), int(g.scroll3ClassCount));
  progressMarks();
  return {};
}
