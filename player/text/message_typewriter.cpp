// The typewriter: lays a page's text out into glyph cells, a character at a
// time by the clock, with line breaks, the 24-column rule, hanging
// punctuation and ruby.
#include <algorithm>
#include <cstring>

#include "common/sjis_string.h"
#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/imaging/screen_units.h"
#include "player/text/message_window.h"

namespace {

// Shift-JIS characters the layout looks at, as cell codes (lead byte low).
constexpr uint16_t kRubyOpen = 0x6F81;     // "｛"
constexpr uint16_t kRubyClose = 0x7081;    // "｝"
constexpr uint16_t kRubySlash = 0x5E81;    // "／"
constexpr uint16_t kEmphasisDot = 0x4581;  // "・"
constexpr uint16_t kCloseQuote = 0x7681;   // "」"
constexpr uint16_t kComma = 0x4181;        // "、"
constexpr uint16_t kFullStop = 0x4281;     // "。"
constexpr int32_t kRubySize = 14;          // virtual
constexpr int32_t kEmphasisRaise = 4;      // target pixels
constexpr size_t kNameMax = 31;
constexpr size_t kLastTextMax = 255;
// A text of nothing but line breaks must not push the pen past what a cell's
// 16-bit position holds.
constexpr int32_t kPenLimit = 16000;

// The character at p: its cell code and its length (a lead byte followed by
// the end of the text counts as a single byte).
uint16_t CharAt(const unsigned char* p, size_t* length) {
  if (IsLeadByte(p[0]) && p[1] != 0) {
    *length = 2;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  *length = 1;
  return p[0];
}

bool Hangs(uint16_t c) {
  return c == kCloseQuote || c == kComma || c == kFullStop;
}

int32_t CellSize(const MessageWindow& w) {
  return ToTargetX(w.sizePercent * w.fontSize / 100);
}

// Window-relative virtual origin to target pixels: the window's position is
// kept in thousandths so that its fraction is not lost twice.
int32_t OriginX(const MessageWindow& w, int32_t x) {
  return static_cast<int32_t>(
      (w.windowX1000 + ToTargetMilliX(x)) / 1000);
}
int32_t OriginY(const MessageWindow& w, int32_t y) {
  return static_cast<int32_t>(
      (w.windowY1000 + ToTargetMilliY(y)) / 1000);
}

void NewLine(MessageWindow& w) {
  w.penX = w.originX;
  w.penY = std::min(w.penY + ToTargetX(w.fontSize) + ToTargetY(w.lineSpacing),
                    kPenLimit);
  w.lineChars = 0;
  ++w.pageLines;
}

bool AddCell(MessageWindow& w, uint16_t character, int32_t size, int32_t x, int32_t y) {
  if (w.cellCount >= kPageCellCount) return false;
  GlyphCell& c = w.cells[static_cast<size_t>(w.cellCount++)];
  c.inUse = 1;
  c.drawState = 1;
  c.character = character;
  c.size = size;
  c.color = w.textColour;
  c.left = static_cast<int16_t>(std::clamp(x, -kPenLimit, kPenLimit));
  c.top = static_cast<int16_t>(std::clamp(y, -kPenLimit, kPenLimit));
  c.right = static_cast<int16_t>(c.left + size + 1);
  c.bottom = static_cast<int16_t>(c.top + size + 1);
  w.engine.AddRedrawTarget({c.left, c.top, c.right, c.bottom});
  return true;
}

// "｛ruby／base｝": the ruby centred over the base when it is wider, else
// spread with half gaps at both ends; worked in 1/1024 pixels.
void LayOutRuby(MessageWindow& w) {
  RubyState& r = w.ruby;
  const int64_t n = r.rubyCount;
  if (n > 0) {
    int32_t size = ToTargetX(kRubySize);
    int32_t y = r.y;
    // Emphasis dots are drawn at text size and a little higher, so that they
    // sit above the base rather than on it.
    if (r.ruby[0] == kEmphasisDot) {
      size = ToTargetX(w.fontSize);
      y -= kEmphasisRaise;
    }
    const int64_t spacing = ToTargetX(w.charSpacing);
    const int64_t base = r.baseCount * (CellSize(w) + spacing) - spacing;
    const int64_t total = n * size;
    int64_t x = int64_t{r.startX} * 1024;
    int64_t step = int64_t{size} * 1024;
    if (base < total) {
      x -= (total - base) * 1024 / 2;
    } else {
      const int64_t gap = (base - total) * 1024 / (2 * n);
      x += gap;
      step += 2 * gap;
    }
    for (int64_t i = 0; i < n; ++i, x += step) {
      // Floor, also left of the screen's edge.
      const int32_t left = static_cast<int32_t>(x >= 0 ? x / 1024 : -((-x + 1023) / 1024));
      AddCell(w, r.ruby[static_cast<size_t>(i)], size, left, y);
    }
  }
  r = RubyState{};
}

// Reads "｛ruby／" from p (at the brace); returns the bytes taken.
size_t BeginRuby(MessageWindow& w, const unsigned char* p) {
  RubyState& r = w.ruby;
  r = RubyState{};
  r.inRuby = true;
  r.startX = w.penX;
  r.y = w.penY - ToTargetY(kRubySize);
  size_t at = 2;
  while (p[at] != 0) {
    size_t length = 0;
    const uint16_t c = CharAt(p + at, &length);
    at += length;
    if (c == kRubySlash) break;
    if (length == 2 && r.rubyCount < kRubyMax) r.ruby[static_cast<size_t>(r.rubyCount++)] = c;
  }
  return at;
}

void BeginLayout(MessageWindow& w, const char* text, int32_t originX, int32_t originY,
                 int32_t size, uint32_t colour) {
  w.originX = OriginX(w, originX);
  w.originY = OriginY(w, originY);
  w.penX = w.originX;
  w.penY = w.originY;
  // The page's lines count from the text's own origin: a name laid out
  // before it must not shorten the first line.
  w.lineChars = 0;
  w.pageLines = 0;
  w.fontSize = size;
  w.textColour = colour;
  w.text = text != nullptr ? text : "";
  w.laidOut = 0;
  w.ruby = RubyState{};
}

// A copy of at most max bytes that does not end inside a character.
std::string Truncated(const char* s, size_t max) {
  if (s == nullptr) return {};
  const size_t n = std::strlen(s);
  if (n <= max) return std::string(s, n);
  size_t end = 0;
  while (end < max) {
    const size_t length = IsLeadByte(static_cast<unsigned char>(s[end])) ? 2 : 1;
    if (end + length > max) break;
    end += length;
  }
  return std::string(s, end);
}

void LayOutAtOnce(MessageWindow& w) {
  const bool was = w.instant;
  w.instant = true;
  TypeText(w, 100);
  w.instant = was;
}

}  // namespace

void StartMessage(MessageWindow& w, const char* text, int32_t originX, int32_t originY,
                  int32_t size, uint32_t colour) {
  BeginLayout(w, text, originX, originY, size, colour);
  w.nextCharTime = w.engine.frameTime;
  w.autoClock = w.engine.frameTime;
  w.voicePlayed = false;
}

void StartPageText(MessageWindow& w, const char* text) {
  w.lastText = Truncated(text, kLastTextMax);
  w.lastSpeaker = w.speakerName;
  StartMessage(w, text, kTextOriginX, kTextOriginY, 28, kTextWhite);
}

int32_t TypeText(MessageWindow& w, int32_t speed) {
  Engine& e = w.engine;
  InputState& in = e.input;
  w.speedFactor = 1;
  const auto* t = reinterpret_cast<const unsigned char*>(w.text.c_str());
  size_t& at = w.laidOut;
  const int32_t size = CellSize(w);
  const int32_t spacing = ToTargetX(w.charSpacing);
  for (;;) {
    const unsigned char b = t[at];
    // A page that would need more cells than there are ends where they end.
    if (b == 0 || w.cellCount >= kPageCellCount) {
      at = w.text.size();
      return 1;
    }
    if (b == '/' || b == '\\' || b == 0x0A) {
      NewLine(w);
      ++at;
      continue;
    }
    if (b == ' ') {
      ++at;
      continue;
    }
    size_t length = 0;
    const uint16_t c = CharAt(t + at, &length);
    if (c == kRubyOpen) {
      at += BeginRuby(w, t + at);
      continue;
    }
    if (c == kRubyClose) {
      LayOutRuby(w);
      at += length;
      continue;
    }
    // A tap or a confirm key while typing lays the rest out at once and is
    // used up, so that it does not also end the page.
    if (!w.instant && (in.tap || in.counts[kCountC] == 1 || in.counts[kCountRight] == 1)) {
      w.speedFactor = 0;
      in.tap = 0;
      if (in.counts[kCountC] == 1) in.counts[kCountC] = 2;
      if (in.counts[kCountRight] == 1) in.counts[kCountRight] = 2;
    }
    uint32_t delay = 0;
    if (!w.instant && !w.wholePage && !SkipModeOn(e) && in.counts[kCountLeft] == 0) {
      delay = static_cast<uint32_t>(
          std::max(0, w.speedFactor * (MessageSpeedInUse(e.settings) * speed / 10)));
    }
    if (static_cast<int32_t>(e.frameTime - (w.nextCharTime + delay)) < 0) return 0;
    if (w.ruby.inRuby) ++w.ruby.baseCount;
    if (w.lineChars >= w.charsPerLine && !Hangs(c)) NewLine(w);
    AddCell(w, c, size, w.penX, w.penY);
    ++w.lineChars;
    w.penX = std::min(w.penX + size + spacing, kPenLimit);
    w.nextCharTime += delay;
    at += length;
  }
}

void DrawSpeakerName(MessageWindow& w, const char* name) {
  w.speakerName = Truncated(name, kNameMax);
  w.sizePercent = 100;
  const int32_t half = static_cast<int32_t>(w.speakerName.size() / 2);
  BeginLayout(w, w.speakerName.c_str(), kNameCentreX - half * 14, kNameOriginY, 28, kNameColour);
  LayOutAtOnce(w);
}

void RedrawLastMessage(MessageWindow& w, const char* speaker, const char* text) {
  if (speaker != nullptr && speaker[0] != 0) DrawSpeakerName(w, speaker);
  BeginLayout(w, text, kTextOriginX, kTextOriginY, 28, kTextWhite);
  LayOutAtOnce(w);
}

std::string PlainPageText(const std::string& text) {
  std::string plain;
  const auto* t = reinterpret_cast<const unsigned char*>(text.c_str());
  size_t at = 0;
  while (at < text.size() && t[at] != 0) {
    const unsigned char b = t[at];
    if (b == '/' || b == '\\' || b == 0x0A || b == ' ') {
      ++at;
      continue;
    }
    size_t length = 0;
    const uint16_t c = CharAt(t + at, &length);
    if (c == kRubyOpen) {
      // The ruby up to the slash is read over, as BeginRuby reads it.
      at += 2;
      while (t[at] != 0) {
        const uint16_t r = CharAt(t + at, &length);
        at += length;
        if (r == kRubySlash) break;
      }
      continue;
    }
    if (c != kRubyClose) plain.append(text, at, length);
    at += length;
  }
  return plain;
}

void ClearMessage(MessageWindow& w) {
  w.cells.fill(GlyphCell{});
  w.cellCount = 0;
  w.penX = w.originX;
  w.penY = w.originY;
  w.lineChars = 0;
  w.pageLines = 0;
  w.engine.RequestRedraw(kWindowX, kWindowY, kWindowW, kWindowH);
}
