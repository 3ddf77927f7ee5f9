/*
 * Draws the map screens' pictures: an 800 by 600 background per map (0 gives the school grounds,
 * any other value the island), a banner sheet, a lit-area strip, a marker and portrait sheet and a
 * sheet of figure frames. Each function builds and returns a fresh picture. PlaceNames and
 * Descriptions are the only shared state, static tables indexed by place number. Walks, buildings
 * and labels follow the MapLayout's places, while trees, waves and landmarks sit at fixed
 * coordinates.
 */
#include "tools/samplegame/map_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/samplegame/figures.h"
#include "tools/samplegame/scenery.h"
#include "tools/samplegame/shapes.h"
#include "tools/samplegame/ui_art.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Descriptions in the same order as PlaceNames; the school's entry 4 is empty like its name, and
// MapBanners skips that row before reading it.
const std::array<const char*, 7>& Descriptions(int map) {
  static const std::array<const char*, 7> kSchool = {
      "学園の入り口",     "いつもの教室",    "静かな本の部屋", "空にいちばん近い場所", "",
      "部活の声がひびく", "ピアノのある教室"};
  static const std::array<const char*, 7> kIsland = {
      "船の着く港",         "岬に立つ白い灯台", "白い砂の浜辺",    "鳥の声がする森",
      "丘の上の小さな神社", "島を見わたす丘",   "波の打ち寄せる岬"};
  return map == 0 ? kSchool : kIsland;
}

// The tag is centred on markerX + 12, the same centre the walks use, and is as wide as the text
// plus 8 px each side. A 26 px box with radius 13 gives round ends, and a copy 2 px down-right at
// alpha 60 is its shadow.
void PlaceLabel(Picture* p, const MapPlace& place, const char* name) {
  const int size = 18;
  const int w = TextWidth(size, name) + 16;
  const double x = place.markerX + 12 - w / 2.0, y = place.markerY + 28;
  FillRoundedRect(p, x + 2, y + 2, w, 26, 13, {0, 0, 0, 60});
  FillRoundedRect(p, x, y, w, 26, 13, {250, 246, 234, 240});
  StrokeRoundedRect(p, x, y, w, 26, 13, 1.5, {150, 110, 80, 255});
  TextStyle s;
  s.size = size;
  s.fill = {50, 40, 40, 255};
  DrawStyledTextCentred(p, static_cast<int>(x), static_cast<int>(y), w, 26, name, s);
}

// One dash per 18 px of length, each filling 55% of its slot: a 100 px path gets 5 dashes of 11 px
// with 9 px gaps. At least one dash is drawn even when the ends meet.
void DashedPath(Picture* p, Point a, Point b, Rgba c) {
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const int dashes = std::max(1, static_cast<int>(len / 18));
  for (int i = 0; i < dashes; ++i) {
    const double t0 = double(i) / dashes, t1 = t0 + 0.55 / dashes;
    StrokeLine(p, {a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0},
               {a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1}, 5, c);
  }
}

void SchoolGrounds(Picture* p, const MapLayout& map) {
  VerticalGradient(p, 0, 0, 800, 600, {170, 206, 140, 255}, {130, 180, 110, 255});
  // Walks between the places, then a building on each place's area.
  const Rgba walk{226, 214, 190, 255};
  // Each place is joined only to the next one in array order, so the last place is not joined back
  // to the first.
  for (int i = 0; i + 1 < kMapPlaceCount; ++i) {
    const MapPlace& a = map.places[i];
    const MapPlace& b = map.places[i + 1];
    StrokeLine(p, {a.markerX + 12.0, a.markerY + 12.0}, {b.markerX + 12.0, b.markerY + 12.0}, 22,
               walk);
  }
  // Roof colours by place number; entry 4 has zero alpha, matching the school's nameless place 4.
  const Rgba roofs[] = {{170, 90, 80, 255},   {120, 130, 170, 255}, {150, 120, 90, 255},
                        {140, 150, 160, 255}, {0, 0, 0, 0},         {110, 150, 120, 255},
                        {160, 110, 150, 255}};
  for (const MapPlace& place : map.places) {
    // The building covers 55% by 45% of the place's area, centred across and lifted 10 px; its
    // shadow sits 6 px right and 8 px down.
    const double w = place.areaW * 0.55, h = place.areaH * 0.45;
    const double x = place.areaX + (place.areaW - w) / 2,
                 y = place.areaY + (place.areaH - h) / 2 - 10;
    const Rgba roof = roofs[std::clamp(place.number, 0, 6)];
    FillRoundedRect(p, x + 6, y + 8, w, h, 8, {40, 60, 40, 70});
    ShadeRoundedRect(p, x, y, w, h, 8, Mixed(roof, {255, 255, 255, 255}, 0.25), roof);
    StrokeRoundedRect(p, x, y, w, h, 8, 2, Mixed(roof, {0, 0, 0, 255}, 0.35));
  }
  // Positions step by 97 and 151 modulo 760 and 540, so the 14 trees land in the same places on
  // every call and are drawn over the buildings.
  for (int i = 0; i < 14; ++i) {
    DrawRoundTree(p, 20 + (i * 97) % 760, 40 + (i * 151) % 540, 40, {90, 150, 90, 255});
  }
}

void Island(Picture* p, const MapLayout& map) {
  VerticalGradient(p, 0, 0, 800, 600, {90, 170, 220, 255}, {40, 110, 180, 255});
  // Each wave mark is the arc of a small ellipse from 1.1π to 1.9π, its upper side because y grows
  // downwards.
  for (int i = 0; i < 30; ++i) {
    const double x = (i * 173) % 800, y = (i * 97) % 600;
    StrokePolyline(p, EllipsePoints(x, y, 10, 4, kPi * 1.1, kPi * 1.9), 2, {220, 240, 255, 120});
  }
  std::vector<Point> land;
  for (int i = 0; i < 48; ++i) {
    const double a = i * 2 * kPi / 48;
    // Two sine terms make the radius wobble, so the shore stays within 19% of a 330 by 220 ellipse
    // about (400, 300).
    const double r = 1 + 0.12 * std::sin(a * 3 + 1) + 0.07 * std::sin(a * 7);
    land.push_back({400 + std::cos(a) * 330 * r, 300 + std::sin(a) * 220 * r});
  }
  std::vector<Point> beach;
  // The same outline pushed 5% outward across and 7% vertically, filled before the land so only a
  // ring of sand shows.
  for (const Point& q : land) beach.push_back({400 + (q.x - 400) * 1.05, 300 + (q.y - 300) * 1.07});
  FillPolygon(p, beach, {240, 220, 170, 255});
  FillPolygon(p, land, {130, 180, 100, 255});
  FillDisc(p, 170, 250, 110, 70, {110, 160, 90, 255});  // the hill
  FillDisc(p, 170, 240, 60, 36, {100, 150, 84, 255});
  // 16 trees on the hill in rows of six, six and four, each row shifted 10 px right.
  for (int i = 0; i < 16; ++i) {
    DrawRoundTree(p, 160 + (i % 6) * 22 + (i / 6) * 10, 300 + (i / 6) * 22, 30, {60, 120, 70, 255});
  }
  for (int i = 0; i + 1 < kMapPlaceCount; ++i) {
    const MapPlace& a = map.places[i];
    const MapPlace& b = map.places[i + 1];
    DashedPath(p, {a.markerX + 12.0, a.markerY + 12.0}, {b.markerX + 12.0, b.markerY + 12.0},
               {240, 226, 190, 255});
  }
  // A few landmarks: the shrine's gate, the lighthouse, a pier.
  const Rgba red{200, 60, 50, 255};
  // These landmarks use fixed coordinates whatever the layout's places are. The two posts and two
  // bars form the gate.
  FillRect(p, 660, 176, 6, 30, red);
  FillRect(p, 686, 176, 6, 30, red);
  FillRect(p, 652, 172, 48, 6, red);
  FillRect(p, 656, 182, 40, 4, red);
  FillPolygon(p, {{352, 404}, {364, 404}, {361, 360}, {355, 360}}, {250, 250, 250, 255});
  FillRect(p, 353, 376, 10, 6, red);
  FillRect(p, 520, 430, 14, 60, {150, 110, 80, 255});
  FillPolygon(p, {{560, 470}, {600, 470}, {590, 482}, {566, 482}}, {250, 250, 250, 255});
}

}  // namespace

// Callers index this table by place number, so the number must be 0 to 6; MapBackground checks it
// before indexing.
const std::array<const char*, 7>& PlaceNames(int map) {
  static const std::array<const char*, 7> kSchool = {"校門", "教室",   "図書室", "屋上",
                                                     "",     "体育館", "音楽室"};
  static const std::array<const char*, 7> kIsland = {"港",   "灯台", "浜辺", "森",
                                                     "神社", "丘",   "岬"};
  return map == 0 ? kSchool : kIsland;
}

Picture MapBackground(const MapLayout& layout, int map) {
  Picture p(800, 600);
  if (map == 0) {
    SchoolGrounds(&p, layout);
  } else {
    Island(&p, layout);
  }
  for (const MapPlace& place : layout.places) {
    const int n = place.number;
    // A place number outside 0 to 6 gets a question mark instead of reading past the table.
    PlaceLabel(&p, place, n >= 0 && n < 7 ? PlaceNames(map)[n] : "？");
  }
  ui::DrawPanel(&p, 14, 10, 190, 44, 12, 220);
  TextStyle s = ui::LabelStyle(24);
  DrawStyledTextCentred(&p, 14, 10, 190, 44, map == 0 ? "学園マップ" : "島マップ", s);
  // A compass rose in the corner.
  FillPolygon(&p, {{760, 520}, {768, 548}, {760, 576}, {752, 548}}, {250, 246, 234, 230});
  // The red upper half of the pale diamond marks north, with N drawn above it.
  FillPolygon(&p, {{760, 520}, {768, 548}, {752, 548}}, {200, 60, 60, 240});
  DrawStyledTextCentred(&p, 748, 500, 24, 20, "N", ui::LabelStyle(14));
  return p;
}

// One 56 px row per place number, so 7 rows fill 7 × 56 + 1 = 393 px. A row whose name is empty
// stays clear, leaving a gap at the school's row 4.
Picture MapBanners(int map) {
  Picture p(424, 393, kClear);
  for (int n = 0; n < 7; ++n) {
    const char* name = PlaceNames(map)[n];
    if (!name[0]) continue;
    const int y = 56 * n + 1;
    ui::DrawPanel(&p, 1, y + 1, 422, 54, 14);
    ui::DrawIcon(&p, ui::Icon::kFlower, 26, y + 28, 22, ui::kBlossom);
    TextStyle big = ui::LabelStyle(26);
    DrawStyledText(&p, 46, y + 13, name, big);
    const int nameW = TextWidth(26, name);
    TextStyle small = ui::LabelStyle(16);
    small.fill = ui::kGold;
    // The description starts 14 px past the name's measured width: for row 2, y = 113, and the
    // text sits at y = 134.
    DrawStyledText(&p, 60 + nameW, y + 21, Descriptions(map)[n], small);
  }
  return p;
}

// Every lit area is drawn at x = 2 in its own areaSrcY band. The picture is as wide as the widest
// area and as tall as the lowest band's bottom, and it is never smaller than 1 by 1.
Picture MapAreas(const MapLayout& layout) {
  int w = 1, h = 1;
  for (const MapPlace& place : layout.places) {
    w = std::max(w, place.areaW);
    h = std::max(h, place.areaSrcY + place.areaH);
  }
  Picture p(w, h, kClear);
  for (const MapPlace& place : layout.places) {
    // Translucent, so that the map shows through where one is lit.
    FillRoundedRect(&p, 2, place.areaSrcY + 2, place.areaW - 4, place.areaH - 4, 16,
                    {255, 236, 160, 90});
    // Both shapes are inset 2 px, so the 4 px outline stays inside the band.
    StrokeRoundedRect(&p, 2, place.areaSrcY + 2, place.areaW - 4, place.areaH - 4, 16, 4,
                      {255, 250, 220, 200});
  }
  return p;
}

// The 841 px width holds six 136 px portrait columns (816 px) plus the marker; the 640 px height
// holds four 160 px rows.
Picture MarkerSheet(const GameData& d, const std::array<std::string, kMapCharacterCount>& names) {
  Picture p(841, 640, kClear);
  FillDisc(&p, 829, 12, 11, 11, {255, 255, 255, 255});
  FillDisc(&p, 829, 12, 8, 8, {220, 60, 90, 255});
  FillDisc(&p, 827, 10, 3, 3, {255, 200, 210, 255});
  for (int m = 0; m < 2; ++m) {
    for (int k = 0; k < kMapCharacterCount; ++k) {
      const int c = d.mapCharacters[k].portrait;
      // The cell comes from the portrait number, not from k. Portraits 0 to 5 fill rows 0 and 1,
      // and later portraits move to rows 2 and 3 at column c − 6. Portrait 8 with m = 1 gives x =
      // 272, y = 480.
      const int x = c < 6 ? 136 * c : 136 * (c - 6), y = c < 6 ? 160 * m : 160 * m + 320;
      const Look look = CharacterLook(k);
      // Row m = 0 takes its ground colour from the character's clothes; m = 1 uses a fixed light
      // blue.
      const Rgba ground =
          m == 0 ? Mixed(look.cloth, {250, 240, 246, 255}, 0.7) : Rgba{170, 210, 236, 255};
      Picture cell(136, 160, kClear);
      DrawPortrait(&cell, 0, 0, 136, 160, look, Expression::kSmile, ground, false);
      FillRoundedRect(&cell, 10, 130, 116, 24, 12, {20, 24, 50, 200});
      DrawStyledTextCentred(&cell, 10, 130, 116, 24, names[k], ui::LabelStyle(16));
      Blit(&p, cell, x, y);
    }
  }
  return p;
}

// Two sets, plain then lit, start 762 px apart, and each has five 168 by 152 cells per row. Frame
// 7 of the lit set lands at x = 336, y = 152 + 762 = 914.
Picture MapChip(const MapCharacter& mc, int look) {
  Picture p(840, 1524, kClear);
  const Look l = CharacterLook(look);
  // The clamped count sets only the bob's period, so a zero frame count cannot divide by zero.
  const int count = std::clamp(mc.frameCount, 1, kMapMaxFrames);
  for (int set = 0; set < 2; ++set) {
    for (int f = 0; f < mc.frameCount; ++f) {
      const int x = (f % 5) * 168, y = (f / 5) * 152 + 762 * set;
      // A bust that bobs over the frames, right of where the place's marker
      // falls, blinking every sixth frame; the lit set stands on a light disc.
      Picture cell(168, 152, kClear);
      // Whole pixels: frames that differ only by their place repeat exactly.
      const double bob = std::round(3 * std::sin(f * 2 * kPi / count));
      if (set) {
        FillDisc(&cell, 112, 128, 52, 18, {255, 250, 200, 200});
        FillDisc(&cell, 112, 128, 40, 12, {255, 255, 240, 230});
      } else {
        FillDisc(&cell, 112, 134, 40, 10, {0, 0, 0, 60});
      }
      // With 10 frames, frame 2 bobs by 3 × sin(0.4π) ≈ 2.85, which rounds to 3, so the figure is
      // drawn at y = 53.
      DrawCharacter(&cell, 112, 50 + bob, 0.24, l,
                    f % 6 == 5 ? Expression::kSmile : Expression::kNeutral, 140);
      // Clear rows at the cell's edges: scaled down, the frames' borders
      // blend with the next frame's.
      for (int row : {0, 1, 146, 147, 148, 149, 150, 151}) FillRect(&cell, 0, row, 168, 1, kClear);
      Blit(&p, cell, x, y);
    }
  }
  return p;
}
