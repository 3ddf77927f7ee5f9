// Composition: redraws every dirty rectangle of the frame from the draw list
// into the back buffer.
#pragma once

#include "player/imaging/pixel_rect.h"

struct DrawItem;
struct Scene;

// Draws one item clipped to clip.
void DrawItemClipped(const Scene& scene, const DrawItem& item, const PixelRect& clip);
// Composes every rectangle flagged for composition: cleared to black first
// when the scene's clear-before-compose flag is set, then the draw list from
// priority 127 to 0; then the scene's overlay (the message window's text).
void ComposeDirtyRects(Scene& scene);
