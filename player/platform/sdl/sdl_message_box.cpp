/*
 * Shows a modal message in a window the player draws itself: the text is wrapped and measured with
 * the player's font, painted with an OK button onto an in-memory canvas, and copied to the
 * window's surface. An event loop then runs until the box is dismissed or the owner is closed. The
 * font, the window and the quit-on-last-close hint are all put back on the way out, and a close of
 * the owner is pushed again as SDL_QUIT for the game's loop.
 */
#include "player/platform/sdl/sdl_message_box.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player/platform/freetype_font_engine.h"
#include "player/platform/text_layout.h"
#include "player/platform/text_painter.h"
#include "player/platform/termination_signal.h"

namespace {

constexpr int32_t kTextHeight = 18;  // the font's character cell
constexpr int32_t kLineHeight = 22;
constexpr int32_t kMargin = 18;
constexpr int32_t kMaxTextWidth = 520;
constexpr int32_t kMinTextWidth = 240;
constexpr int32_t kButtonWidth = 96;
constexpr int32_t kButtonHeight = 30;

constexpr uint32_t kBackground = 0xFFF2F2F2;
constexpr uint32_t kInk = 0xFF1A1A1A;
constexpr uint32_t kButtonFace = 0xFFDCDCDC;
constexpr uint32_t kButtonEdge = 0xFF7A7A7A;

struct Layout {
  std::vector<std::u32string> lines;
  int32_t width = 0;
  int32_t height = 0;
  SDL_Rect button{};
};

// The box is as wide as its widest wrapped line, never narrower than kMinTextWidth, plus a margin
// each side, with the button centred below the text. For example, two lines with the widest at 300
// give a width of 336; the text ends at 18 + 2 x 22 = 62, so the button sits at x 120, y 80, and
// the height is 80 + 30 + 18 = 128.
Layout LayOut(TextPainter& painter, const std::string& text) {
  Layout layout;
  layout.lines =
      WrapMessage(DecodeUtf8(text), kMaxTextWidth, [&](char32_t c) { return painter.Advance(c); });
  int32_t textWidth = kMinTextWidth;
  for (const std::u32string& line : layout.lines) {
    textWidth = std::max(textWidth, painter.Width(line));
  }
  layout.width = textWidth + 2 * kMargin;
  const int32_t textBottom = kMargin + static_cast<int32_t>(layout.lines.size()) * kLineHeight;
  layout.button = {(layout.width - kButtonWidth) / 2, textBottom + kMargin, kButtonWidth,
                   kButtonHeight};
  layout.height = layout.button.y + kButtonHeight + kMargin;
  return layout;
}

// The button is an edge-coloured rectangle with the face filled one pixel inside it; when pressed,
// the face takes the edge colour, so the whole button looks dark.
Canvas Paint(TextPainter& painter, const Layout& layout, bool pressed) {
  Canvas canvas(layout.width, layout.height, kBackground);
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    painter.DrawLine(layout.lines[i], canvas, kMargin,
                     kMargin + static_cast<int32_t>(i) * kLineHeight, kInk);
  }
  const SDL_Rect& b = layout.button;
  canvas.Fill(b.x, b.y, b.w, b.h, kButtonEdge);
  canvas.Fill(b.x + 1, b.y + 1, b.w - 2, b.h - 2, pressed ? kButtonEdge : kButtonFace);
  const std::u32string ok = U"OK";
  painter.DrawLine(ok, canvas, b.x + (b.w - painter.Width(ok)) / 2, b.y + (b.h - kTextHeight) / 2,
                   kInk);
  return canvas;
}

// The temporary surface points at the canvas's own pixels, so the canvas must stay alive until the
// blit is done. The blit converts ARGB8888 to the window surface's format. If either surface
// cannot be had, nothing is drawn.
void Present(SDL_Window* window, Canvas& canvas) {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (target == nullptr) return;
  SDL_Surface* picture =
      SDL_CreateRGBSurfaceWithFormatFrom(canvas.pixels.data(), canvas.width, canvas.height, 32,
                                         canvas.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (picture == nullptr) return;
  SDL_BlitSurface(picture, nullptr, target, nullptr);
  SDL_FreeSurface(picture);
  SDL_UpdateWindowSurface(window);
}

// The right and bottom edges are exclusive, so a 96-pixel-wide button takes x values r.x to r.x +
// 95.
bool Inside(const SDL_Rect& r, int32_t x, int32_t y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

}  // namespace

bool ShowMessageBox(FreeTypeFontEngine& fonts, SDL_Window* owner, const char* textUtf8,
                    const char* captionUtf8) {
  FontDescription description;
  description.height = kTextHeight;
  description.fixedPitch = false;
  const FontId font = fonts.CreateFont(description);
  // A font id of 0 means no font could be made, and the function returns false before any window
  // exists.
  if (font == 0) return false;
  TextPainter painter(fonts, font, kTextHeight);
  const Layout layout = LayOut(painter, textUtf8);
  Canvas canvas = Paint(painter, layout, false);

  // A negative display index, which SDL returns on error, falls back to the first display.
  const int display = owner != nullptr ? std::max(SDL_GetWindowDisplayIndex(owner), 0) : 0;
  SDL_Window* box = SDL_CreateWindow(captionUtf8, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                     SDL_WINDOWPOS_CENTERED_DISPLAY(display), layout.width,
                                     layout.height, SDL_WINDOW_SHOWN | SDL_WINDOW_SKIP_TASKBAR);
  if (box == nullptr) {
    fonts.DeleteFont(font);
    return false;
  }
  if (owner != nullptr) SDL_SetWindowModalFor(box, owner);
  SDL_RaiseWindow(box);
  // The box's own close button only closes the box, even when it is the
  // last window.
  const char* quitHint = SDL_GetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE);
  // The hint's value is copied before it is overwritten. An unset hint is restored as an empty
  // string.
  const std::string quitOnLastClose = quitHint != nullptr ? quitHint : "";
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");

  const Uint32 id = SDL_GetWindowID(box);
  bool open = true, pressed = false, ownerClosed = false;
  Present(box, canvas);
  // The wait is short, so that a termination signal is seen at once.
  while (open && !TerminationPending()) {
    SDL_Event e;
    // A timeout returns 0, and the loop goes round again to recheck for a termination signal.
    if (SDL_WaitEventTimeout(&e, 50) == 0) continue;
    switch (e.type) {
      case SDL_QUIT:
        ownerClosed = true;
        open = false;
        break;
      case SDL_WINDOWEVENT:
        // A close of any other window is taken as the owner closing: the box gives way, and the
        // close is passed on after the box is gone.
        if (e.window.windowID != id) {
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            ownerClosed = true;
            open = false;
          }
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          open = false;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Present(box, canvas);
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.windowID == id &&
            (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER ||
             e.key.keysym.sym == SDLK_SPACE || e.key.keysym.sym == SDLK_ESCAPE)) {
          open = false;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT) break;
        const bool over = Inside(layout.button, e.button.x, e.button.y);
        // A click counts only when the press began on the button and the release is also over it.
        // The button is repainted only when its pressed state changes, so a release anywhere
        // clears it.
        if (e.type == SDL_MOUSEBUTTONUP && pressed && over) open = false;
        const bool nowPressed = e.type == SDL_MOUSEBUTTONDOWN && over;
        if (nowPressed != pressed) {
          pressed = nowPressed;
          canvas = Paint(painter, layout, pressed);
          Present(box, canvas);
        }
        break;
      }
      default:
        break;
    }
  }

  SDL_DestroyWindow(box);
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, quitOnLastClose.c_str());
  fonts.DeleteFont(font);
  // SDL_QUIT is pushed only after the box is destroyed and the hint restored, so that the game's
  // own loop sees the close, not this one.
  if (ownerClosed) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return true;
}
