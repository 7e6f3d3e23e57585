/*
 * Works out where the picture stands in the view: the stretched case and a view too small for the
 * picture share one fit by shape, other cases take a whole multiple, and either result is centred.
 */
#include "desktop/picture_fit.h"

#include <algorithm>

namespace {

// Centres a rectangle of the given size in the view.
PictureRect centred(int32_t width, int32_t height, int32_t viewWidth, int32_t viewHeight) {
  return {(viewWidth - width) / 2, (viewHeight - height) / 2, width, height};
}

// The largest rectangle of shapeWidth:shapeHeight inside the view, in whole pixels.
PictureRect largestOfShape(int64_t shapeWidth, int64_t shapeHeight, int32_t viewWidth, int32_t viewHeight) {
  // Cross-multiplying in 64 bits compares the shapes without rounding: 4:3 in 1920x1080 gives 5760
  // > 4320, so the height limits, and the width is 1440 at x 240.
  if (int64_t(viewWidth) * shapeHeight > int64_t(viewHeight) * shapeWidth) {
    int32_t width = int32_t(int64_t(viewHeight) * shapeWidth / shapeHeight);
    return centred(width, viewHeight, viewWidth, viewHeight);
  }
  int32_t height = int32_t(int64_t(viewWidth) * shapeHeight / shapeWidth);
  return centred(viewWidth, height, viewWidth, viewHeight);
}

}  // namespace

PictureRect fitPicture(const PictureFit& fit, int32_t pictureWidth, int32_t pictureHeight, int32_t viewWidth,
                       int32_t viewHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || viewWidth <= 0 || viewHeight <= 0) return {0, 0, 0, 0};
  if (fit.stretch && fit.aspectWidth > 0 && fit.aspectHeight > 0)
    return largestOfShape(fit.aspectWidth, fit.aspectHeight, viewWidth, viewHeight);
  // Whole division gives 0 when either side is too small; 320x240 in 1000x700 gives min(3, 2) = 2.
  int32_t factor = std::min(viewWidth / pictureWidth, viewHeight / pictureHeight);
  if (factor >= 1) return centred(factor * pictureWidth, factor * pictureHeight, viewWidth, viewHeight);
  return largestOfShape(pictureWidth, pictureHeight, viewWidth, viewHeight);
}
