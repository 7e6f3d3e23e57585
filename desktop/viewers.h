// The video chip's and the sound board's windows in the frontend: what
// "Fliser", "Paletter", "Objekter", "Lag", "Lyd" and the inspector show,
// made from control/chip_view.h before a present while the window is open
// (desktop/viewer_data.h is the data the host draws), and what the user does
// in them (the HOST_DEBUG events of a ViewerAction).
//
// The costly pictures are made again only now and then while the game runs:
// a page of tiles when its choices change and otherwise every
// TILES_REFRESH_PASSES presents (the palettes may change), a layer's map
// every LAYERS_REFRESH_PASSES; the colour table, the object list and the
// sound every present.
#pragma once
#include "desktop/desktop_state.h"
#include "desktop/host.h"

constexpr uint32_t TILES_REFRESH_PASSES = 30;
constexpr uint32_t LAYERS_REFRESH_PASSES = 15;
// Pen 15 (transparent) in the tile and map pictures: a grey no 8-bit colour
// is, so that it stands apart from a drawn black.
constexpr uint32_t VIEWER_TRANSPARENT = 0x404850;

// Before a present: the open viewers' contents as the game stands now. A
// script or a test may have the texts of the open viewers written to a file
// (the environment's BRAVIK_DEBUG_TEXT names it), each time they change.
void prepareViewers(DesktopState& state);
// A HOST_DEBUG event of a ViewerAction; false for any other.
bool takeViewerEvent(DesktopState& state, const HostEvent& event);

// The texts of the open viewers, a "[Title]" line before each window's.
std::string viewerTexts(const DebugWindows& windows);
