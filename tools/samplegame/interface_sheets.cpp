/*
 * Draws the sample game's interface artwork. This means sheets whose cells sit at the fixed
 * rectangles the screens cut from them, plus full 800 x 600 grounds for the menu screens and the
 * credits. Most sheets place each control twice, plain and lit, at a fixed offset such as the next
 * column or a row below, so resizing one cell means moving every cell laid out after it. Some
 * cells are drawn into their own cell-sized Picture and pasted with Blit, which keeps each one
 * inside its rectangle. The helpers Mood, PortraitGround and NameTag keep the character pictures
 * alike across the sheets.
 */
#include "tools/samplegame/interface_sheets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/samplegame/figures.h"
#include "tools/samplegame/scenery.h"
#include "tools/samplegame/shapes.h"
#include "tools/samplegame/ui_art.h"

using ui::DrawButton;
using ui::DrawIcon;
using ui::DrawIconButton;
using ui::DrawPanel;
using ui::Icon;
using ui::LabelStyle;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr Rgba kWhite{255, 255, 255, 255};

// The expression each character shows on the screens' pictures.
Expression Mood(int k) {
  // Every third character from index 1 looks neutral and the rest smile: k 0 smiles, while k 1 and
  // k 4 are neutral.
  return k % 3 == 1 ? Expression::kNeutral : Expression::kSmile;
}

// A ground colour per character for portraits.
Rgba PortraitGround(int k) {
  const Look l = CharacterLook(k);
  // The character's cloth colour is mixed with a pale pink at weight 0.7, so each portrait's
  // ground follows the figure's clothes.
  return Mixed(l.cloth, {250, 240, 246, 255}, 0.7);
}

// A name under or over a picture, small, light on a dark band.
void NameTag(Picture* p, int x, int y, int w, int h, const std::string& name) {
  // A radius of half the height turns the band into a pill. FittingSize picks a text size that
  // fits 6 pixels narrower and 4 pixels lower than the band.
  FillRoundedRect(p, x, y, w, h, h / 2.0, {20, 24, 50, 190});
  DrawStyledTextCentred(p, x, y, w, h, name, LabelStyle(ui::FittingSize(name, w - 6, h - 4, 8)));
}

void ClickMarkFrame(Picture* p, int x, int y, int frame) {
  // Seven frames cover one full turn, so a frame 7 would equal frame 0 and the loop closes without
  // a jump. Frame 0 centres the mark at (x + 18, y + 16), with the sparkle 12 pixels to its right.
  const double t = frame / 7.0 * 2 * kPi;
  const double cx = x + 18, cy = y + 16 + std::sin(t) * 4;
  // A translucent disc 2 pixels lower serves as the mark's shadow.
  FillDisc(p, cx, cy + 2, 13, 13, {20, 24, 50, 90});
  FillPolygon(p, {{cx - 10, cy - 6}, {cx + 10, cy - 6}, {cx, cy + 9}}, ui::kGold);
  FillPolygon(p, {{cx - 5, cy - 4}, {cx + 5, cy - 4}, {cx, cy + 3}}, {255, 246, 210, 255});
  // A sparkle that turns round the mark.
  const double a = t * 1.0;
  DrawIcon(p, Icon::kStar, cx + std::cos(a) * 12, cy - 2 + std::sin(a) * 6, 8,
           {255, 255, 255, 220});
}

}  // namespace

Picture MessageWindowSheet() {
  Picture p(800, 512, kClear);
  // The frame: a ring that lies over the body's edge and the name plate.
  StrokeRoundedRect(&p, 4, 40, 728, 164, 18, 3, ui::kGold);
  StrokeRoundedRect(&p, 9, 45, 718, 154, 14, 1, {255, 255, 255, 110});
  for (double x : {20.0, 716.0}) {
    for (double y : {56.0, 188.0})
      DrawIcon(&p, Icon::kFlower, x, y, 14, WithAlpha(ui::kBlossom, 230));
  }
  // The name plate, 200 by 38, sits at the top left and reaches down to the frame's top edge at y
  // 40.
  ShadeRoundedRect(&p, 28, 4, 200, 38, 14, {110, 70, 120, 255}, {60, 44, 90, 255});
  StrokeRoundedRect(&p, 28, 4, 200, 38, 14, 2, ui::kGold);
  DrawIcon(&p, Icon::kFlower, 42, 23, 12, ui::kBlossom);
  DrawIcon(&p, Icon::kFlower, 214, 23, 12, ui::kBlossom);
  // The body, translucent in the sheet already.
  ShadeRoundedRect(&p, 4, 210, 728, 164, 18, {40, 48, 96, 235}, {16, 20, 50, 245});
  // A faint white band across the top of the body acts as a sheen.
  FillRoundedRect(&p, 10, 214, 716, 50, 14, {255, 255, 255, 14});
  // Buttons 1-4 with their highlighted pictures 128 rows down, and the words
  // shown above the window while one is picked.
  struct WindowButton {
    Icon icon;
    const char* word;
    const char* hint;
  };
  const WindowButton buttons[] = {{Icon::kMenu, "MENU", "メニューを開く"},
                                  {Icon::kAuto, "AUTO", "オートで読み進める"},
                                  {Icon::kSkip, "SKIP", "既読をスキップ"},
                                  {Icon::kSave, "SAVE", "クイックセーブ"}};
  for (int i = 0; i < 4; ++i) {
    // Plain button i sits at y 4 + 32 i and its lit copy at 132 + 32 i; AUTO (i 1) is at y 36 and
    // 164. The hint plates are 24 apart from y 416 at x 482.
    DrawIconButton(&p, 742, 4 + 32 * i, 58, 32, buttons[i].icon, buttons[i].word, false);
    DrawIconButton(&p, 742, 132 + 32 * i, 58, 32, buttons[i].icon, buttons[i].word, true);
    FillRoundedRect(&p, 482, 416 + 24 * i, 150, 22, 11, {20, 24, 50, 220});
    StrokeRoundedRect(&p, 482, 416 + 24 * i, 150, 22, 11, 1, ui::kGold);
    DrawStyledTextCentred(&p, 481, 415 + 24 * i, 152, 24, buttons[i].hint, LabelStyle(14));
  }
  // Two ornaments at the window's right edge, the hide button and its lit
  // picture.
  DrawIcon(&p, Icon::kFlower, 756, 295, 18, ui::kBlossom);
  DrawIcon(&p, Icon::kStar, 756, 319, 16, ui::kGold);
  for (int lit = 0; lit < 2; ++lit) {
    // The hide button is at x 756 and its lit copy 25 to the right at 781, both at y 270.
    const double cx = 756 + 25 * lit, cy = 270;
    FillDisc(&p, cx, cy, 8.5, 8.5, lit ? ui::kBlossomDeep : ui::kInk);
    StrokePolyline(&p, EllipsePoints(cx, cy, 7.5, 7.5), 1.5, ui::kGold);
    DrawIcon(&p, Icon::kClose, cx, cy, 9, kWhite);
  }
  // The choice plates, plain and picked.
  ShadeRoundedRect(&p, 2, 380, 476, 36, 18, {40, 48, 96, 225}, {20, 24, 56, 225});
  StrokeRoundedRect(&p, 2, 380, 476, 36, 18, 2, ui::kGold);
  ShadeRoundedRect(&p, 2, 460, 476, 36, 18, {250, 190, 212, 240}, {200, 90, 136, 240});
  StrokeRoundedRect(&p, 2, 460, 476, 36, 18, 2, {255, 250, 236, 255});
  for (int lit = 0; lit < 2; ++lit) {
    DrawIcon(&p, Icon::kFlower, 22, 398 + 80 * lit, 14, lit ? kWhite : ui::kBlossom);
    DrawIcon(&p, Icon::kFlower, 458, 398 + 80 * lit, 14, lit ? kWhite : ui::kBlossom);
  }
  // Seven click-mark frames, 36 apart from x 482, so the last frame starts at 698.
  for (int f = 0; f < 7; ++f) ClickMarkFrame(&p, 482 + 36 * f, 378, f);
  return p;
}

Picture WindowTypeSheet() {
  Picture p(240, 96, kClear);
  // One 80-wide cell per window type. The second body is light, so its text lines are drawn in ink
  // rather than cream.
  const Rgba bodies[] = {{30, 36, 80, 230}, {250, 244, 230, 230}, {60, 30, 60, 230}};
  for (int t = 0; t < 3; ++t) {
    const int x = 80 * t;
    FillRect(&p, x, 0, 80, 96, {180, 200, 230, 255});
    FillRoundedRect(&p, x + 6, 48, 68, 40, 8, bodies[t]);
    StrokeRoundedRect(&p, x + 6, 48, 68, 40, 8, 2, ui::kGold);
    for (int l = 0; l < 2; ++l) {
      // Two text lines per cell, 48 and 34 wide.
      FillRect(&p, x + 14, 60 + 12 * l, 48 - 14 * l, 3, t == 1 ? ui::kInk : ui::kCream);
    }
  }
  return p;
}

Picture RainSheet() {
  Picture p(128, 64, kClear);
  // Eight drops in 16-pixel columns, each slanting 4 pixels to the left over its length. Example:
  // f 1 gives x 24, length 28 and top 4 + 7 = 11, so the stroke runs from (26, 11) to (22, 39).
  for (int f = 0; f < 8; ++f) {
    const double x = 16 * f + 8, len = 20 + (f % 4) * 8, top = 4 + (f * 7) % 24;
    StrokeLine(&p, {x + 2, top}, {x - 2, top + len}, 1.6, {210, 226, 255, 220});
  }
  return p;
}

Picture TitleLogo() {
  Picture p(800, 600, {250, 248, 244, 255});
  FillDisc(&p, 400, 240, 70, 70, {250, 220, 230, 255});
  DrawIcon(&p, Icon::kFlower, 400, 240, 110, {236, 130, 170, 255});
  TextStyle s;
  s.size = 54;
  s.fill = {60, 50, 110, 255};
  DrawStyledTextCentred(&p, 0, 330, 800, 70, "VELVIN", s);
  s.size = 20;
  s.fill = {150, 120, 150, 255};
  DrawStyledTextCentred(&p, 0, 400, 800, 30, "sample game works", s);
  // Cut down to 16 colours so that the logo fits the palette mode it is planned for.
  ReduceColours(&p, 16);
  return p;
}

Picture TitleMain(int variant) {
  // The season is variant % 4, the same season that variant's scroll picture uses.
  Picture p = SeasonScene(800, 600, static_cast<Season>(variant % 4));
  // The title: large, with a dark outline, a soft shadow and an ornament.
  TextStyle s;
  s.size = 76;
  s.fill = {255, 252, 246, 255};
  s.outline = {150, 60, 100, 255};
  s.outlineWidth = 4;
  s.shadow = {30, 20, 50, 140};
  s.shadowOffset = 5;
  DrawStyledTextCentred(&p, 0, 46, 800, 96, "桜坂の四季", s);
  // A rule under the title, with a flower at its middle and diamonds near its ends at x 236 and
  // 564.
  StrokeLine(&p, {250, 150}, {550, 150}, 2, {255, 250, 240, 230});
  DrawIcon(&p, Icon::kFlower, 400, 150, 22, {250, 170, 200, 255});
  for (double x : {236.0, 564.0}) {
    FillPolygon(&p, {{x, 144}, {x + 6, 150}, {x, 156}, {x - 6, 150}}, {255, 250, 240, 230});
  }
  TextStyle sub = LabelStyle(18);
  sub.outline = {110, 60, 100, 255};
  DrawStyledTextCentred(&p, 0, 158, 800, 26, "Sakurazaka no Shiki", sub);
  return p;
}

Picture TitleOverlay(int variant) {
  Picture p(800, 548, kClear);
  const Rgba tints[] = {
      {250, 200, 220, 255}, {200, 236, 210, 255}, {250, 210, 160, 255}, {230, 240, 255, 255}};
  // One tint per season, chosen by variant % 4.
  const Rgba c = tints[variant % 4];
  StrokeRoundedRect(&p, 10, 6, 780, 536, 20, 3, WithAlpha(c, 220));
  StrokeRoundedRect(&p, 18, 14, 764, 520, 14, 1, WithAlpha(c, 160));
  // Flowers mark the four corners of the inner frame.
  for (double x : {18.0, 782.0}) {
    for (double y : {14.0, 534.0}) DrawIcon(&p, Icon::kFlower, x, y, 20, WithAlpha(c, 240));
  }
  return p;
}

Picture TitleItemSheet() {
  Picture p(480, 480, kClear);
  // Seven items, each in a 40-high row at these y values with its own width.
  const int ys[] = {0, 40, 80, 120, 160, 200, 400};
  const int ws[] = {138, 122, 137, 150, 150, 117, 238};
  const char* labels[] = {"はじめから", "つづきから", "おまけ", "せってい",
                          "第二章",     "第三章",     "おわる"};
  for (int i = 0; i < 7; ++i) {
    for (int lit = 0; lit < 2; ++lit) {
      // The lit copy starts where the plain one ends. For example, the first item, 138 wide at y
      // 0, is plain from x 0 to 137 and lit from 138 to 275.
      const int x = lit ? ws[i] : 0;
      if (lit) {
        FillRoundedRect(&p, x + 2, ys[i] + 4, ws[i] - 4, 32, 16, {240, 140, 180, 170});
        StrokeRoundedRect(&p, x + 2, ys[i] + 4, ws[i] - 4, 32, 16, 1.5, {255, 250, 240, 230});
      }
      // The text size is fitted to the item's width less 16 and to a height of 24.
      TextStyle s = LabelStyle(ui::FittingSize(labels[i], ws[i] - 16, 24));
      s.outline = lit ? Rgba{150, 40, 90, 255} : Rgba{50, 40, 90, 255};
      DrawStyledTextCentred(&p, x, ys[i], ws[i], 40, labels[i], s);
    }
  }
  TextStyle s = LabelStyle(24);
  s.outline = {150, 60, 100, 255};
  s.shadow = {20, 20, 40, 120};
  s.shadowOffset = 2;
  // The prompt fills the lower right, 240 wide from x 240.
  DrawStyledTextCentred(&p, 240, 440, 240, 40, "PRESS START", s);
  return p;
}

Picture TitleOrnamentSheet() {
  Picture p(748, 334, kClear);
  // Blossoming branches: from the top-left corner, and from the bottom-right.
  for (int side = 0; side < 2; ++side) {
    // Setting d to -1 mirrors every offset through the origin, so the second branch is the first
    // turned half a turn. For example, at(330, 64) is (330, 238) for the upper branch and (418,
    // 270) for the lower one.
    const double ox = side ? 748 : 0, oy = side ? 334 : 174, d = side ? -1 : 1;
    auto at = [&](double x, double y) { return Point{ox + d * x, oy + d * y}; };
    const Rgba bark{110, 76, 70, 230};
    StrokePolyline(&p, {at(0, 10), at(80, 30), at(170, 36), at(260, 60), at(330, 64)}, 7, bark);
    StrokePolyline(&p, {at(120, 32), at(180, 80), at(230, 100)}, 4, bark);
    StrokePolyline(&p, {at(200, 40), at(250, 16)}, 3, bark);
    const double flowers[][3] = {{60, 24, 30},   {100, 40, 24}, {150, 30, 28}, {190, 84, 24},
                                 {232, 100, 22}, {250, 18, 20}, {270, 62, 26}, {320, 66, 20},
                                 {30, 18, 22},   {210, 48, 18}};
    for (const auto& f : flowers) {
      const Point c = at(f[0], f[1]);
      DrawIcon(&p, Icon::kFlower, c.x, c.y, f[2], {248, 180, 206, 240});
    }
    // Petals fall in a different rectangle per side, with seeds 1 and 2.
    DrawPetals(&p, 10, side + 1, {255, 214, 228, 220}, side ? 400 : 20, side ? 200 : 180,
               side ? 740 : 360, side ? 330 : 320);
  }
  return p;
}

Picture QuickOptionSheet() {
  Picture p(240, 600, kClear);
  // A 192 by 264 panel, with rules under the heading at y 36 and above the date at y 220.
  DrawPanel(&p, 0, 0, 192, 264, 16, 230);
  FillRect(&p, 24, 36, 144, 1, {232, 200, 130, 200});
  DrawStyledTextCentred(&p, 0, 8, 192, 28, "QUICK MENU", LabelStyle(14));
  FillRect(&p, 24, 220, 144, 1, {232, 200, 130, 200});
  // A little calendar left of the date the panel writes.
  FillRoundedRect(&p, 26, 228, 22, 20, 3, ui::kCream);
  FillRect(&p, 26, 228, 22, 6, ui::kBlossomDeep);
  // Six menu entries; the y values skip 552 between the fifth and the sixth.
  const int ys[] = {432, 456, 480, 504, 528, 576};
  const int ws[] = {120, 72, 72, 88, 72, 88};
  const char* labels[] = {"メニュー", "セーブ", "ロード", "設定", "タイトル", "閉じる"};
  for (int i = 0; i < 6; ++i) {
    for (int lit = 0; lit < 2; ++lit) {
      // Every lit copy starts at x 120, where the widest plain entry, 120 wide, ends.
      const int x = lit ? 120 : 0;
      if (lit) FillRoundedRect(&p, x + 1, ys[i] + 1, ws[i] - 2, 22, 11, {236, 130, 170, 235});
      TextStyle s = LabelStyle(ui::FittingSize(labels[i], ws[i] - 8, 17));
      // Only the first entry's label is gold, in both the plain and the lit copy.
      if (i == 0) s.fill = ui::kGold;
      DrawStyledTextCentred(&p, x, ys[i], ws[i], 24, labels[i], s);
    }
  }
  return p;
}

Picture SaveRowSheet() {
  Picture p(576, 289, kClear);
  const char* tags[] = {"QUICK", "NEW", "", "NEW"};
  for (int s = 0; s < 4; ++s) {
    for (int lit = 0; lit < 2; ++lit) {
      // Four rows of 72 from y 1, plain at x 0 and lit at x 288; row 2's lit cell starts at (288,
      // 145).
      const int x = 288 * lit, y = s * 72 + 1;
      if (lit) {
        ShadeRoundedRect(&p, x + 1, y + 1, 286, 70, 12, {120, 60, 110, 255}, {70, 36, 80, 255});
        StrokeRoundedRect(&p, x + 1, y + 1, 286, 70, 12, 2, {255, 200, 226, 255});
      } else {
        ShadeRoundedRect(&p, x + 1, y + 1, 286, 70, 12, ui::kPanelTop, ui::kPanelBottom);
        StrokeRoundedRect(&p, x + 1, y + 1, 286, 70, 12, 2, ui::kGold);
      }
      // The well the save's icon sits in.
      FillRoundedRect(&p, x + 10, y + 6, 60, 60, 8, {14, 16, 36, 255});
      // An empty tag leaves the row without a pill. The first row's pill is blue and the others
      // deep blossom, each 54 wide and ending 8 pixels from the cell's right edge.
      if (tags[s][0]) {
        const int tw = 54;
        FillRoundedRect(&p, x + 288 - tw - 8, y + 5, tw, 16, 8,
                        s == 0 ? Rgba{90, 160, 220, 255} : ui::kBlossomDeep);
        DrawStyledTextCentred(&p, x + 288 - tw - 8, y + 5, tw, 16, tags[s], LabelStyle(11));
      }
    }
  }
  return p;
}

Picture PageButtonSheet() {
  Picture p(256, 144, kClear);
  for (int lit = 0; lit < 2; ++lit) {
    // The back button is drawn into its own 112 by 32 picture and pasted, plain at y 0 and lit at
    // y 33.
    Picture back(112, 32, kClear);
    DrawIconButton(&back, 0, 0, 112, 32, Icon::kBack, "もどる", lit);
    Blit(&p, back, 0, lit ? 33 : 0);
    // The previous and next buttons are 72 by 40, plain at y 0 and lit at y 40.
    DrawIconButton(&p, 112, 40 * lit, 72, 40, Icon::kPrevious, "前へ", lit);
    DrawIconButton(&p, 184, 40 * lit, 72, 40, Icon::kNext, "次へ", lit);
  }
  // The page number's digits and slash, plain dark on light, so that the
  // screens' one-pixel offsets into the strip do not cut them.
  FillRect(&p, 0, 120, 177, 24, {246, 242, 230, 255});
  TextStyle s;
  s.size = 20;
  s.fill = ui::kInk;
  for (int d = 0; d < 10; ++d) {
    char digit[2] = {static_cast<char>('0' + d), 0};
    // Digit d fills a 15-wide cell at x 16 d + 1, so 9 covers 145 to 159 and the slash 161 to 175,
    // inside the 177-wide strip.
    DrawStyledTextCentred(&p, 16 * d + 1, 120, 15, 24, digit, s);
  }
  DrawStyledTextCentred(&p, 161, 120, 15, 24, "/", s);
  return p;
}

Picture IconSheet() {
  // The width of 896 is sixteen 56-pixel cells; the panel takes the 312-pixel square at the top
  // left.
  Picture p(896, 425, kClear);
  DrawPanel(&p, 0, 0, 312, 312, 16);
  DrawStyledTextCentred(&p, 0, 5, 312, 24, "アイコンをえらぶ", LabelStyle(18));
  for (int k = 0; k < 16; ++k) {
    for (int lit = 0; lit < 2; ++lit) {
      // Plain cells sit at y 313 and lit ones at 369, so the lit row ends exactly at the sheet's
      // height of 425.
      const int x = 56 * k, y = lit ? 369 : 313;
      // Fifteen character portraits; the sixteenth cell is a flower placeholder, given a thicker
      // white border when lit.
      if (k < 15) {
        DrawPortrait(&p, x, y, 56, 56, CharacterLook(k), Mood(k), PortraitGround(k), lit);
      } else {
        FillRoundedRect(&p, x, y, 56, 56, 10,
                        lit ? Rgba{250, 200, 220, 255} : Rgba{220, 220, 236, 255});
        DrawIcon(&p, Icon::kFlower, x + 28, y + 28, 36, ui::kBlossomDeep);
        StrokeRoundedRect(&p, x, y, 56, 56, 10, lit ? 3 : 2, lit ? kWhite : ui::kGold);
      }
    }
  }
  return p;
}

Picture YesNoSheet() {
  Picture p(248, 336, kClear);
  const char* words[] = {"はい", "いいえ"};
  for (int b = 0; b < 2; ++b) {
    // Plain buttons are 32 high at y 0 and lit ones 31 high from y 33, leaving row 32 clear
    // between them.
    DrawButton(&p, 104 * b, 0, 104, 32, words[b], false);
    DrawButton(&p, 104 * b, 33, 104, 31, words[b], true);
  }
  DrawPanel(&p, 0, 208, 248, 128, 16);
  return p;
}

Picture SaveLoadGround(bool save, int page) {
  // A blue ground for saving and a purple one for loading.
  Picture p = save ? MenuGround(800, 600, {70, 110, 170, 255}, {30, 40, 90, 255})
                   : MenuGround(800, 600, {140, 90, 150, 255}, {50, 30, 80, 255});
  TextStyle title = LabelStyle(40);
  title.outlineWidth = 3;
  title.shadow = {0, 0, 20, 120};
  title.shadowOffset = 3;
  DrawIcon(&p, save ? Icon::kSave : Icon::kBack, 60, 58, 40, ui::kGold);
  DrawStyledText(&p, 94, 34, save ? "セーブ" : "ロード", title);
  // Both save pages share one subtitle, while the two load pages differ.
  DrawStyledText(
      &p, 96, 82,
      save ? (page == 0 ? "記録する場所をえらんでください" : "記録する場所をえらんでください")
           : (page == 0 ? "最新の記録は上の二つです" : "つづきを読む記録をえらんでください"),
      LabelStyle(16));
  // The picked save's picture and date, the page number.
  DrawPanel(&p, 200, 236, 192, 166, 14, 200);
  DrawStyledTextCentred(&p, 200, 236, 192, 20, "プレビュー", LabelStyle(13));
  // The 160 by 120 preview well sits 16 pixels inside the panel.
  FillRect(&p, 216, 256, 160, 120, {14, 16, 36, 255});
  FillRoundedRect(&p, 204, 416, 112, 32, 10, {246, 242, 230, 255});
  StrokeRoundedRect(&p, 204, 416, 112, 32, 10, 2, ui::kGold);
  StrokeLine(&p, {444, 90}, {732, 90}, 1, {232, 200, 130, 160});
  return p;
}

Picture ConfigGround() {
  Picture p = MenuGround(800, 600, {60, 90, 150, 255}, {26, 34, 80, 255});
  TextStyle title = LabelStyle(34);
  title.outlineWidth = 3;
  DrawIcon(&p, Icon::kMenu, 52, 46, 30, ui::kGold);
  DrawStyledText(&p, 80, 26, "システム設定", title);
  DrawPanel(&p, 28, 80, 316, 200, 14, 150);
  DrawPanel(&p, 356, 80, 420, 286, 14, 150);
  DrawPanel(&p, 28, 300, 316, 150, 14, 150);
  // Each row's label, level with its switch or slider.
  auto label = [&p](int x, int y, const char* text) {
    DrawStyledText(&p, x, y, text, LabelStyle(17));
  };
  label(46, 97, "ウィンドウ透過");
  label(46, 142, "画面効果");
  label(46, 187, "あらすじ表示");
  label(46, 232, "全画面表示");
  label(376, 104, "BGM音量");
  label(376, 149, "ボイス音量");
  label(376, 194, "効果音量");
  label(376, 233, "文字の速さ");
  label(376, 286, "全体音量");
  label(376, 329, "ウィンドウ濃度");
  // The volumes' ends, and the system voice's character.
  for (int y : {107, 152, 197, 287, 332}) {
    DrawIcon(&p, Icon::kSpeaker, 516, y + 7, 12, {232, 200, 130, 200});
  }
  DrawStyledText(&p, 46, 316, "システムボイス", LabelStyle(17));
  DrawStyledText(&p, 46, 346, "タップで", LabelStyle(13));
  DrawStyledText(&p, 46, 364, "キャラを", LabelStyle(13));
  DrawStyledText(&p, 46, 382, "えらぶ", LabelStyle(13));
  return p;
}

Picture ConfigSheet(const CharacterNames& names) {
  Picture p(1152, 680, kClear);
  // Switches: "ON" when the setting is on (x 0), "OFF" (x 72); lit a row
  // down.
  for (int lit = 0; lit < 2; ++lit) {
    for (int off = 0; off < 2; ++off) {
      // The OFF column sits at x 72 and the lit row 24 pixels down. OFF lit, for example, is a 70
      // by 22 pill at (73, 25) with its knob at (85, 36).
      const int x = 72 * off, y = 24 * lit;
      const Rgba ground = off ? Rgba{90, 90, 110, 255} : Rgba{80, 170, 120, 255};
      ShadeRoundedRect(&p, x + 1, y + 1, 70, 22, 11, Mixed(ground, kWhite, lit ? 0.4 : 0.15),
                       ground);
      StrokeRoundedRect(&p, x + 1, y + 1, 70, 22, 11, lit ? 2 : 1.5, lit ? kWhite : ui::kGold);
      // The knob sits on the right when on (x + 59) and on the left when off (x + 13), with the
      // word on the opposite side.
      const double knob = off ? x + 13 : x + 59;
      FillDisc(&p, knob, y + 12, 8, 8, {250, 250, 250, 255});
      DrawStyledText(&p, off ? x + 26 : x + 10, y + 4, off ? "OFF" : "ON", LabelStyle(14));
    }
  }
  // The fixed switch (full screen: always) and the fixed speed tag.
  ShadeRoundedRect(&p, 73, 73, 70, 22, 11, {120, 120, 140, 255}, {80, 80, 100, 255});
  // The fixed switch takes the cell at (72, 72), and the speed tag takes a strip from x 306 at the
  // top.
  DrawStyledTextCentred(&p, 72, 72, 72, 24, "常時", LabelStyle(14));
  FillRoundedRect(&p, 306, 1, 149, 22, 11, {20, 24, 50, 255});
  StrokeRoundedRect(&p, 306, 1, 149, 22, 11, 1, ui::kGold);
  DrawStyledTextCentred(&p, 305, 0, 151, 24, "メニューで設定", LabelStyle(14));
  // The slider's bar and knob.
  ShadeRoundedRect(&p, 144, 96, 138, 8, 3, {250, 200, 220, 255}, {220, 110, 150, 255});
  ShadeRoundedRect(&p, 144, 104, 6, 14, 2, kWhite, {220, 220, 230, 255});
  // The inert hint strip, the voice screen's button.
  for (int lit = 0; lit < 2; ++lit) {
    // The hint strip and the voice button are each drawn into their own picture. The strip is
    // pasted at x 633 at y 0 and 33, and the button at x 457 at y 1 and 33.
    Picture strip(159, 32, kClear);
    FillRoundedRect(&strip, 1, 2, 157, 28, 14,
                    lit ? Rgba{110, 80, 130, 255} : Rgba{20, 24, 50, 255});
    DrawStyledTextCentred(&strip, 0, 0, 159, 32, "つまみはタップで調節", LabelStyle(13));
    Blit(&p, strip, 633, lit ? 33 : 0);
    Picture voices(175, 31, kClear);
    DrawIconButton(&voices, 0, 0, 175, 31, Icon::kSpeaker, "キャラ別ボイス設定", lit);
    Blit(&p, voices, 457, lit ? 33 : 1);
  }
  // The system-voice picker's panel and its sixteen characters.
  DrawPanel(&p, 0, 144, 400, 392, 18);
  // The 400 by 392 panel from y 144 ends at y 536, where the portrait rows begin.
  DrawStyledTextCentred(&p, 0, 150, 400, 30, "システムボイスのキャラをえらぶ", LabelStyle(17));
  for (int k = 0; k < 16; ++k) {
    for (int lit = 0; lit < 2; ++lit) {
      // Sixteen 72-pixel portraits fill the 1152 width, plain at y 536 and lit at 608, ending at
      // the sheet's height of 680.
      const int x = 72 * k, y = lit ? 608 : 536;
      DrawPortrait(&p, x, y, 72, 72, CharacterLook(k), Mood(k), PortraitGround(k), lit);
      NameTag(&p, x + 6, y + 54, 60, 16, names[k]);
    }
  }
  return p;
}

Picture MascotSheet(const CharacterNames& names) {
  // The width of 1664 is sixteen 104-pixel cells, with the plain row at y 0 and the lit row at
  // 104.
  Picture p(1664, 208, kClear);
  for (int k = 0; k < 16; ++k) {
    for (int lit = 0; lit < 2; ++lit) {
      const int x = 104 * k, y = 104 * lit;
      DrawPortrait(&p, x, y, 104, 104, CharacterLook(k), Expression::kSmile, PortraitGround(k),
                   lit);
      // Reads names[0] to names[15], one tag 84 wide near each cell's bottom.
      NameTag(&p, x + 10, y + 82, 84, 18, names[k]);
    }
  }
  return p;
}

Picture VoiceGround() {
  Picture p = MenuGround(800, 600, {90, 70, 150, 255}, {30, 26, 70, 255});
  TextStyle title = LabelStyle(32);
  title.outlineWidth = 3;
  DrawIcon(&p, Icon::kSpeaker, 52, 46, 30, ui::kGold);
  DrawStyledText(&p, 80, 28, "キャラ別ボイス", title);
  DrawStyledText(&p, 56, 110, "キャラごとに声を", LabelStyle(16));
  DrawStyledText(&p, 56, 132, "オン・オフできます", LabelStyle(16));
  DrawPanel(&p, 272, 104, 372, 372, 16, 130);
  return p;
}

Picture VoiceButtonSheet() {
  Picture p(528, 64, kClear);
  const char* words[] = {"すべてOFF", "すべてON", "もどる"};
  for (int b = 0; b < 3; ++b) {
    // Each of the three 176-wide buttons is drawn 31 high in its own picture, pasted plain at y 1
    // and lit at y 33.
    Picture plain(176, 31, kClear), lit(176, 31, kClear);
    DrawButton(&plain, 0, 0, 176, 31, words[b], false);
    DrawButton(&lit, 0, 0, 176, 31, words[b], true);
    Blit(&p, plain, 176 * b, 1);
    Blit(&p, lit, 176 * b, 33);
  }
  return p;
}

Picture VoiceSwitchSheet(const CharacterNames& names) {
  Picture p(1152, 360, kClear);
  for (int k = 0; k < 16; ++k) {
    for (int on = 0; on < 2; ++on) {
      for (int lit = 0; lit < 2; ++lit) {
        // Each character has four 72 by 71 cells: on at y 1 and 73, off at y 217 and 289, with the
        // lit cell second in each pair. For example, character 2 off and lit sits at (144, 289)
        // and ends at the sheet's height of 360.
        const int x = 72 * k, y = on ? 1 + 72 * lit : 217 + 72 * lit;
        Picture cell(72, 71, kClear);
        const Rgba ground = on ? PortraitGround(k) : Rgba{120, 120, 130, 255};
        DrawPortrait(&cell, 0, 0, 72, 71, CharacterLook(k),
                     on ? Expression::kSmile : Expression::kNeutral, ground, lit);
        // Off cells get a grey ground, a neutral face and a dark translucent veil. The veil is
        // drawn before the name tag and the pill, so both stay clear.
        if (!on) FillRoundedRect(&cell, 2, 2, 68, 67, 11, {40, 40, 60, 120});
        NameTag(&cell, 4, 2, 64, 15, names[k]);
        FillRoundedRect(&cell, 16, 52, 40, 16, 8,
                        on ? Rgba{70, 170, 110, 255} : Rgba{90, 90, 100, 255});
        DrawStyledTextCentred(&cell, 16, 52, 40, 16, on ? "ON" : "OFF", LabelStyle(11));
        Blit(&p, cell, x, y);
      }
    }
  }
  return p;
}

Picture AlarmSheet() {
  Picture p(1240, 320, kClear);
  // The 392 by 320 panel holds the heading, the clock and nothing else; the buttons and balloons
  // lie to its right.
  DrawPanel(&p, 0, 0, 392, 320, 18);
  DrawStyledTextCentred(&p, 0, 14, 392, 40, "目覚まし", LabelStyle(28));
  DrawStyledTextCentred(&p, 0, 52, 392, 24, "明日は何時に起きる？", LabelStyle(15));
  // An alarm clock left of the buttons.
  for (double d : {-1.0, 1.0}) FillDisc(&p, 68 + d * 26, 120, 12, 12, ui::kGold);
  FillDisc(&p, 68, 160, 46, 46, ui::kGold);
  FillDisc(&p, 68, 160, 39, 39, ui::kCream);
  // Twelve hour dots at 30-degree steps, 32 pixels from the centre.
  for (int h = 0; h < 12; ++h) {
    const double a = h * kPi / 6;
    FillDisc(&p, 68 + std::cos(a) * 32, 160 + std::sin(a) * 32, 2, 2, ui::kInk);
  }
  // Two hands: one points straight up by 24 pixels, the other toward (86, 166).
  StrokeLine(&p, {68, 160}, {68, 136}, 3, ui::kInk);
  StrokeLine(&p, {68, 160}, {86, 166}, 3, ui::kInk);
  for (double d : {-1.0, 1.0}) StrokeLine(&p, {68 + d * 30, 196}, {68 + d * 38, 212}, 4, ui::kGold);
  const char* labels[] = {"早起きする", "いつも通り", "ゆっくり寝る"};
  for (int i = 0; i < 3; ++i) {
    // Each answer is drawn into its own 224 by 40 picture and pasted plain at x 393 and lit at
    // 617, in rows 40 apart from y 0.
    Picture plain(224, 40, kClear), lit(224, 40, kClear);
    DrawButton(&plain, 0, 0, 224, 40, labels[i], false);
    DrawButton(&lit, 0, 0, 224, 40, labels[i], true);
    Blit(&p, plain, 393, 40 * i);
    Blit(&p, lit, 617, 40 * i);
  }
  // What each answer means, in balloons beside the panel.
  struct Balloon {
    int x, y, w, h;
    const char* head;
    const char* line1;
    const char* line2;
  };
  // The balloons sit side by side from x 393: 393 + 271 is 664, 665 + 287 is 952, and 953 + 287 is
  // 1240, the sheet's width.
  const Balloon balloons[] = {
      {393, 120, 271, 184, "早起きする", "六時に起きて", "朝の坂道を歩く"},
      {665, 120, 287, 160, "いつも通り", "七時に起きて", "いつもの朝に"},
      {953, 120, 287, 143, "ゆっくり寝る", "寝坊して", "あわてて家を出る"},
  };
  for (const Balloon& b : balloons) {
    // Each balloon is inset 2 pixels inside its rectangle.
    FillRoundedRect(&p, b.x + 2, b.y + 2, b.w - 4, b.h - 4, 16, {250, 246, 236, 255});
    StrokeRoundedRect(&p, b.x + 2, b.y + 2, b.w - 4, b.h - 4, 16, 2, ui::kBlossomDeep);
    TextStyle head;
    head.size = 20;
    head.fill = ui::kBlossomDeep;
    DrawStyledTextCentred(&p, b.x, b.y + 12, b.w, 28, b.head, head);
    TextStyle line;
    line.size = 17;
    line.fill = ui::kInk;
    DrawStyledTextCentred(&p, b.x, b.y + 50, b.w, 24, b.line1, line);
    DrawStyledTextCentred(&p, b.x, b.y + 78, b.w, 24, b.line2, line);
  }
  return p;
}

Picture GhostIcon() {
  Picture p(64, 64, kClear);
  // Half an ellipse from angle pi to 2 pi; the tail's zigzag then runs from (52, 52) back to (12,
  // 52) and closes the outline.
  std::vector<Point> body = EllipsePoints(32, 28, 20, 20, kPi, 2 * kPi);
  const double tail[][2] = {{52, 52}, {46, 46}, {40, 54}, {32, 46}, {24, 54}, {18, 46}, {12, 52}};
  for (const auto& q : tail) body.push_back({q[0], q[1]});
  FillPolygon(&p, body, {236, 240, 255, 255});
  FillDisc(&p, 25, 28, 3, 4, ui::kInk);
  FillDisc(&p, 39, 28, 3, 4, ui::kInk);
  FillDisc(&p, 32, 38, 4, 3, {200, 90, 120, 255});
  return p;
}

Picture MiniGameButtonSheet() {
  Picture p(272, 304, kClear);
  struct Row {
    int y, h, hiY, hiH;
    const char* label;
  };
  // The rows are listed out of y order: the third entry is at y 120 and 32 high, the fourth at y
  // 80. Each lit copy is one pixel shorter and 153 lower, so the first row is plain from y 0 to 39
  // and lit from 153 to 191.
  const Row rows[] = {{0, 40, 153, 39, "旧校舎へ行く"},
                      {40, 40, 193, 39, "音楽室へ行く"},
                      {120, 32, 273, 31, "図書室へ行く"},
                      {80, 40, 233, 39, "屋上へ行く"}};
  for (const Row& r : rows) {
    Picture plain(272, r.h, kClear), lit(272, r.hiH, kClear);
    DrawIconButton(&plain, 0, 0, 272, r.h, Icon::kStar, r.label, false);
    DrawIconButton(&lit, 0, 0, 272, r.hiH, Icon::kStar, r.label, true);
    Blit(&p, plain, 0, r.y);
    Blit(&p, lit, 0, r.hiY);
  }
  return p;
}

Picture MiniGamePanelSheet() {
  Picture p(800, 368, kClear);
  DrawPanel(&p, 0, 0, 800, 240, 20);
  DrawStyledTextCentred(&p, 0, 10, 800, 36, "どうする？", LabelStyle(24));
  for (int lit = 0; lit < 2; ++lit) {
    Picture back(104, 24, kClear);
    DrawIconButton(&back, 0, 0, 104, 24, Icon::kBack, "もどる", lit);
    // The back buttons are 104 by 24 at y 240, plain at x 0 and lit at x 104.
    Blit(&p, back, 104 * lit, 240);
  }
  // The cards: one for each place, then the two ways up the last one.
  const char* cards[] = {"旧校舎", "音楽室", "図書室", "ひとりで行く", "ふたりで行く"};
  // Five 152 by 104 cards from x 0 at y 264; the last one ends at x 760 and at y 368, the sheet's
  // bottom.
  for (int c = 0; c < 5; ++c) {
    Picture card(152, 104, kClear);
    ShadeRoundedRect(&card, 2, 2, 148, 100, 12, {60, 60, 110, 255}, {24, 24, 60, 255});
    StrokeRoundedRect(&card, 2, 2, 148, 100, 12, 2, ui::kGold);
    switch (c) {
      case 0:  // the old building
        FillRect(&card, 36, 34, 80, 40, {110, 100, 120, 255});
        FillPolygon(&card, {{30, 34}, {122, 34}, {76, 16}}, {80, 70, 90, 255});
        for (int w = 0; w < 4; ++w) FillRect(&card, 44 + 18 * w, 44, 10, 12, {255, 220, 130, 255});
        break;
      case 1:  // a piano
        FillRoundedRect(&card, 34, 26, 84, 40, 6, {20, 20, 26, 255});
        for (int k = 0; k < 9; ++k) FillRect(&card, 38 + 9 * k, 56, 8, 10, kWhite);
        break;
      case 2:  // shelves of books
        for (int s = 0; s < 3; ++s) {
          FillRect(&card, 36, 24 + 16 * s, 80, 2, {150, 110, 80, 255});
          for (int b = 0; b < 8; ++b) {
            // The book colours come from the cloth of character b + s, so each shelf shifts the
            // row of colours by one.
            FillRect(&card, 38 + 10 * b, 12 + 16 * s, 8, 12, CharacterLook(b + s).cloth);
          }
        }
        break;
      default:  // one or two figures under the stars
        DrawIcon(&card, Icon::kStar, 40, 24, 14, ui::kGold);
        DrawIcon(&card, Icon::kStar, 112, 20, 10, ui::kGold);
        // Cards 3 and 4 draw c - 2 figures: one centred at x 76 for card 3, and two at x 62 and 90
        // for card 4.
        for (int f = 0; f < c - 2; ++f) {
          const double x = c == 3 ? 76 : 62 + 28 * f;
          FillDisc(&card, x, 36, 9, 9, ui::kCream);
          FillRoundedRect(&card, x - 12, 46, 24, 26, 8, ui::kBlossom);
        }
        break;
    }
    DrawStyledTextCentred(&card, 0, 74, 152, 26, cards[c], LabelStyle(17));
    Blit(&p, card, 152 * c, 264);
  }
  return p;
}

Picture CreditsPage(int series, int page, const std::string& seriesTitle) {
  Picture p(800, 600, {16, 16, 36, 255});
  const Rgba accent = series == 0 ? Rgba{232, 200, 130, 255} : Rgba{236, 150, 180, 255};
  // A faint rule along the top marks where one page of the roll meets the
  // next.
  FillRect(&p, 0, 0, 800, 4, Mixed({16, 16, 36, 255}, accent, 0.35));
  StrokeLine(&p, {200, 120}, {600, 120}, 2, accent);
  StrokeLine(&p, {200, 480}, {600, 480}, 2, accent);
  DrawIcon(&p, Icon::kFlower, 400, 120, 18, accent);
  TextStyle head;
  head.size = 26;
  head.fill = accent;
  TextStyle name;
  name.size = 30;
  name.fill = {240, 238, 246, 255};
  // Page 1 opens with the series title and page 31 closes the roll; pages 2 to 30 each show a role
  // and three names.
  if (page == 1) {
    DrawStyledTextCentred(&p, 0, 230, 800, 60, seriesTitle, name);
    DrawStyledTextCentred(&p, 0, 300, 800, 40, "桜坂の四季", head);
  } else if (page == 31) {
    DrawStyledTextCentred(&p, 0, 240, 800, 50, "Thank you for playing", name);
    DrawStyledTextCentred(&p, 0, 310, 800, 40, "おわり", head);
  } else {
    static const char* const kRoles[] = {"企画",       "シナリオ",   "キャラクターデザイン",
                                         "原画",       "背景美術",   "彩色",
                                         "音楽",       "効果音",     "演出",
                                         "プログラム", "スクリプト", "撮影",
                                         "ムービー",   "テスト",     "協力"};
    static const char* const kSurnames[] = {"青山",   "佐倉", "月島", "水野",
                                            "朝比奈", "白石", "高坂", "七瀬"};
    static const char* const kGiven[] = {"遥", "蒼", "翔", "結衣", "湊", "栞", "陸", "千景"};
    // Roles repeat every 15 pages: page 2 shows entry 0, page 16 entry 14, and page 17 entry 0
    // again.
    DrawStyledTextCentred(&p, 0, 180, 800, 40, kRoles[(page - 2) % 15], head);
    for (int line = 0; line < 3; ++line) {
      const int n = page * 3 + line + series * 5;
      // The surname and given name are joined by a full-width space.
      const std::string who = std::string(kSurnames[n % 8]) + "　" + kGiven[(n / 8 + n) % 8];
      DrawStyledTextCentred(&p, 0, 250 + 60 * line, 800, 44, who, name);
    }
  }
  // Cut down to 16 colours, since the credits pages are planned as palette pictures.
  ReduceColours(&p, 16);
  return p;
}

Picture SmallButton(int w, int h, const std::string& label) {
  Picture p(w, h, kClear);
  // The button leaves an 8-pixel clear margin on every side.
  DrawButton(&p, 8, 8, w - 16, h - 16, label, false);
  return p;
}

Picture Portrait(int w, int h, int character, const std::string& name) {
  Picture p(w, h, kClear);
  DrawPortrait(&p, 0, 0, w, h, CharacterLook(character), Mood(character), PortraitGround(character),
               false);
  // An empty name leaves the portrait without a tag; otherwise the tag sits 26 pixels above the
  // bottom.
  if (!name.empty()) NameTag(&p, 8, h - 26, w - 16, 20, name);
  return p;
}
