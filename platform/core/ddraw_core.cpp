/*
 * Implements the drawing calls over one table of objects, where each handle names an object of one
 * kind. A program creates a DirectDraw object, queries the DirectDraw2 object from it and creates
 * surfaces, palettes and clippers. It draws by locking an off-screen surface, writing pixels,
 * unlocking it and blitting it to the primary surface, which has no pixels of its own: the blit
 * lands in a window's client picture, which the backend then shows. The backend can refuse a call
 * through backendDdFailure, whose non-zero result goes back to the caller.
 */
#include <algorithm>
#include <cstring>

#include "platform/core/platform_core.h"

namespace {

enum ObjectKind { OBJECT_DIRECTDRAW, OBJECT_DIRECTDRAW2, OBJECT_SURFACE, OBJECT_CLIPPER, OBJECT_PALETTE };

struct DdObject {
  ObjectKind kind = OBJECT_SURFACE;
  uint32_t references = 1;
  // surfaces
  bool primary = false;
  // Sizes stay zero for the primary surface. pitch is the bytes from one row to the next and can
  // exceed width * bytesPerPixel, so rows must be stepped by pitch.
  int32_t width = 0, height = 0, pitch = 0;
  int32_t bytesPerPixel = 1;
  std::vector<uint8_t> pixels;
  // While set, a second ddLock and a ddBlt from this surface answer DDERR_SURFACEBUSY.
  bool locked = false;
  // Held as a handle, not a pointer: ddBlt looks it up each time, so a clipper released meanwhile
  // is simply not found.
  DdHandle clipper = 0;
  DdHandle palette = 0;
  // DirectDraw2
  PlatformWindow cooperativeWindow = 0;
  // clippers
  PlatformWindow window = 0;
  // palettes
  DdPaletteEntry entries[256] = {};
};

// A std::map keeps its elements in place, so pointers from find stay good while other objects are
// added or erased.
std::map<DdHandle, DdObject> objects;
// Starts at 1, which leaves 0 to mean no object. Numbers are not reused before coreResetSurfaces,
// so an old handle does not reach a newer object.
DdHandle nextHandle = 1;
// Where ddBlt draws when the primary surface has no clipper.
PlatformWindow lastCooperativeWindow = 0;

// Null for an unknown handle and equally for one of another kind, so a palette handle passed as a
// surface is rejected.
DdObject* find(DdHandle handle, ObjectKind kind) {
  auto it = objects.find(handle);
  return it != objects.end() && it->second.kind == kind ? &it->second : nullptr;
}

DdObject ofKind(ObjectKind kind) {
  DdObject object;
  object.kind = kind;
  return object;
}

DdHandle add(DdObject object) {
  DdHandle handle = nextHandle++;
  objects[handle] = std::move(object);
  return handle;
}

// Copies the part of source that lands in the window's client area.
void bltToWindow(WindowRecord& window, const DdRect& dest, const DdObject& source, const DdRect& sourceRect) {
  // dest is in screen coordinates and the picture in client coordinates, so each client pixel is
  // moved by the client origin and then traced back into the source. With the origin at x 100,
  // dest.left 110 and sourceRect.left 0, client x 15 is screen x 115 and takes source column 5.
  // Client x 5 is screen x 105, left of dest, and keeps its old pixel.
  int32_t clientWidth = 0, clientHeight = 0, originX = 0, originY = 0;
  platformClientSize(window.id, &clientWidth, &clientHeight);
  backendClientOrigin(window, &originX, &originY);
  size_t bytes = size_t(source.bytesPerPixel);
  // The picture is rebuilt, all zero, only when its size or depth changes; otherwise pixels
  // outside dest survive from earlier blits.
  if (window.clientWidth != clientWidth || window.clientHeight != clientHeight ||
      window.clientDepth != int(8 * bytes)) {
    window.clientWidth = clientWidth;
    window.clientHeight = clientHeight;
    window.clientDepth = int(8 * bytes);
    window.clientPicture.assign(size_t(clientWidth) * clientHeight * bytes, 0);
  }
  for (int32_t y = 0; y < clientHeight; ++y) {
    int32_t screenY = originY + y;
    if (screenY < dest.top || screenY >= dest.bottom) continue;
    int32_t sy = sourceRect.top + (screenY - dest.top);
    if (sy < 0 || sy >= source.height) continue;
    for (int32_t x = 0; x < clientWidth; ++x) {
      int32_t screenX = originX + x;
      if (screenX < dest.left || screenX >= dest.right) continue;
      int32_t sx = sourceRect.left + (screenX - dest.left);
      if (sx < 0 || sx >= source.width) continue;
      std::memcpy(&window.clientPicture[(size_t(y) * clientWidth + x) * bytes],
                  &source.pixels[size_t(sy) * source.pitch + size_t(sx) * bytes], bytes);
    }
  }
  backendShowClient(window);
}

// Off-screen surfaces: 8 bits (the fixed palette) or 32 bits XRGB8888.
bool isSurfaceFormat(const DdPixelFormat& format) {
  // At 8 bits the flags and masks are not looked at; at 32 the masks must match exactly, since
  // blits copy pixels without converting them.
  if (format.bitCount == 8) return true;
  return format.bitCount == 32 && (format.flags & DDPF_RGB) && format.redMask == 0xFF0000 &&
         format.greenMask == 0x00FF00 && format.blueMask == 0x0000FF;
}

}  // namespace

void coreResetSurfaces() {
  objects.clear();
  nextHandle = 1;
  lastCooperativeWindow = 0;
}

// The result is zeroed first, so after a failure the caller holds a handle that matches nothing.
DdResult ddCreate(DdHandle* directDraw) {
  *directDraw = 0;
  if (DdResult failure = backendDdFailure(DD_CREATE)) return failure;
  *directDraw = add(ofKind(OBJECT_DIRECTDRAW));
  return DD_OK;
}

// Makes a separate object with its own handle and count: releasing one interface leaves the other
// in place.
DdResult ddQueryInterface2(DdHandle directDraw, DdHandle* directDraw2) {
  *directDraw2 = 0;
  if (!find(directDraw, OBJECT_DIRECTDRAW)) return DDERR_INVALIDOBJECT;
  if (DdResult failure = backendDdFailure(DD_QUERY_INTERFACE)) return failure;
  *directDraw2 = add(ofKind(OBJECT_DIRECTDRAW2));
  return DD_OK;
}

DdResult ddSetCooperativeLevel(DdHandle directDraw2, PlatformWindow window) {
  DdObject* dd = find(directDraw2, OBJECT_DIRECTDRAW2);
  if (!dd || !platformIsWindow(window)) return DDERR_INVALIDPARAMS;
  if (DdResult failure = backendDdFailure(DD_SET_COOPERATIVE_LEVEL)) return failure;
  dd->cooperativeWindow = window;
  lastCooperativeWindow = window;
  return DD_OK;
}

DdResult ddCreatePrimarySurface(DdHandle directDraw2, DdHandle* surface) {
  *surface = 0;
  if (!find(directDraw2, OBJECT_DIRECTDRAW2)) return DDERR_INVALIDOBJECT;
  if (DdResult failure = backendDdFailure(DD_CREATE_PRIMARY)) return failure;
  DdObject object = ofKind(OBJECT_SURFACE);
  object.primary = true;
  *surface = add(std::move(object));
  return DD_OK;
}

DdResult ddCreateOffscreenSurface(DdHandle directDraw2, int32_t width, int32_t height,
                                  const DdPixelFormat* format, DdHandle* surface) {
  *surface = 0;
  if (!find(directDraw2, OBJECT_DIRECTDRAW2)) return DDERR_INVALIDOBJECT;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || !format || !isSurfaceFormat(*format))
    return DDERR_INVALIDPARAMS;
  if (DdResult failure = backendDdFailure(DD_CREATE_BACK)) return failure;
  DdObject object = ofKind(OBJECT_SURFACE);
  object.width = width;
  object.height = height;
  object.bytesPerPixel = int32_t(format->bitCount / 8);
  // Five 8-bit pixels give (5 + 7) & ~7 = 8 bytes; three 32-bit ones give (12 + 7) & ~7 = 16.
  object.pitch = (width * object.bytesPerPixel + 7) & ~7;  // rows start on 8-byte boundaries
  object.pixels.assign(size_t(object.pitch) * height, 0);
  *surface = add(std::move(object));
  return DD_OK;
}

DdResult ddGetPixelFormat(DdHandle surface, DdPixelFormat* format) {
  DdObject* object = find(surface, OBJECT_SURFACE);
  if (!object) return DDERR_INVALIDOBJECT;
  if (DdResult failure = backendDdFailure(DD_GET_PIXEL_FORMAT)) return failure;
  *format =
      object->primary ? backendDesktopFormat() : DdPixelFormat{DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0};
  return DD_OK;
}

DdResult ddCreatePalette(DdHandle directDraw2, const DdPaletteEntry entries[256], DdHandle* palette) {
  *palette = 0;
  if (!find(directDraw2, OBJECT_DIRECTDRAW2)) return DDERR_INVALIDOBJECT;
  if (DdResult failure = backendDdFailure(DD_CREATE_PALETTE)) return failure;
  DdObject object = ofKind(OBJECT_PALETTE);
  std::memcpy(object.entries, entries, sizeof object.entries);
  *palette = add(std::move(object));
  return DD_OK;
}

DdResult ddSetPalette(DdHandle surface, DdHandle palette) {
  DdObject* object = find(surface, OBJECT_SURFACE);
  if (!object || (palette && !find(palette, OBJECT_PALETTE))) return DDERR_INVALIDOBJECT;
  if (DdResult failure = backendDdFailure(DD_SET_PALETTE)) return failure;
  object->palette = palette;
  return DD_OK;
}

DdResult ddSetPaletteEntries(DdHandle palette, int first, int count, const DdPaletteEntry* entries) {
  DdObject* object = find(palette, OBJECT_PALETTE);
  if (!object) return DDERR_INVALIDOBJECT;
  if (first < 0 || count < 0 || first + count > 256) return DDERR_INVALIDPARAMS;
  if (DdResult failure = backendDdFailure(DD_SET_ENTRIES)) return failure;
  std::memcpy(object->entries + first, entries, size_t(count) * sizeof *entries);
  return DD_OK;
}

DdResult ddCreateClipper(DdHandle directDraw, DdHandle* clipper) {
  *clipper = 0;
  if (!find(directDraw, OBJECT_DIRECTDRAW)) return DDERR_INVALIDOBJECT;
  if (DdResult failure = backendDdFailure(DD_CREATE_CLIPPER)) return failure;
  *clipper = add(ofKind(OBJECT_CLIPPER));
  return DD_OK;
}

DdResult ddClipperSetWindow(DdHandle clipper, PlatformWindow window) {
  DdObject* object = find(clipper, OBJECT_CLIPPER);
  if (!object) return DDERR_INVALIDOBJECT;
  if (DdResult failure = backendDdFailure(DD_CLIPPER_SET_WINDOW)) return failure;
  object->window = window;
  return DD_OK;
}

DdResult ddSetClipper(DdHandle surface, DdHandle clipper) {
  DdObject* object = find(surface, OBJECT_SURFACE);
  if (!object || (clipper && !find(clipper, OBJECT_CLIPPER))) return DDERR_INVALIDOBJECT;
  if (DdResult failure = backendDdFailure(DD_SET_CLIPPER)) return failure;
  object->clipper = clipper;
  return DD_OK;
}

DdResult ddLock(DdHandle surface, DdSurfaceDesc* desc) {
  // Cleared before the checks, so after a failure the description holds no pixel pointer.
  std::memset(desc, 0, sizeof *desc);
  DdObject* object = find(surface, OBJECT_SURFACE);
  if (!object || object->primary) return DDERR_INVALIDOBJECT;
  if (object->locked) return DDERR_SURFACEBUSY;
  if (DdResult failure = backendDdFailure(DD_LOCK)) return failure;
  object->locked = true;
  *desc = {DDSD_PITCH, object->width, object->height, object->pitch, object->pixels.data()};
  backendAdjustLock(desc);
  return DD_OK;
}

DdResult ddUnlock(DdHandle surface) {
  DdObject* object = find(surface, OBJECT_SURFACE);
  if (!object) return DDERR_INVALIDOBJECT;
  // Asked before the lock is looked at; a refusal leaves the surface locked, so the caller can try
  // again.
  if (DdResult failure = backendDdFailure(DD_UNLOCK)) return failure;
  if (!object->locked) return DDERR_INVALIDPARAMS;
  object->locked = false;
  return DD_OK;
}

DdResult ddBlt(DdHandle dest, const DdRect* destRect, DdHandle source, const DdRect* sourceRect) {
  DdObject* target = find(dest, OBJECT_SURFACE);
  DdObject* from = find(source, OBJECT_SURFACE);
  if (!target || !from || !destRect || !sourceRect) return DDERR_INVALIDOBJECT;
  if (!target->primary || from->primary) return DDERR_UNSUPPORTED;
  if (from->locked) return DDERR_SURFACEBUSY;
  // Only the sizes are compared, positions may differ: bltToWindow maps one pixel to one pixel.
  if (destRect->right - destRect->left != sourceRect->right - sourceRect->left ||
      destRect->bottom - destRect->top != sourceRect->bottom - sourceRect->top)
    return DDERR_NOSTRETCHHW;
  if (DdResult failure = backendDdFailure(DD_BLT)) return failure;
  DdObject* clipper = find(target->clipper, OBJECT_CLIPPER);
  // An existing clipper decides the window even when that window is 0 or gone; then no record is
  // found, nothing is drawn and the call still succeeds.
  PlatformWindow window = clipper ? clipper->window : lastCooperativeWindow;
  WindowRecord* record = coreFindWindow(window);
  if (record) bltToWindow(*record, *destRect, *from, *sourceRect);
  return DD_OK;
}

DdResult ddGetCaps(DdHandle directDraw2) {
  if (!find(directDraw2, OBJECT_DIRECTDRAW2)) return DDERR_INVALIDOBJECT;
  return backendDdFailure(DD_GET_CAPS);
}

DdResult ddRestoreDisplayMode(DdHandle directDraw2) {
  if (!find(directDraw2, OBJECT_DIRECTDRAW2)) return DDERR_INVALIDOBJECT;
  return backendDdFailure(DD_RESTORE_DISPLAY_MODE);
}

// Returns the references left, 0 also for an unknown handle. Handles that other objects hold to
// this one are not cleared.
uint32_t ddRelease(DdHandle object) {
  auto it = objects.find(object);
  if (it == objects.end()) return 0;
  if (--it->second.references > 0) return it->second.references;
  objects.erase(it);
  return 0;
}
