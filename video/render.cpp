// Frame composition: the layer-control register gives the order of the four
// layers from bottom to top; enable bits, forceScroll2 and the menu's layer
// switches decide which are drawn.
#include "video/frame_buffer.h"
#include "video/layers.h"

namespace {

enum LayerCode { CODE_SPRITES = 0, CODE_SCROLL1 = 1, CODE_SCROLL2 = 2, CODE_SCROLL3 = 3 };

uint16_t layerControl() {
  uint32_t index = videoConfig.layerControlOffset & (VIDEO_REGISTERS_SIZE - 1);
  const uint8_t* registers = board.videoRegisters;
  return uint16_t(registers[index] << 8 | registers[(index + 1) & (VIDEO_REGISTERS_SIZE - 1)]);
}

template <typename Pixel>
void renderLayers(Pixel* frameBuffer) {
  if (!board.videoRegisters || !colourTableOf<Pixel>()) return;
  chooseLayerSources();
  Pixel* window = frameBuffer + DRAW_WINDOW_OFFSET;
  uint16_t lc = layerControl();
  bool scroll2On = (lc & videoConfig.scroll2EnableMask) != 0 || videoConfig.forceScroll2 != 0;
  bool scroll3On = (lc & videoConfig.scroll3EnableMask) != 0;
  const int32_t* enables = video.layerEnables;
  bool drawScroll2Layer = scroll2On && enables[LAYER_SCROLL2];
  for (int field = 0; field < 4; ++field) {
    switch ((lc >> (6 + 2 * field)) & 3) {
      case CODE_SPRITES:
        if (enables[LAYER_SPRITES]) drawSprites(window);
        // The priority pass follows the sprites wherever scroll 2 stands.
        if (drawScroll2Layer) drawScroll2Priority(window);
        break;
      case CODE_SCROLL1:
        if (enables[LAYER_SCROLL1]) drawScroll1(window);
        break;
      case CODE_SCROLL2:
        if (drawScroll2Layer) drawScroll2(window);
        break;
      case CODE_SCROLL3:
        if (scroll3On && enables[LAYER_SCROLL3]) drawScroll3(window, field == 0);
        break;
    }
  }
}

}  // namespace

void cpsRender(uint8_t* frameBuffer) {
  if (videoColourDepth() == COLOUR_DEPTH_32)
    renderLayers(reinterpret_cast<uint32_t*>(frameBuffer));
  else
    renderLayers(frameBuffer);
}
