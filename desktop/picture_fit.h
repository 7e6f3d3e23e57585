// How the picture fills the window's view (the area under the menu bar, or
// the whole screen in full screen): stretched to the cabinet's shape, or by
// whole multiples with square pixels, centred on black.
#pragma once
#include <cstdint>

struct PictureFit {
  // Stretched: the largest rectangle of aspectWidth:aspectHeight that fits
  // the view. Not stretched: the largest whole multiple of the picture with
  // square pixels (a view smaller than the picture shrinks it to fit).
  bool stretch = true;
  bool smooth = false;  // linear filtering, else nearest neighbour
  int32_t aspectWidth = 4, aspectHeight = 3;
};
struct PictureRect {
  int32_t x, y, width, height;
};
// Where a picture of pictureWidth x pictureHeight pixels stands in a view.
PictureRect fitPicture(const PictureFit& fit, int32_t pictureWidth, int32_t pictureHeight, int32_t viewWidth,
                       int32_t viewHeight);
