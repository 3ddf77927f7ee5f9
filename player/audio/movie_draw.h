// Putting a decoded movie frame on the panel. The panel is the presenter's
// portrait view (player/core/presenter.h): the landscape screen is W x H with
// W the view's height and H its width, and landscape pixel (X, Y) lies at
// view column Y, view row W - 1 - X. Frames of the first version are
// landscape pictures centred on the screen; frames of the second version run
// along the view's rows from its origin. Frames narrower than a 640-wide
// screen are doubled, each pixel a 2 x 2 block, plain or interpolated from
// its right, lower and diagonal neighbours (the last column and row repeat
// their pixel). Whatever falls outside the panel is left out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/core/presenter.h"

// avg(p, q) and avg4(p, q, r, s) of RGB565 words, rounding down per channel.
inline uint16_t MovieAverage(uint16_t p, uint16_t q) {
  return static_cast<uint16_t>((p & q & 0x0821) | (((p & 0xF7DE) + (q & 0xF7DE)) >> 1));
}
inline uint16_t MovieAverage4(uint16_t p, uint16_t q, uint16_t r, uint16_t s) {
  return static_cast<uint16_t>(
      (p & q & r & s & 0x1863) |
      (((p & 0xE79C) + (q & 0xE79C) + (r & 0xE79C) + (s & 0xE79C)) >> 2));
}

// A decoded frame: width x height pixels, rows stride values apart.
struct MovieFrame {
  const uint16_t* pixels = nullptr;
  size_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Every pixel of the panel black.
void ClearMoviePanel(const DisplayProperties& panel);

// A first-version frame, centred on the landscape screen: doubled below 640
// wide on a screen 640 or more wide, else 1:1 (a frame 640 or more wide only
// on a screen exactly 640 wide).
void DrawLandscapeFrame(const DisplayProperties& panel, const MovieFrame& frame, bool smooth);

// A second-version frame from the view's origin: doubled when smaller than
// 640 high on a screen 640 or more wide; 1:1 on a 320-wide screen; a frame
// 640 or more high only on a screen exactly 640 wide.
void DrawPortraitFrame(const DisplayProperties& panel, const MovieFrame& frame, bool smooth);

// True when a second-version frame of this size is decoded straight into the
// panel: the standard 480 x 640 view with 2-byte pixels along its rows.
bool MovieDirectOutput(const DisplayProperties& panel, uint32_t width, uint32_t height);
