// The layer and sprite renderers that the frame composition calls. Each takes
// the drawing window's top-left pixel (frame buffer + DRAW_WINDOW_OFFSET) in
// the pixel form of the colour depth (uint8_t at depth 8, uint32_t at 32) and
// draws with that form's colour table. Internal to the video library.
#pragma once
#include <cstdint>

#include "video/layer_view.h"
#include "video/tile_blit.h"
#include "video/video.h"

template <typename Pixel>
void drawScroll1(Pixel* window);
// Whole layer, or line by line when row scroll is on.
template <typename Pixel>
void drawScroll2(Pixel* window);
template <typename Pixel>
void drawScroll2Line(Pixel* window, int line);
template <typename Pixel>
void drawScroll2Priority(Pixel* window);
template <typename Pixel>
void drawScroll3(Pixel* window, bool opaque);
template <typename Pixel>
void drawSprites(Pixel* window);
template <typename Pixel>
void drawSprite(Pixel* window, uint16_t x, uint16_t y, uint16_t code, uint16_t attribute);

// Attribute fields shared by tiles and sprites.
inline int flipCode(uint16_t attribute) { return (attribute >> 5) & 3; }
template <typename Pixel>
const Pixel* paletteColours(uint32_t groupBase, uint16_t attribute) {
  return colourTableOf<Pixel>() + 16 * (groupBase + (attribute & 31));
}

// The frame composition: the layer-control register gives the order of the
// four layers from bottom to top; enable bits, forceScroll2 and `enables`
// (the menu's layer switches for a picture) decide which are drawn. passes
// draws each: scroll1(window), scroll2(window), scroll3(window, opaque),
// objects(window), scroll2Priority(window).
template <typename Passes, typename Pixel>
void composeLayers(Pixel* window, const int32_t (&enables)[4], Passes& passes) {
  enum LayerCode { CODE_SPRITES = 0, CODE_SCROLL1 = 1, CODE_SCROLL2 = 2, CODE_SCROLL3 = 3 };
  uint16_t lc = layerControlWord();
  bool scroll2On = (lc & videoConfig.scroll2EnableMask) != 0 || videoConfig.forceScroll2 != 0;
  bool scroll3On = (lc & videoConfig.scroll3EnableMask) != 0;
  bool drawScroll2Layer = scroll2On && enables[LAYER_SCROLL2];
  for (int field = 0; field < 4; ++field) {
    switch ((lc >> (6 + 2 * field)) & 3) {
      case CODE_SPRITES:
        if (enables[LAYER_SPRITES]) passes.objects(window);
        // The priority pass follows the sprites wherever scroll 2 stands.
        if (drawScroll2Layer) passes.scroll2Priority(window);
        break;
      case CODE_SCROLL1:
        if (enables[LAYER_SCROLL1]) passes.scroll1(window);
        break;
      case CODE_SCROLL2:
        if (drawScroll2Layer) passes.scroll2(window);
        break;
      case CODE_SCROLL3:
        if (scroll3On && enables[LAYER_SCROLL3]) passes.scroll3(window, field == 0);
        break;
    }
  }
}
