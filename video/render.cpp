// Frame composition: the layers drawn in the order of the layer-control
// register (video/layers.h, composeLayers), each by its renderer.
#include "video/frame_buffer.h"
#include "video/layers.h"

namespace {

// Supplies the calls composeLayers makes for each layer; Pixel selects both the renderer instance
// and the colour table it reads.
template <typename Pixel>
struct DrawnPasses {
  void scroll1(Pixel* window) { drawScroll1(window); }
  void scroll2(Pixel* window) { drawScroll2(window); }
  void scroll3(Pixel* window, bool opaque) { drawScroll3(window, opaque); }
  void objects(Pixel* window) { drawSprites(window); }
  void scroll2Priority(Pixel* window) { drawScroll2Priority(window); }
};

template <typename Pixel>
void renderLayers(Pixel* frameBuffer) {
  // The registers are tested first because composeLayers and chooseLayerSources read them without
  // a null check; returning here leaves the frame buffer untouched.
  if (!board.videoRegisters || !colourTableOf<Pixel>()) return;
  chooseLayerSources();
  DrawnPasses<Pixel> passes;
  composeLayers(frameBuffer + DRAW_WINDOW_OFFSET, video.layerEnables, passes);
}

}  // namespace

uint16_t layerControlWord() { return videoRegisterWord(videoConfig.layerControlOffset); }

// Applies the same enable tests as composeLayers, so a change to either must be made in both.
bool layerDrawn(LayerSwitch layer) {
  if (!board.videoRegisters || !video.layerEnables[layer]) return false;
  uint16_t lc = layerControlWord();
  if (layer == LAYER_SCROLL2)
    return (lc & videoConfig.scroll2EnableMask) != 0 || videoConfig.forceScroll2 != 0;
  if (layer == LAYER_SCROLL3) return (lc & videoConfig.scroll3EnableMask) != 0;
  return true;
}

namespace {
uint64_t compositions = 0;
}  // namespace

uint64_t videoCompositions() { return compositions; }

void cpsRender(uint8_t* frameBuffer) {
  // Counts calls, including those where renderLayers returns without drawing.
  ++compositions;
  if (videoColourDepth() == COLOUR_DEPTH_32)
    renderLayers(reinterpret_cast<uint32_t*>(frameBuffer));
  else
    renderLayers(frameBuffer);
}
