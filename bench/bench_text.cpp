// Text drawing costs against FreeType's own rendering of the same page in the
// same run. The page is a message window's worth: a four-character name,
// three lines of 24 characters and one ruby group. BM_FreeTypeReference
// renders each of its characters once at the cell size in FreeType's
// antialiased mode; the "ratio" counter of the other measures is their time
// over that reference (FreeTypeReferenceNs). BM_PageRedraw and
// BM_PageFirstLayout draw the page through the message window itself.
#include <benchmark/benchmark.h>
#include <time.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/core/test_engine.h"
#include "common/sjis_convert.h"
#include "player/imaging/screen_units.h"
#include "player/platform/freetype_font_engine.h"
#include "player/core/engine.h"
#include "player/platform/headless/headless_platform.h"
#include "player/scene/scene_hooks.h"
#include "player/text/font.h"
#include "player/text/message_window.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "tests/scene/scene_only_hooks.h"
#include "tests/text/silent_window_services.h"

namespace {

// --- The page ---------------------------------------------------------------------

std::string ToSjis(const char* utf8) {
  std::string out;
  if (!Utf8ToSjis(utf8, &out)) {
    std::fprintf(stderr, "bench_text: cannot write %s in Shift-JIS\n", utf8);
    std::abort();
  }
  return out;
}

// The speaker's name and the text in the script's own form: lines end with a
// line feed, the ruby group is "｛ruby／base｝".
const std::string& PageName() {
  static const std::string s = ToSjis("美咲千夏");
  return s;
}
const std::string& PageText() {
  static const std::string s = ToSjis(
      "桜の｛はな／花｝びらが舞う坂道を、私はゆっくりと歩いていた\n"
      "「ねえ、明日も一緒に帰ろうよ」と彼女は笑って言う\n"
      "春の風が頬を撫でて、遠くで鐘の音が静かに響いた。");
  return s;
}

// Cell sizes of the page in target pixels: text 28 and ruby 14 virtual.
const int32_t kTextSize = ToTargetX(28);
const int32_t kRubySize = ToTargetX(14);

struct PageCharacter {
  uint16_t character;  // cell form
  int32_t size;
  int32_t x, y;  // where the message window would put it (target pixels)
};

// Every character the page draws, in drawing order: the name, then the
// text with the ruby characters at the ruby size over their base.
const std::vector<PageCharacter>& PageCharacters() {
  static const std::vector<PageCharacter> chars = [] {
    std::vector<PageCharacter> out;
    int32_t x = 6 + 58, y = 380 * 480 / 600 + 10;
    for (size_t i = 0; i < PageName().size(); i += 2) {
      out.push_back({CellCharacter(PageName().c_str() + i), kTextSize, x, y});
      x += kTextSize;
    }
    const int32_t left = ToTargetX(6 + 38);
    x = left;
    y = ToTargetY(380 + 76);
    const std::string& t = PageText();
    const std::string open = ToSjis("｛"), slash = ToSjis("／"), close = ToSjis("｝");
    std::vector<uint16_t> ruby;
    int32_t rubyX = 0, base = 0;
    bool inRuby = false;
    for (size_t i = 0; i < t.size();) {
      if (t[i] == '\n') {
        x = left;
        y += kTextSize + ToTargetY(14);
        ++i;
        continue;
      }
      if (t.compare(i, 2, open) == 0) {
        i += 2;
        ruby.clear();
        while (i < t.size() && t.compare(i, 2, slash) != 0) {
          ruby.push_back(CellCharacter(t.c_str() + i));
          i += 2;
        }
        i += 2;
        inRuby = true;
        rubyX = x;
        base = 0;
        continue;
      }
      if (t.compare(i, 2, close) == 0) {
        i += 2;
        // Spread over the base as the window does when the ruby is narrower.
        const int32_t gap = (base * kTextSize - static_cast<int32_t>(ruby.size()) * kRubySize) /
                            (2 * static_cast<int32_t>(ruby.size()));
        int32_t rx = rubyX + gap;
        for (uint16_t r : ruby) {
          out.push_back({r, kRubySize, rx, y - ToTargetY(14)});
          rx += kRubySize + 2 * gap;
        }
        inRuby = false;
        continue;
      }
      const uint16_t c = CellCharacter(t.c_str() + i);
      i += (c >> 8) != 0 ? 2 : 1;
      if (inRuby) ++base;
      out.push_back({c, kTextSize, x, y});
      x += kTextSize;
    }
    return out;
  }();
  return chars;
}

// --- Timing -------------------------------------------------------------------------

// Thread CPU time, so that other processes on the machine do not skew the ratios.
double ThreadNs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// The best of several batches of reps calls, per call.
template <class F>
double BestNs(int batches, int reps, F&& f) {
  double best = 0;
  for (int k = 0; k < batches; ++k) {
    const double t0 = ThreadNs();
    for (int i = 0; i < reps; ++i) f();
    const double t = (ThreadNs() - t0) / reps;
    if (k == 0 || t < best) best = t;
  }
  return best;
}

// The face the message font draws with, from the player's own font engine.
FreeTypeFontEngine& Engine() {
  static FreeTypeFontEngine engine;
  return engine;
}

// FreeType alone: the message font's face open, one size object per cell
// size, every character of the page loaded and rendered antialiased.
class FreeTypePage {
 public:
  FreeTypePage() {
    FontDescription d;
    d.face = kDefaultFaceName;
    d.height = kTextSize;
    const FontId font = Engine().CreateFont(d);
    std::string path;
    int32_t index = 0;
    if (!Engine().FaceFileOf(font, &path, &index) || FT_Init_FreeType(&library_) != 0 ||
        FT_New_Face(library_, path.c_str(), index, &face_) != 0) {
      std::fprintf(stderr, "bench_text: no face for the reference\n");
      std::abort();
    }
    Engine().DeleteFont(font);
    for (FT_Size* size : {&text_, &ruby_}) {
      FT_New_Size(face_, size);
      FT_Activate_Size(*size);
      FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size == &text_ ? kTextSize : kRubySize));
    }
    for (const PageCharacter& c : PageCharacters()) {
      glyphs_.push_back({FT_Get_Char_Index(face_, SjisCharToUnicode(c.character)), c.size == kRubySize});
    }
  }
  ~FreeTypePage() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  void Render() {
    bool ruby = false;
    FT_Activate_Size(text_);
    for (const Glyph& g : glyphs_) {
      if (g.ruby != ruby) {
        FT_Activate_Size(g.ruby ? ruby_ : text_);
        ruby = g.ruby;
      }
      FT_Load_Glyph(face_, g.index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL);
      benchmark::DoNotOptimize(face_->glyph->bitmap.buffer);
    }
  }

 private:
  struct Glyph {
    FT_UInt index;
    bool ruby;
  };
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  FT_Size text_ = nullptr, ruby_ = nullptr;
  std::vector<Glyph> glyphs_;
};

}  // namespace

// The reference: nanoseconds for FreeType to render the page's characters
// once, the best of 20 batches.
double FreeTypeReferenceNs() {
  static const double ns = [] {
    FreeTypePage page;
    page.Render();
    return BestNs(20, 20, [&] { page.Render(); });
  }();
  return ns;
}

namespace {

void BM_FreeTypeReference(benchmark::State& state) {
  FreeTypePage page;
  for (auto _ : state) page.Render();
  state.counters["characters"] = static_cast<double>(PageCharacters().size());
  state.counters["ratio"] = 1.0;
}
BENCHMARK(BM_FreeTypeReference)->Unit(benchmark::kMicrosecond);

// The page's cells on a back buffer, through the message font.
struct CellPage {
  std::vector<uint16_t> back = std::vector<uint16_t>(640 * 480, 0x2945);
  std::vector<GlyphCell> cells;
  MessageFont font{&Engine()};
  GlyphBitmap bitmap;
  CellPage() {
    for (const PageCharacter& c : PageCharacters()) {
      GlyphCell cell;
      cell.inUse = 1;
      cell.drawState = 1;
      cell.character = c.character;
      cell.size = c.size;
      cell.color = 0xFFFFFF;
      cell.left = static_cast<int16_t>(c.x);
      cell.top = static_cast<int16_t>(c.y);
      cell.right = static_cast<int16_t>(c.x + c.size + 1);
      cell.bottom = static_cast<int16_t>(c.y + c.size + 1);
      cells.push_back(cell);
    }
  }
  void Draw(int32_t factor) {
    const Surface s{back.data(), 640, 640, 480};
    for (GlyphCell& c : cells) RenderCell(font, bitmap, s, c, factor, true);
    benchmark::DoNotOptimize(back.data());
  }
};

// Every cell of the page drawn again from the glyph cache, at antialiasing
// level 3 with shadow: what a frame costs that redraws the whole page.
void BM_CellsFromCache(benchmark::State& state) {
  CellPage page;
  page.Draw(4);
  double best = 0;
  for (auto _ : state) {
    const double t = BestNs(1, 20, [&] { page.Draw(4); });
    if (best == 0 || t < best) best = t;
  }
  state.counters["ratio"] = best / FreeTypeReferenceNs();
}
BENCHMARK(BM_CellsFromCache)->Iterations(50)->Unit(benchmark::kMicrosecond);

// The same page with nothing cached: each character rasterised at four times
// the cell size and box-filtered, as the first layout of a page does.
void BM_CellsFirstDraw(benchmark::State& state) {
  double best = 0;
  for (auto _ : state) {
    CellPage page;
    const double t0 = ThreadNs();
    page.Draw(4);
    const double t = ThreadNs() - t0;
    if (best == 0 || t < best) best = t;
  }
  state.counters["ratio"] = best / FreeTypeReferenceNs();
}
BENCHMARK(BM_CellsFirstDraw)->Iterations(10)->Unit(benchmark::kMicrosecond);

// The page laid out by the message window of a headless engine, over a
// plain window sheet, at antialiasing level 3 with shadow.
class PlainSheet : public SilentWindowServices {
 public:
  void LoadSheet(::Engine& engine, Scene& scene) override {
    CreateImageSlot(scene.images, kMessageSheetSlot, 800, 512, false, engine.errorFlags);
  }
};

struct WindowPage : TestEngine {
  std::vector<uint16_t> back = std::vector<uint16_t>(640 * 480, 0x2945);
  MessageWindow* w = nullptr;

  WindowPage() : TestEngine(EngineParts{.hooks = std::make_unique<SceneOnlyHooks>()}) {
    engine.settings.antialiasLevel = 3;
    engine.settings.messageSadow = 1;
    Scene& scene = static_cast<SceneEngineHooks&>(engine.hooks()).scene();
    w = &game.messageWindow.Build(scene, std::make_unique<PlainSheet>());
    ShowMessageWindow(*w);
  }
  void LayOut() {
    ClearMessage(*w);
    DrawSpeakerName(*w, PageName().c_str());
    StartPageText(*w, PageText().c_str());
    w->instant = true;
    TypeText(*w, 100);
    w->instant = false;
  }
  void Draw() {
    DrawCells(*w, Surface{back.data(), 640, 640, 480});
    benchmark::DoNotOptimize(back.data());
  }
  void RedrawAll() {
    for (int32_t i = 0; i < w->cellCount; ++i) w->cells[static_cast<size_t>(i)].drawState = 1;
    Draw();
  }
};

// DrawCells of the whole page with every cell redrawn: what a frame costs in
// which something moved under all of the text.
void BM_PageRedraw(benchmark::State& state) {
  WindowPage page;
  page.LayOut();
  page.Draw();
  double best = 0;
  for (auto _ : state) {
    const double t = BestNs(1, 20, [&] { page.RedrawAll(); });
    if (best == 0 || t < best) best = t;
  }
  state.counters["cells"] = page.w->cellCount;
  state.counters["ratio"] = best / FreeTypeReferenceNs();
}
BENCHMARK(BM_PageRedraw)->Iterations(50)->Unit(benchmark::kMicrosecond);

// The page's first layout and drawing with nothing in the glyph cache.
void BM_PageFirstLayout(benchmark::State& state) {
  WindowPage page;
  double best = 0;
  for (auto _ : state) {
    page.engine.messageFont->cache().Clear();
    const double t0 = ThreadNs();
    page.LayOut();
    page.Draw();
    const double t = ThreadNs() - t0;
    if (best == 0 || t < best) best = t;
  }
  state.counters["ratio"] = best / FreeTypeReferenceNs();
}
BENCHMARK(BM_PageFirstLayout)->Iterations(10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
