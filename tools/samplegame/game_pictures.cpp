#include "tools/samplegame/game_pictures.h"

#include <algorithm>
#include <cstdio>

#include "common/sjis_convert.h"

namespace {

struct Cell {
  int x, y, w, h;
  std::string label;
  bool highlighted = false;
};

std::string Fmt(const char* f, int a, int b = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

std::string Utf8(const std::string& sjis) {
  std::string u;
  return SjisToUtf8(sjis, &u) ? u : sjis;
}

// A hue from a number, for telling cells and characters apart.
Rgba Tone(int i, uint8_t a = 255) {
  static const Rgba kTones[] = {{222, 96, 96},   {96, 160, 222}, {104, 190, 120}, {222, 170, 80},
                                {170, 110, 210}, {80, 190, 190}, {230, 130, 180}, {150, 150, 90}};
  Rgba c = kTones[((i % 8) + 8) % 8];
  c.a = a;
  return c;
}

Rgba Lighter(Rgba c) {
  return {static_cast<uint8_t>((c.r + 255) / 2), static_cast<uint8_t>((c.g + 255) / 2),
          static_cast<uint8_t>((c.b + 255) / 2), c.a};
}

// A sheet: the key colour (or clear) everywhere but the cells. It grows to
// hold every cell, whatever size was asked for.
Picture Sheet(int w, int h, bool keyed, const std::vector<Cell>& cells, uint8_t alpha = 255) {
  for (const Cell& c : cells) {
    w = std::max(w, c.x + c.w);
    h = std::max(h, c.y + c.h);
  }
  Picture p(w, h, keyed ? kMagenta : kClear);
  int i = 0;
  for (const Cell& c : cells) {
    Rgba fill = Tone(i++, alpha);
    if (c.highlighted) fill = Lighter(fill);
    FillRect(&p, c.x, c.y, c.w, c.h, fill);
    if (c.w >= 6 && c.h >= 6) FrameRect(&p, c.x, c.y, c.w, c.h, 2, {40, 40, 60, 255});
    const int size =
        std::clamp(std::min(c.h * 6 / 10, c.w * 2 / std::max<int>(1, c.label.size())), 8, 28);
    if (!c.label.empty() && c.h >= 10) {
      DrawTextCentred(&p, c.x, c.y, c.w, c.h, size, c.label, {20, 20, 30, 255});
    }
  }
  return p;
}

// A full-screen scene: sky-to-ground gradient, shapes, a caption.
Picture Scene(int w, int h, int seed, const std::string& caption) {
  Picture p(w, h);
  Rgba top = Tone(seed), bottom = Tone(seed + 3);
  top = Lighter(top);
  VerticalGradient(&p, 0, 0, w, h, top, bottom);
  for (int k = 0; k < 6; ++k) {
    int x = (k * 151 + seed * 37) % w, y = h / 2 + (k * 53 + seed * 11) % (h / 3);
    FillEllipse(&p, x, y, 40 + (k * 13) % 60, 20 + (k * 7) % 30, Tone(seed + k + 1));
  }
  FillRect(&p, 0, h - 60, w, 60, {30, 30, 40, 255});
  DrawText(&p, 20, h - 48, 32, caption, {250, 250, 250, 255});
  return p;
}

// A standing character: head and body with alpha, name across the chest.
Picture Figure(int w, int h, int tone, const std::string& name) {
  Picture p(w, h, kClear);
  Rgba body = Tone(tone);
  FillEllipse(&p, w / 2, h / 2 + h / 5, w / 3, h / 3, body);
  FillEllipse(&p, w / 2, h / 5, w / 6, w / 6, {250, 220, 200, 255});
  // A soft edge: half-transparent rim around the body.
  for (int y = 0; y < h; ++y) {
    for (int x = 1; x + 1 < w; ++x) {
      Rgba& c = p.at(x, y);
      if (c.a == 255 && (p.at(x - 1, y).a == 0 || p.at(x + 1, y).a == 0)) c.a = 128;
    }
  }
  DrawTextCentred(&p, 0, h / 2, w, 48, 36, name, {255, 255, 255, 255});
  return p;
}

std::vector<Cell> Grid(int x0, int y0, int w, int h, int cols, int count, int dx, int dy,
                       const char* fmt, bool highlighted = false) {
  std::vector<Cell> cells;
  for (int k = 0; k < count; ++k) {
    cells.push_back({x0 + (k % cols) * dx, y0 + (k / cols) * dy, w, h, Fmt(fmt, k), highlighted});
  }
  return cells;
}

void Append(std::vector<Cell>* a, const std::vector<Cell>& b) {
  a->insert(a->end(), b.begin(), b.end());
}

constexpr const char* kSys = "AdvData\\GRP\\system\\";
constexpr const char* kMap = "AdvData\\GRP\\MAP\\";
constexpr const char* kBg = "AdvData\\GRP\\bg\\";
constexpr const char* kChara = "AdvData\\GRP\\chara\\";

// Encodings are spread so that every variant, mode and filter is written.
struct Enc {
  int variant;
  TqzMode mode;
  int filter;
};
constexpr Enc kKeyedEncodings[] = {
    {2, TqzMode::k24, kFilterLeft},      {2, TqzMode::k24, kFilterUp},
    {2, TqzMode::k24, kFilterUpLeft},    {2, TqzMode::k24, kFilterUpRight},
    {2, TqzMode::k24, kFilterRunPlanes}, {1, TqzMode::k24, 0},
    {2, TqzMode::k24, kFilterCycle},
};

class Catalogue {
 public:
  explicit Catalogue(const GameData& d) : d_(d) {}

  // `extra` draws over the sheet (small labels where a centred one would
  // sit under what the player draws on the cell).
  void Keyed(const std::string& path, int w, int h, std::vector<Cell> cells,
             std::function<void(Picture*)> extra = nullptr) {
    const Enc e = kKeyedEncodings[keyed_++ % std::size(kKeyedEncodings)];
    Add(path, e.variant, e.mode, e.filter, [=] {
      Picture p = Sheet(w, h, true, cells);
      if (extra) extra(&p);
      return p;
    });
  }
  void WithAlpha(const std::string& path, int w, int h, std::vector<Cell> cells, int filter,
                 uint8_t alpha = 255) {
    Add(path, 2, TqzMode::k32, filter, [=] { return Sheet(w, h, false, cells, alpha); });
  }
  void Add(const std::string& path, int variant, TqzMode mode, int filter,
           std::function<Picture()> draw) {
    out_.push_back({path, variant, mode, filter, std::move(draw)});
  }
  std::vector<PlannedPicture> Take() { return std::move(out_); }

  void All() {
    MessageWindow();
    Weather();
    Effects();
    Title();
    SaveLoad();
    Config();
    Map();
    Alarm();
    MiniGame();
    Ending();
    Scenes();
    Characters();
    InterfaceParts();
    Ignored();
  }

 private:
  void MessageWindow() {
    std::vector<Cell> c = {{0, 0, 736, 208, "frame"}, {0, 208, 736, 170, "body"}};
    for (int i = 0; i < 4; ++i) {
      c.push_back({742, 4 + 32 * i, 58, 32, Fmt("btn%d", i + 1)});
      c.push_back({742, 132 + 32 * i, 58, 32, Fmt("BTN%d", i + 1), true});
      c.push_back({481, 415 + 24 * i, 152, 24, Fmt("hint %d", i + 1)});
    }
    Append(&c, {{744, 283, 24, 24, "d1"},
                {744, 307, 24, 24, "d2"},
                {747, 261, 18, 18, "x"},
                {772, 261, 18, 18, "X", true},
                {0, 378, 480, 40, "choice"},
                {0, 458, 480, 40, "choice", true}});
    Append(&c, Grid(482, 378, 36, 36, 7, 7, 36, 0, "%d"));
    // The body is translucent already in the sheet; the frame is solid.
    Add(std::string(kSys) + "Messwin.tqz", 2, TqzMode::k32, kFilterCycle, [c] {
      Picture p = Sheet(800, 512, false, c);
      for (int y = 230; y < 378; ++y) {
        for (int x = 10; x < 726; ++x) p.at(x, y) = {20, 30, 60, 176};
      }
      return p;
    });
  }

  void Weather() {
    // Rows: large petals y 0, medium y 57, flakes y 80, small mixed y 112,
    // small petals or snow y 140; cells 32 wide.
    auto sheet = [](bool petals, bool snow) {
      return [=] {
        Picture p(256, 164, kClear);
        const Rgba petal{255, 170, 200, 255}, flake{245, 250, 255, 255};
        struct Row {
          int y, h, frames, size;
          bool snowRow;
        };
        const Row rows[] = {{0, 24, 7, 10, false},
                            {57, 23, 6, 7, false},
                            {80, 24, 8, 5, true},
                            {112, 24, 5, 4, false},
                            {140, 24, 8, 4, !petals}};
        for (const Row& r : rows) {
          const bool isSnow = r.snowRow || !petals;
          if ((isSnow && !snow) || (!isSnow && !petals)) continue;
          for (int f = 0; f < r.frames; ++f) {
            // Each frame turns the shape a little: the width breathes.
            int rx = std::max(2, r.size - (f % 4)), ry = r.size;
            FillEllipse(&p, 32 * f + 12, r.y + r.h / 2, rx, isSnow ? rx : ry / 2 + 1,
                        isSnow ? flake : petal);
          }
        }
        return p;
      };
    };
    Add(std::string(kSys) + "sacra01.TQZ", 2, TqzMode::k32, kFilterRunPlanes, sheet(true, false));
    Add(std::string(kSys) + "sacra02.TQZ", 2, TqzMode::k32, kFilterLeft, sheet(true, false));
    Add(std::string(kSys) + "yuki01.TQZ", 2, TqzMode::k32, kFilterUp, sheet(false, true));
    Add(std::string(kSys) + "saku_yuki01.TQZ", 2, TqzMode::k32, kFilterUpLeft, sheet(true, true));
    Add(std::string(kSys) + "saku_yuki02.TQZ", 2, TqzMode::k32, kFilterUpRight, sheet(true, true));
    Keyed(std::string(kSys) + "RainChip.TQZ", 128, 64, Grid(0, 0, 16, 64, 8, 8, 16, 0, "%d"));
  }

  void Effects() {
    // The shatter mask: the alpha plane of the first 25 rows of the 640 x 480
    // picture holds 25 frames of a 25 x 25 piece side by side; a piece is
    // whole in frame 0 and shrinks by a pixel on each side every two frames.
    Add(std::string(kSys) + "eff.TQZ", 2, TqzMode::k32, kFilterRunPlanes, [] {
      Picture p(800, 600);
      for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
          const int tx = x * 4 / 5, ty = y * 4 / 5;
          const int inset = tx / 25 / 2, lx = tx % 25;
          const bool piece = ty < 25 && tx < 625 && lx >= inset && lx < 25 - inset &&
                             ty >= inset && ty < 25 - inset;
          p.at(x, y) = {0, 0, 0, static_cast<uint8_t>(piece ? 255 : 0)};
        }
      }
      return p;
    });
    Keyed(std::string(kSys) + "Wintype.TQZ", 240, 96, Grid(0, 0, 80, 96, 3, 3, 80, 0, "type%d"));
  }

  void Title() {
    Add(std::string(kSys) + "logo.TQZ", 2, TqzMode::kPalette, 0, [] {
      Picture p(800, 600, {250, 250, 250, 255});
      DrawTextCentred(&p, 0, 250, 800, 100, 64, "VELVIN SAMPLE", {40, 40, 120, 255});
      return p;
    });
    for (int v = 0; v < kTitleVariantCount; ++v) {
      const TitleVariant& t = d_.titleVariants[v];
      Add(std::string(kSys) + t.scroll + ".TQZ", 2, TqzMode::k24, v % 5, [v] {
        Picture p = Scene(800, 1200, 10 + v, Fmt("title variant %d scroll", v));
        DrawTextCentred(&p, 0, 560, 800, 80, 60, "桜坂の四季", {255, 255, 255, 255});
        return p;
      });
      Add(std::string(kSys) + t.main + ".TQZ", v % 2 ? 1 : 2, TqzMode::k24, kFilterCycle, [v] {
        Picture p = Scene(800, 600, 20 + v, Fmt("title variant %d", v));
        DrawTextCentred(&p, 0, 60, 800, 90, 72, "桜坂の四季", {255, 255, 255, 255});
        return p;
      });
      Add(std::string(kSys) + t.overlay + ".TQZ", 2, TqzMode::k32, kFilterCycle, [v] {
        Picture p(800, 548, kClear);
        FrameRect(&p, 0, 0, 800, 548, 12, Tone(v, 200));
        DrawText(&p, 24, 500, 24, Fmt("overlay %d", v), {255, 255, 255, 255});
        return p;
      });
    }
    std::vector<Cell> items;
    const int ys[] = {0, 40, 80, 120, 160, 200};
    const int ws[] = {138, 122, 137, 150, 150, 117};
    const char* labels[] = {"はじめから", "つづきから", "おまけ", "せってい", "第二章", "第三章"};
    for (int i = 0; i < 6; ++i) {
      items.push_back({0, ys[i], ws[i], 40, labels[i]});
      items.push_back({ws[i], ys[i], ws[i], 40, labels[i], true});
    }
    items.push_back({0, 400, 238, 40, "おわる"});
    items.push_back({238, 400, 238, 40, "おわる", true});
    items.push_back({240, 440, 240, 40, "PRESS START"});
    WithAlpha(std::string(kSys) + "title_chip01.TQZ", 480, 480, items, kFilterCycle);
    WithAlpha(std::string(kSys) + "title_chip02.TQZ", 748, 334,
              {{0, 174, 374, 160, "ornament L"}, {374, 174, 374, 160, "ornament R"}}, kFilterLeft);
  }

  void SaveLoad() {
    for (const char* name : {"save_BG00", "save_BG01", "load_BG00", "load_BG01"}) {
      Add(std::string(kSys) + name + ".TQZ", 2, TqzMode::k24, kFilterRunPlanes,
          [name] { return Scene(800, 600, name[0] + name[8], name); });
    }
    // Row frames: the save's icon, title and time are drawn over them, so
    // their labels stand small in the top right corner. Styles: 0 the quick
    // save, 1 and 3 the newest save, 2 an ordinary row.
    std::vector<Cell> rows;
    for (int s = 0; s < 4; ++s) {
      rows.push_back({0, s * 72 + 1, 288, 72, ""});
      rows.push_back({288, s * 72 + 1, 288, 72, "", true});
    }
    Keyed(std::string(kSys) + "saveandload_chip00.TQZ", 576, 289, rows, [](Picture* p) {
      const char* labels[] = {"クイック", "最新", "", "最新"};
      for (int s = 0; s < 4; ++s) {
        for (int x : {0, 288}) DrawText(p, x + 226, s * 72 + 5, 13, labels[s], {20, 20, 30, 255});
      }
    });
    std::vector<Cell> buttons = {{0, 0, 112, 32, "もどる"}, {0, 33, 112, 32, "もどる", true},
                                 {112, 0, 72, 40, "前"},    {112, 40, 72, 40, "前", true},
                                 {184, 0, 72, 40, "次"},    {184, 40, 72, 40, "次", true},
                                 {161, 120, 16, 24, "/"}};
    Append(&buttons, Grid(1, 120, 16, 24, 10, 10, 16, 0, "%d"));
    // The page number's digits and slash, plain dark on light, so that the
    // screens' one-pixel offsets into the strip do not cut them.
    Keyed(std::string(kSys) + "common_load_chip00.TQZ", 256, 144, buttons, [](Picture* p) {
      FillRect(p, 0, 120, 177, 24, {240, 240, 232, 255});
      for (int d = 0; d < 10; ++d) {
        DrawTextCentred(p, 16 * d + 1, 120, 15, 24, 20, Fmt("%d", d), {20, 20, 30, 255});
      }
      DrawTextCentred(p, 161, 120, 15, 24, 20, "/", {20, 20, 30, 255});
    });
    std::vector<Cell> icons = {{0, 0, 312, 312, ""}};
    for (int k = 0; k < 16; ++k) {
      const std::string name = k < kMenuCharacterCount ? Utf8(d_.saveIconNames[k]) : "?";
      icons.push_back({56 * k, 313, 56, 56, name});
      icons.push_back({56 * k, 369, 56, 56, name, true});
    }
    Keyed(std::string(kSys) + "charactericom.TQZ", 896, 425, icons, [](Picture* p) {
      DrawTextCentred(p, 0, 6, 312, 22, 18, "アイコンをえらぶ", {20, 20, 30, 255});
    });
    Keyed(std::string(kSys) + "yn_chip00.TQZ", 248, 336,
          {{0, 0, 104, 32, "はい"},
           {104, 0, 104, 32, "いいえ"},
           {0, 33, 104, 31, "はい", true},
           {104, 33, 104, 31, "いいえ", true},
           {0, 208, 248, 128, ""}});
  }

  void Config() {
    std::vector<Cell> q = {{0, 0, 192, 264, ""}};
    const int ys[] = {432, 456, 480, 504, 528, 576};
    const int ws[] = {120, 72, 72, 88, 72, 88};
    const char* labels[] = {"メニュー", "セーブ", "ロード", "設定", "タイトル", "閉じる"};
    for (int i = 0; i < 6; ++i) {
      q.push_back({0, ys[i], ws[i], 24, labels[i]});
      q.push_back({120, ys[i], ws[i], 24, labels[i], true});
    }
    WithAlpha(std::string(kSys) + "quickoption_chip00.TQZ", 240, 600, q, kFilterCycle, 230);
    Add(std::string(kSys) + "systemconfig_bg.TQZ", 2, TqzMode::k24, kFilterUp,
        [] { return Scene(800, 600, 5, "システム設定"); });
    std::vector<Cell> c0 = {{0, 0, 72, 24, "ON"},          {72, 0, 72, 24, "OFF"},
                            {0, 24, 72, 24, "ON", true},   {72, 24, 72, 24, "OFF", true},
                            {72, 72, 72, 24, "fixed"},     {305, 0, 151, 24, "fixed"},
                            {144, 96, 138, 8, ""},         {144, 104, 6, 14, ""},
                            {633, 0, 159, 32, "item 4"},   {633, 33, 159, 32, "item 4", true},
                            {457, 1, 175, 31, "音声設定"}, {457, 33, 175, 31, "音声設定", true},
                            {0, 144, 400, 392, "picker"}};
    for (int k = 0; k < 16; ++k) {
      c0.push_back({72 * k, 536, 72, 72, d_.systemVoiceCodes[k]});
      c0.push_back({72 * k, 608, 72, 72, d_.systemVoiceCodes[k], true});
    }
    Keyed(std::string(kSys) + "systemconfig_chip00.TQZ", 1152, 680, c0);
    std::vector<Cell> c1;
    for (int k = 0; k < 16; ++k) {
      c1.push_back({104 * k, 0, 104, 104, d_.systemVoiceCodes[k]});
      c1.push_back({104 * k, 104, 104, 104, d_.systemVoiceCodes[k], true});
    }
    Keyed(std::string(kSys) + "systemconfig_chip01.TQZ", 1664, 208, c1);
    Keyed(std::string(kSys) + "systemconfig_chip02.TQZ", 128, 64, {{0, 0, 128, 64, "spare"}});
    Add(std::string(kSys) + "voiceconfig_BG00.TQZ", 2, TqzMode::k24, kFilterUpLeft,
        [] { return Scene(800, 600, 6, "キャラ別音声"); });
    Keyed(std::string(kSys) + "voiceconfig_chip00.TQZ", 528, 64,
          {{0, 1, 176, 31, "全部OFF"},
           {176, 1, 176, 31, "全部ON"},
           {352, 1, 176, 31, "もどる"},
           {0, 33, 176, 31, "全部OFF", true},
           {176, 33, 176, 31, "全部ON", true},
           {352, 33, 176, 31, "もどる", true}});
    std::vector<Cell> sw;
    for (int k = 0; k < 16; ++k) {
      const std::string code = d_.systemVoiceCodes[k];
      sw.push_back({72 * k, 1, 72, 71, code + " on"});
      sw.push_back({72 * k, 73, 72, 71, code + " on", true});
      sw.push_back({72 * k, 217, 72, 71, code + " off"});
      sw.push_back({72 * k, 289, 72, 71, code + " off", true});
    }
    Keyed(std::string(kSys) + "voiceconfig_chip01.TQZ", 1152, 360, sw);
  }

  void Map() {
    // Names by place number; the school map has no place 4.
    static const char* const kPlaceNames[kMapCount][7] = {
        {"校門", "教室", "図書室", "屋上", "", "体育館", "音楽室"},
        {"港", "灯台", "浜辺", "森", "神社", "丘", "岬"}};
    static const char* const kCaptions[kMapCount] = {"学園マップ", "島マップ"};
    for (int m = 0; m < kMapCount; ++m) {
      const MapLayout map = d_.maps[m];
      const char* const* names = kPlaceNames[m];
      auto name = [names](int32_t number) {
        return number >= 0 && number < 7 ? std::string(names[number]) : std::string("?");
      };
      // The background: a path through the places, each place's name under
      // its marker (the chips stand up and to the right of the markers).
      Add(map.background, m == 0 ? 2 : 1, TqzMode::k24, m == 0 ? kFilterCycle : 0, [map, name, m] {
        Picture p(800, 600);
        VerticalGradient(&p, 0, 0, 800, 600, Lighter(Tone(2 + 3 * m)), Tone(5 + m));
        for (int i = 0; i + 1 < kMapPlaceCount; ++i) {
          const MapPlace& a = map.places[i];
          const MapPlace& b = map.places[i + 1];
          for (int t = 0; t <= 40; ++t) {
            FillEllipse(&p, a.markerX + 12 + (b.markerX - a.markerX) * t / 40,
                        a.markerY + 12 + (b.markerY - a.markerY) * t / 40, 5, 5,
                        {235, 225, 190, 255});
          }
        }
        for (const MapPlace& place : map.places) {
          FillRect(&p, place.markerX - 16, place.markerY + 28, 96, 30, {250, 245, 230, 255});
          DrawText(&p, place.markerX - 10, place.markerY + 30, 24, name(place.number),
                   {30, 30, 40, 255});
        }
        FillRect(&p, 0, 0, 800, 44, {30, 30, 40, 255});
        DrawText(&p, 16, 6, 30, kCaptions[m], {250, 250, 250, 255});
        return p;
      });
      std::vector<Cell> banners;
      for (int n = 0; n < 7; ++n) banners.push_back({0, 56 * n + 1, 424, 56, name(n)});
      Keyed(map.banners, 424, 393, banners);
      std::vector<Cell> areas;
      for (const MapPlace& place : map.places) {
        areas.push_back({0, place.areaSrcY, place.areaW, place.areaH, name(place.number)});
      }
      // Translucent areas, so that the map shows through where one is lit.
      WithAlpha(map.areas, 1, 1, areas, kFilterUp, 120);
    }
    // The marker, then per map row m the portraits by column.
    std::vector<Cell> stop = {{817, 0, 24, 24, "●"}};
    for (int m = 0; m < 2; ++m) {
      for (int k = 0; k < kMapCharacterCount; ++k) {
        const int c = d_.mapCharacters[k].portrait;
        const int x = c < 6 ? 136 * c : 136 * (c - 6), y = c < 6 ? 160 * m : 160 * m + 320;
        stop.push_back({x, y, 136, 160, Utf8(d_.voiceCharacterNames[k])});
      }
    }
    Keyed(std::string(kMap) + "movestop.TQZ", 841, 640, stop);
    for (int k = 0; k < kMapCharacterCount; ++k) {
      const MapCharacter mc = d_.mapCharacters[k];
      const std::string name = Utf8(d_.voiceCharacterNames[k]);
      Add(mc.chip, 2, TqzMode::k32, kFilterCycle, [mc, k, name] {
        Picture p(840, 1524, kClear);
        for (int set = 0; set < 2; ++set) {
          for (int f = 0; f < mc.frameCount; ++f) {
            const int x = (f % 5) * 168, y = (f / 5) * 152 + 762 * set;
            // A figure that bobs up and down over the frames, right of where
            // the place's marker falls; the highlighted set stands on a light
            // disc.
            const int bob = (f % 6) * 3;
            if (set) FillEllipse(&p, x + 112, y + 122, 48, 10, {255, 250, 200, 220});
            FillEllipse(&p, x + 112, y + 80 - bob, 30, 38, set ? Lighter(Tone(k)) : Tone(k));
            FillEllipse(&p, x + 112, y + 32 - bob, 17, 17, {250, 220, 200, 255});
            DrawText(&p, x + 66, y + 130, 18, name + Fmt(" %d", f), {30, 30, 50, 255});
          }
        }
        return p;
      });
    }
  }

  void Alarm() {
    std::vector<Cell> c = {{0, 0, 392, 320, ""}};
    const char* labels[] = {"早起き", "ふつう", "寝坊"};
    for (int i = 0; i < 3; ++i) {
      c.push_back({393, 40 * i, 224, 40, labels[i]});
      c.push_back({617, 40 * i, 224, 40, labels[i], true});
    }
    Append(&c, {{393, 120, 271, 184, "早く起きる"},
                {665, 120, 287, 160, "いつも通り"},
                {953, 120, 287, 143, "ゆっくり寝る"}});
    // The panel's title stands above the buttons, which cover its middle.
    c.push_back({24, 24, 344, 48, "目覚まし"});
    Keyed(std::string(kSys) + "alarm_chip00.TQZ", 1240, 320, c);
  }

  void MiniGame() {
    Add(std::string(kSys) + "obake_BG00.TQZ", 2, TqzMode::k24, kFilterUpRight,
        [] { return Scene(800, 600, 7, "肝試し"); });
    Keyed(std::string(kSys) + "obake_chip00.TQZ", 64, 64, {{0, 0, 64, 64, "?"}});
    Keyed(std::string(kSys) + "obake_chip01.TQZ", 272, 304,
          {{0, 0, 272, 40, "旧校舎"},
           {0, 40, 272, 40, "音楽室"},
           {0, 120, 272, 32, "図書室"},
           {0, 80, 272, 40, "屋上"},
           {0, 153, 272, 39, "旧校舎", true},
           {0, 193, 272, 39, "音楽室", true},
           {0, 273, 272, 31, "図書室", true},
           {0, 233, 272, 39, "屋上", true}});
    Keyed(std::string(kSys) + "obake_chip02.TQZ", 800, 368,
          {{0, 0, 800, 240, ""},
           {0, 240, 104, 24, "もどる"},
           {104, 240, 104, 24, "もどる", true},
           {0, 264, 152, 104, "カード0"},
           {152, 264, 152, 104, "カード1"},
           {304, 264, 152, 104, "カード2"},
           {456, 264, 152, 104, "A"},
           {608, 264, 152, 104, "B"}});
  }

  void Ending() {
    for (int s = 0; s < kEndingSeriesCount; ++s) {
      const std::string series = d_.endingSeries[s];
      for (int n = 1; n <= 31; ++n) {
        // Alternate the variants; both keep the pages as palette pictures.
        Add("AdvData\\GRP\\ED\\" + series + Fmt("_%02d.tqz", n), n % 2 ? 2 : 1, TqzMode::kPalette,
            0, [series, n, s] {
              Picture p(800, 600, {12, 12, 28, 255});
              FillRect(&p, 0, 0, 800, 4, Tone(s));
              DrawTextCentred(&p, 0, 200, 800, 60, 40, series + Fmt("  %d / 31", n),
                              {235, 235, 245, 255});
              DrawTextCentred(&p, 0, 320, 800, 40, 28, "Staff", {235, 235, 245, 255});
              return p;
            });
      }
    }
  }

  void Scenes() {
    const char* names[] = {"bg01_room",  "bg02_slope", "bg03_school",
                           "bg04_night", "bg05_shore", "bg06_hall"};
    const char* captions[] = {"自室", "桜の坂道", "学園", "夜の校舎", "海辺", "講堂"};
    for (int i = 0; i < 6; ++i) {
      const int v = i == 3 ? 1 : 2;
      Add(std::string(kBg) + names[i] + ".TQZ", v, TqzMode::k24, i % 5,
          [i, c = std::string(captions[i])] { return Scene(800, 600, 30 + i, c); });
    }
    // The fade to black sets this background before it captures the screen.
    Add(std::string(kBg) + "black.TQZ", 2, TqzMode::k24, kFilterCycle,
        [] { return Picture(800, 600, {0, 0, 0, 255}); });
    // A wide background for the background move.
    Add(std::string(kBg) + "bg07_panorama.TQZ", 2, TqzMode::k24, kFilterCycle,
        [] { return Scene(1200, 600, 40, "パノラマ"); });
    // A sticker source with alpha for the overlay paste.
    Add(std::string(kBg) + "ov01_sign.TQZ", 2, TqzMode::k32, kFilterCycle, [] {
      Picture p(200, 120, kClear);
      FillEllipse(&p, 100, 60, 90, 50, {255, 240, 160, 220});
      DrawTextCentred(&p, 0, 40, 200, 40, 28, "貼り紙", {80, 40, 20, 255});
      return p;
    });
  }

  void Characters() {
    // Sprites of five characters; the first gets a tall one and overlays.
    for (int k = 0; k < 5; ++k) {
      const std::string code = d_.spriteCodes[k];
      const std::string name = Utf8(d_.voiceCharacterNames[k]);
      for (int pose = 0; pose < 2; ++pose) {
        Add(std::string(kChara) + code + Fmt("_%02d.TQZ", pose + 1), 2, TqzMode::k32,
            pose ? kFilterRunPlanes : kFilterCycle,
            [k, pose, name] { return Figure(400, 600, k + pose, name + Fmt(" %d", pose + 1)); });
      }
      Add(std::string(kChara) + code + "_face01.TQZ", 2, TqzMode::k32, kFilterUpLeft, [k] {
        Picture p(160, 120, kClear);
        FillEllipse(&p, 80, 60, 70, 50, Lighter(Tone(k + 4, 230)));
        DrawTextCentred(&p, 0, 40, 160, 40, 28, "笑顔", {40, 20, 20, 255});
        return p;
      });
    }
    Add(std::string(kChara) + d_.spriteCodes[0] + "_tall.TQZ", 2, TqzMode::k32, kFilterCycle,
        [n = Utf8(d_.voiceCharacterNames[0])] { return Figure(400, 1000, 0, n + " 全身"); });
    // A passer-by with a sprite code beyond the speaking characters.
    Add(std::string(kChara) + d_.spriteCodes[kSpriteCodeCount - 1] + "_01.TQZ", 2, TqzMode::k32,
        kFilterUp, [] { return Figure(320, 600, 6, "店員"); });
  }

  void InterfaceParts() {
    // The rest of the converter's interface-part names, and the prefixed ones.
    const char* rest[] = {"bgm_sam.TQZ",
                          "catchy_chip.TQZ",
                          "cgmode_dummychip.TQZ",
                          "common_cg_chip00.TQZ",
                          "common_chip00.TQZ",
                          "common_cofing_chip00.TQZ",
                          "common_kaiso_chip00.TQZ",
                          "common_save_chip00.TQZ",
                          "interviewChip_00.TQZ",
                          "musicmode_chip00.TQZ",
                          "scene_sam.TQZ",
                          "scenereplay_chip.TQZ",
                          "scenereplay_dummychip.TQZ",
                          "sam_music01.TQZ",
                          "Sce_replay01.TQZ"};
    for (const char* name : rest) {
      Keyed(std::string(kSys) + name, 128, 64, {{8, 8, 112, 48, "part"}});
    }
    for (const std::string& code : d_.thumbnailCodes) {
      Keyed(std::string(kSys) + "thumbnail_" + code + ".TQZ", 160, 120, {{4, 4, 152, 112, code}});
    }
  }

  void Ignored() {
    // Start-up pictures the converter must leave out, wherever they are.
    for (const char* folder : {"", "AdvData\\", "AdvData\\GRP\\system\\"}) {
      Add(std::string(folder) + "startup.TQZ", 2, TqzMode::k24, kFilterLeft,
          [] { return Scene(320, 240, 1, "startup"); });
    }
  }

  const GameData& d_;
  std::vector<PlannedPicture> out_;
  size_t keyed_ = 0;
};

}  // namespace

std::vector<PlannedPicture> GamePictures(const GameData& data) {
  Catalogue c(data);
  c.All();
  return c.Take();
}

std::vector<uint8_t> EncodePlannedPicture(const PlannedPicture& planned, const Picture& pic) {
  if (planned.mode == TqzMode::kPalette && PictureColours(pic, 256).empty()) {
    return planned.variant == 1 ? EncodeTqzVariant1(pic, TqzMode::k24)
                                : EncodeTqzVariant2(pic, TqzMode::k24, kFilterCycle);
  }
  return planned.variant == 1 ? EncodeTqzVariant1(pic, planned.mode)
                              : EncodeTqzVariant2(pic, planned.mode, planned.filter);
}
