// The presenter: the 640 x 480 RGB565 back buffer and the way onto the panel.
// The panel is kept as a portrait view (its short side across); a landscape
// panel is described turned so that one present loop serves both: back buffer
// pixel (x, y) goes to view column y, view row 639 - x.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/platform/platform.h"

constexpr int32_t kBackBufferWidth = 640;
constexpr int32_t kBackBufferHeight = 480;

// The portrait view of the panel.
struct DisplayProperties {
  int32_t width = 0;   // the panel's short side
  int32_t height = 0;  // the long side
  int32_t xStep = 0;   // signed bytes between neighbours along width
  int32_t yStep = 0;   // signed bytes between neighbours along height
  int32_t bitsPerPixel = 0;
  int32_t pixelFormat = 0;
  uint8_t* address = nullptr;  // view pixel (0, 0)
};

// A rectangle of back-buffer pixels; right and bottom exclusive.
struct PresentRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

class RowWorker;

struct Presenter {
  Presenter();
  // kBackBufferWidth x kBackBufferHeight values, rows top to bottom.
  std::unique_ptr<uint16_t[]> backBuffer;
  DisplayProperties display;
  RowWorker* rows = nullptr;  // a second thread for large copies, if any (not owned)
  bool HasDisplay() const { return display.address != nullptr; }
};

// Turns the frame buffer record into the portrait view. False (and an empty
// view) when the panel does not hold 16-bit pixels at a usable address.
bool ReadDisplayProperties(const FrameBufferInfo& panel, DisplayProperties* view);

// Copies the back buffer pixels inside each rectangle onto the panel.
void Present(const Presenter& presenter, const PresentRect* rects, size_t count);
// Copies the whole back buffer, shifted by the shake offsets (target pixels;
// positive moves the picture right or down). The strip the shift uncovers keeps
// what the panel showed before.
void PresentWhole(const Presenter& presenter, int32_t shakeX = 0, int32_t shakeY = 0);
