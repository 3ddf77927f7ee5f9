// The interface's look: panels, buttons, switches, sliders and small drawn
// icons, in one palette of deep blue, cream and blossom pink.
#pragma once

#include <string>

#include "tools/samplegame/picture.h"
#include "tools/samplegame/shapes.h"

namespace ui {

inline constexpr Rgba kInk{28, 32, 62, 255};
inline constexpr Rgba kPanelTop{58, 66, 116, 255};
inline constexpr Rgba kPanelBottom{30, 34, 70, 255};
inline constexpr Rgba kCream{250, 244, 226, 255};
inline constexpr Rgba kGold{232, 200, 130, 255};
inline constexpr Rgba kBlossom{244, 160, 190, 255};
inline constexpr Rgba kBlossomDeep{214, 96, 140, 255};
inline constexpr Rgba kShadow{0, 0, 20, 150};

// A panel: a shaded rounded rectangle with a thin light border; alpha
// applies to its body, the border stays solid.
void DrawPanel(Picture* p, double x, double y, double w, double h, double radius,
               uint8_t alpha = 255);

// A button filling its cell: rounded, its label centred, lit (pink with a
// glow) when highlighted. Labels shrink to fit the cell.
void DrawButton(Picture* p, int x, int y, int w, int h, const std::string& label, bool lit);

enum class Icon {
  kMenu,      // three bars
  kAuto,      // a play triangle
  kSkip,      // two triangles
  kSave,      // a disk
  kClose,     // a cross
  kPrevious,  // a left arrow
  kNext,      // a right arrow
  kBack,      // a turning arrow
  kFlower,    // a five-petalled blossom
  kStar,
  kSpeaker,  // a loudspeaker
};
void DrawIcon(Picture* p, Icon icon, double cx, double cy, double size, Rgba c);

// A small button with an icon and a short word beside it.
void DrawIconButton(Picture* p, int x, int y, int w, int h, Icon icon, const std::string& word,
                    bool lit);

// Text that fits a width: the size steps down until it does.
int FittingSize(const std::string& utf8, int maxWidth, int size, int minSize = 9);

// A label on a transparent or dark ground: light text with a dark outline.
TextStyle LabelStyle(int size);

}  // namespace ui
