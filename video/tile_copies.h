// The tables of tile copies, one per code path. The vector paths are built
// in files of their own with their instruction sets switched on; they include
// only this header, so that no inline function of another header is compiled
// there with instructions the CPU may lack. Internal to the video library.
#pragma once
#include <cstdint>

constexpr int PITCH = 400;  // pixels: the frame buffer's row pitch, also that of TileScratch

// Copies one size x size tile of pens (0-15) through a 16-entry colour list
// into a buffer of 400-pixel pitch. Transparent copies keep the destination
// where the pen is 15; opaque copies draw pen 15 in colour 15.
template <typename Pixel>
using BlitTile = void (*)(Pixel* dest, const uint8_t* pens, const Pixel* colours);

// Every copy of one pixel form, by flip code (0 none, 1 horizontal,
// 2 vertical, 3 both); row16 draws one 16-pixel tile row, by [opaque][flip].
template <typename Pixel>
struct TileCopies {
  BlitTile<Pixel> tile8[4];
  BlitTile<Pixel> tile16[4];
  BlitTile<Pixel> tile16Opaque[4];  // for tiles without pen 15
  BlitTile<Pixel> tile32[4];
  BlitTile<Pixel> tile32Opaque[4];
  BlitTile<Pixel> row16[2][2];
};

// Puts the 256 pens of a 16 x 16 tile through a 16-entry pen list (the
// priority pass's masks); false when every pen came out as 15.
using MaskPens = bool (*)(uint8_t* out, const uint8_t* pens, const uint8_t* penList);

// One code path: the copies of both depths.
struct TileCopyPath {
  TileCopies<uint8_t> depth8;
  TileCopies<uint32_t> depth32;
  MaskPens maskPens;
};

// The plain path, the reference for the others.
const TileCopyPath& scalarTileCopies();
// The vector paths; null when the program was built without them.
const TileCopyPath* sse2TileCopies();
const TileCopyPath* ssse3TileCopies();
const TileCopyPath* avx2TileCopies();
