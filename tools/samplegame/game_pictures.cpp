/*
 * Builds the list of every picture the sample game installs and encodes one entry of it. Each
 * entry holds a path, a storage variant, a TQZ mode, a filter and a drawing function that has not
 * run yet. GamePictures creates a Catalogue, whose All runs the sections in a fixed order; each
 * section appends entries through Add or its two wrappers, and Take then moves the list out.
 * Nothing is drawn here: the caller runs the draw functions later, so every lambda captures by
 * value what it needs and none captures the Catalogue. EncodePlannedPicture turns a drawn picture
 * into bytes with its entry's settings.
 */
#include "tools/samplegame/game_pictures.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/sjis_convert.h"
#include "tools/samplegame/figures.h"
#include "tools/samplegame/interface_sheets.h"
#include "tools/samplegame/map_art.h"
#include "tools/samplegame/scenery.h"
#include "tools/samplegame/shapes.h"
#include "tools/samplegame/ui_art.h"

namespace {

// Formats up to two integers into a 96-byte buffer and cuts longer results at 95 characters. The
// second integer defaults to 0 and is ignored when the format reads only one, so Fmt("_%02d.tqz",
// 7) gives "_07.tqz".
std::string Fmt(const char* f, int a, int b = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

// When SjisToUtf8 reports failure, the original bytes are returned unchanged, so a name is never
// lost, only left unconverted.
std::string Utf8(const std::string& sjis) {
  std::string u;
  return SjisToUtf8(sjis, &u) ? u : sjis;
}

// Paths are joined by plain concatenation, so each prefix must end with a backslash.
constexpr const char* kSys = "AdvData\\GRP\\system\\";
constexpr const char* kMap = "AdvData\\GRP\\MAP\\";
constexpr const char* kBg = "AdvData\\GRP\\bg\\";
constexpr const char* kChara = "AdvData\\GRP\\chara\\";
constexpr const char* kGrp = "AdvData\\GRP\\";

// Encodings are spread so that every variant, mode and filter is written.
struct Enc {
  int variant;
  TqzMode mode;
  int filter;
};
// Keyed cycles through these seven entries, so the eighth keyed sheet reuses the first encoding.
constexpr Enc kKeyedEncodings[] = {
    {2, TqzMode::k24, kFilterLeft},      {2, TqzMode::k24, kFilterUp},
    {2, TqzMode::k24, kFilterUpLeft},    {2, TqzMode::k24, kFilterUpRight},
    {2, TqzMode::k24, kFilterRunPlanes}, {1, TqzMode::k24, 0},
    {2, TqzMode::k24, kFilterCycle},
};

// Collects planned pictures in the order the sections add them. The order of the Keyed calls
// decides which encoding each keyed sheet gets, so inserting or moving one Keyed call shifts the
// encoding of every later keyed sheet.
class Catalogue {
 public:
  // Fills all sixteen name slots. The first kMenuCharacterCount come from the game's save-icon
  // names converted to UTF-8, and any remaining slot gets a fixed narrator name.
  explicit Catalogue(const GameData& d) : d_(d) {
    for (int k = 0; k < 16; ++k) {
      names_[k] = k < kMenuCharacterCount ? Utf8(d_.saveIconNames[k]) : "ナレーター";
    }
  }

  // A sheet for the key colour: drawn on a clear ground, then every pixel at
  // least half covered made solid and the rest the key.
  void Keyed(const std::string& path, std::function<Picture()> draw) {
    // keyed_ counts the keyed sheets so far. For example, the ninth call (keyed_ 8) takes entry 8
    // % 7 = 1, the second encoding.
    const Enc e = kKeyedEncodings[keyed_++ % std::size(kKeyedEncodings)];
    // The wrapper keeps its own copy of draw, so the flattening happens only when the entry is
    // finally drawn.
    Add(path, e.variant, e.mode, e.filter, [draw] {
      Picture p = draw();
      FlattenToKey(&p);
      return p;
    });
  }
  // Shorthand for 32-bit pictures with alpha stored in variant 2; the caller chooses only the
  // filter.
  void WithAlpha(const std::string& path, int filter, std::function<Picture()> draw) {
    Add(path, 2, TqzMode::k32, filter, std::move(draw));
  }
  void Add(const std::string& path, int variant, TqzMode mode, int filter,
           std::function<Picture()> draw) {
    out_.push_back({path, variant, mode, filter, std::move(draw)});
  }
  // Moves the collected entries out; it is meant to be called once, after All, as GamePictures
  // does.
  std::vector<PlannedPicture> Take() { return std::move(out_); }

  // Runs each section once; the call order fixes both the order of the output list and the
  // rotation of the keyed encodings.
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
    EventPictures();
    Characters();
    InterfaceParts();
    Ignored();
  }

 private:
  void MessageWindow() {
    // The message window keeps its own alpha, so it is stored at 32 bits rather than keyed.
    Add(std::string(kSys) + "Messwin.tqz", 2, TqzMode::k32, kFilterCycle, MessageWindowSheet);
  }

  void Weather() {
    // Rows: large petals y 0, medium y 57, flakes y 80, small mixed y 112,
    // small petals or snow y 140; cells 32 wide.
    auto sheet = [](bool petals, bool snow) {
      // Returns a drawing lambda that copies petals and snow, so each Add receives an independent
      // sheet.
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
          // A row counts as snow either by its own flag or because the sheet has no petals. Rows
          // of the wrong kind for the sheet are skipped. With sheet(true, false) only the y 80 row
          // is snow, and it is dropped. With sheet(false, true) every row becomes snow. With
          // sheet(true, true) all five rows are drawn, and the y 80 row is drawn as flakes.
          const bool isSnow = r.snowRow || !petals;
          if ((isSnow && !snow) || (!isSnow && !petals)) continue;
          for (int f = 0; f < r.frames; ++f) {
            // Each frame turns the shape a little: the width breathes.
            int rx = std::max(2, r.size - (f % 4)), ry = r.size;
            // Example: in the y 0 row (size 10), frame 1 gives rx 9 and a centre at (44, 12). A
            // petal is 9 by 10 / 2 + 1 = 6, while a flake would be a 9 by 9 circle.
            FillEllipse(&p, 32 * f + 12, r.y + r.h / 2, rx, isSnow ? rx : ry / 2 + 1,
                        isSnow ? flake : petal);
          }
        }
        return p;
      };
    };
    // The two petal sheets and the two mixed sheets are drawn alike and differ only in the filter
    // they are stored with.
    Add(std::string(kSys) + "sacra01.TQZ", 2, TqzMode::k32, kFilterRunPlanes, sheet(true, false));
    Add(std::string(kSys) + "sacra02.TQZ", 2, TqzMode::k32, kFilterLeft, sheet(true, false));
    Add(std::string(kSys) + "yuki01.TQZ", 2, TqzMode::k32, kFilterUp, sheet(false, true));
    Add(std::string(kSys) + "saku_yuki01.TQZ", 2, TqzMode::k32, kFilterUpLeft, sheet(true, true));
    Add(std::string(kSys) + "saku_yuki02.TQZ", 2, TqzMode::k32, kFilterUpRight, sheet(true, true));
    Keyed(std::string(kSys) + "RainChip.TQZ", RainSheet);
  }

  void Effects() {
    // The shatter mask: the alpha plane of the first 25 rows of the 640 x 480
    // picture holds 25 frames of a 25 x 25 piece side by side; a piece is
    // whole in frame 0 and shrinks by a pixel on each side every two frames.
    Add(std::string(kSys) + "eff.TQZ", 2, TqzMode::k32, kFilterRunPlanes, [] {
      // Only the alpha plane carries the mask; every pixel is written, and the colour stays black.
      Picture p(800, 600);
      for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
          // The 800 x 600 grid is scaled by 4/5 onto the 640 x 480 layout, and tx / 25 is the
          // frame number. Example: x 100 gives tx 80, frame 3, inset 1 and lx 5, so with y 10 (ty
          // 8) the pixel is opaque. With lx 0 in the same frame the pixel would be clear.
          const int tx = x * 4 / 5, ty = y * 4 / 5;
          const int inset = tx / 25 / 2, lx = tx % 25;
          const bool piece = ty < 25 && tx < 625 && lx >= inset && lx < 25 - inset && ty >= inset &&
                             ty < 25 - inset;
          p.at(x, y) = {0, 0, 0, static_cast<uint8_t>(piece ? 255 : 0)};
        }
      }
      return p;
    });
    Keyed(std::string(kSys) + "Wintype.TQZ", WindowTypeSheet);
  }

  void Title() {
    Add(std::string(kSys) + "logo.TQZ", 2, TqzMode::kPalette, 0, TitleLogo);
    for (int v = 0; v < kTitleVariantCount; ++v) {
      const TitleVariant& t = d_.titleVariants[v];
      // The trail scrolls up to the picture's lower half, over which the
      // main picture fades in: sky above, the season's slope below.
      Add(std::string(kSys) + t.scroll + ".TQZ", 2, TqzMode::k24, v % 5, [v] {
        Picture p(800, 1200);
        const Picture land = SeasonScene(800, 600, static_cast<Season>(v % 4));
        VerticalGradient(&p, 0, 0, 800, 600, Mixed(land.at(0, 0), {20, 20, 60, 255}, 0.5),
                         land.at(0, 0));
        DrawPetals(&p, 20, 20 + v, {255, 230, 240, 200}, 0, 0, 800, 600);
        Blit(&p, land, 0, 600);
        return p;
      });
      // Odd variants store the main picture in variant 1 and even ones in variant 2.
      Add(std::string(kSys) + t.main + ".TQZ", v % 2 ? 1 : 2, TqzMode::k24, kFilterCycle,
          [v] { return TitleMain(v); });
      Add(std::string(kSys) + t.overlay + ".TQZ", 2, TqzMode::k32, kFilterCycle,
          [v] { return TitleOverlay(v); });
    }
    WithAlpha(std::string(kSys) + "title_chip01.TQZ", kFilterCycle, TitleItemSheet);
    WithAlpha(std::string(kSys) + "title_chip02.TQZ", kFilterLeft, TitleOrnamentSheet);
  }

  void SaveLoad() {
    const char* names[] = {"save_BG00", "save_BG01", "load_BG00", "load_BG01"};
    for (int i = 0; i < 4; ++i) {
      // Entries 0 and 1 are the save grounds and 2 and 3 the load grounds; i % 2 picks the page.
      Add(std::string(kSys) + names[i] + ".TQZ", 2, TqzMode::k24, kFilterRunPlanes,
          [i] { return SaveLoadGround(i < 2, i % 2); });
    }
    Keyed(std::string(kSys) + "saveandload_chip00.TQZ", SaveRowSheet);
    Keyed(std::string(kSys) + "common_load_chip00.TQZ", PageButtonSheet);
    Keyed(std::string(kSys) + "charactericom.TQZ", IconSheet);
    Keyed(std::string(kSys) + "yn_chip00.TQZ", YesNoSheet);
  }

  void Config() {
    WithAlpha(std::string(kSys) + "quickoption_chip00.TQZ", kFilterCycle, QuickOptionSheet);
    Add(std::string(kSys) + "systemconfig_bg.TQZ", 2, TqzMode::k24, kFilterUp, ConfigGround);
    // The names are copied so that the lambdas, which run later, hold no reference into the
    // Catalogue.
    const CharacterNames names = names_;
    Keyed(std::string(kSys) + "systemconfig_chip00.TQZ", [names] { return ConfigSheet(names); });
    Keyed(std::string(kSys) + "systemconfig_chip01.TQZ", [names] { return MascotSheet(names); });
    Keyed(std::string(kSys) + "systemconfig_chip02.TQZ",
          [] { return SmallButton(128, 64, "設定"); });
    Add(std::string(kSys) + "voiceconfig_BG00.TQZ", 2, TqzMode::k24, kFilterUpLeft, VoiceGround);
    Keyed(std::string(kSys) + "voiceconfig_chip00.TQZ", VoiceButtonSheet);
    // Only this copy has its last slot relabelled; names_ keeps the narrator name for the other
    // sheets.
    CharacterNames voiceNames = names_;
    voiceNames[15] = "その他";
    Keyed(std::string(kSys) + "voiceconfig_chip01.TQZ",
          [voiceNames] { return VoiceSwitchSheet(voiceNames); });
  }

  void Map() {
    std::array<std::string, kMapCharacterCount> names;
    for (int k = 0; k < kMapCharacterCount; ++k) names[k] = Utf8(d_.voiceCharacterNames[k]);
    for (int m = 0; m < kMapCount; ++m) {
      // Each map is copied because its lambdas outlive this loop.
      const MapLayout map = d_.maps[m];
      // Only the first map's background uses variant 2 with the cycle filter; the others use
      // variant 1 with filter 0.
      Add(map.background, m == 0 ? 2 : 1, TqzMode::k24, m == 0 ? kFilterCycle : 0,
          [map, m] { return MapBackground(map, m); });
      Keyed(map.banners, [m] { return MapBanners(m); });
      WithAlpha(map.areas, kFilterUp, [map] { return MapAreas(map); });
    }
    // The init-capture copies the whole GameData into the lambda, so the marker sheet can still be
    // drawn after the Catalogue and its data reference are gone.
    Keyed(std::string(kMap) + "movestop.TQZ", [d = d_, names] { return MarkerSheet(d, names); });
    for (int k = 0; k < kMapCharacterCount; ++k) {
      const MapCharacter mc = d_.mapCharacters[k];
      Add(mc.chip, 2, TqzMode::k32, kFilterCycle, [mc, k] { return MapChip(mc, k); });
    }
  }

  void Alarm() { Keyed(std::string(kSys) + "alarm_chip00.TQZ", AlarmSheet); }

  void MiniGame() {
    Add(std::string(kSys) + "obake_BG00.TQZ", 2, TqzMode::k24, kFilterUpRight,
        [] { return HauntedScene(800, 600); });
    Keyed(std::string(kSys) + "obake_chip00.TQZ", GhostIcon);
    Keyed(std::string(kSys) + "obake_chip01.TQZ", MiniGameButtonSheet);
    Keyed(std::string(kSys) + "obake_chip02.TQZ", MiniGamePanelSheet);
  }

  void Ending() {
    const char* titles[] = {"エピローグ", "明里エンディング", "美緒エンディング", "咲エンディング"};
    // Each series gets 31 pages, named _01 to _31, and the titles repeat every four series.
    for (int s = 0; s < kEndingSeriesCount; ++s) {
      const std::string series = d_.endingSeries[s];
      const std::string title = titles[s % 4];
      // Example: page 7 is odd, so it is stored in variant 2; page 8 goes to variant 1.
      for (int n = 1; n <= 31; ++n) {
        // Alternate the variants; both keep the pages as palette pictures.
        Add("AdvData\\GRP\\ED\\" + series + Fmt("_%02d.tqz", n), n % 2 ? 2 : 1, TqzMode::kPalette,
            0, [s, n, title] { return CreditsPage(s, n, title); });
      }
    }
  }

  void Scenes() {
    const char* names[] = {"bg01_room",  "bg02_slope", "bg03_school",
                           "bg04_night", "bg05_shore", "bg06_hall"};
    for (int i = 0; i < 6; ++i) {
      const int v = i == 3 ? 1 : 2;
      Add(std::string(kBg) + names[i] + ".TQZ", v, TqzMode::k24, i % 5,
          [i] { return SampleBackground(i); });
    }
    // The fade to black sets this background before it captures the screen.
    Add(std::string(kBg) + "black.TQZ", 2, TqzMode::k24, kFilterCycle, [] {
      return Picture(800, 600, {0, 0, 0, 255});
    });
    // A wide background for the background move.
    Add(std::string(kBg) + "bg07_panorama.TQZ", 2, TqzMode::k24, kFilterCycle,
        [] { return PanoramaScene(1200, 600); });
    // A notice with alpha for the overlay paste.
    Add(std::string(kBg) + "ov01_sign.TQZ", 2, TqzMode::k32, kFilterCycle, [] {
      Picture p(200, 120, kClear);
      FillPolygon(&p, {{18, 14}, {186, 8}, {190, 110}, {12, 114}}, {0, 0, 0, 60});
      FillPolygon(&p, {{14, 10}, {182, 4}, {186, 104}, {10, 110}}, {252, 248, 232, 255});
      FillDisc(&p, 98, 12, 5, 5, {220, 60, 70, 255});
      TextStyle head;
      head.size = 26;
      head.fill = {200, 60, 90, 255};
      DrawStyledTextCentred(&p, 10, 22, 176, 36, "新入生歓迎", head);
      TextStyle line;
      line.size = 15;
      line.fill = {60, 50, 50, 255};
      DrawStyledTextCentred(&p, 10, 62, 176, 22, "入学おめでとう！", line);
      ui::DrawIcon(&p, ui::Icon::kFlower, 30, 90, 16, ui::kBlossom);
      ui::DrawIcon(&p, ui::Icon::kFlower, 166, 88, 16, ui::kBlossom);
      return p;
    });
  }

  // The event pictures of the game data (the endings' close-ups, which the
  // gallery shows once seen): the ending's place with its heroine large in
  // front.
  void EventPictures() {
    for (size_t i = 0; i < d_.eventPictures.size(); ++i) {
      const std::string name = d_.eventPictures[i];
      // The heroine by the voice code the name ends with, else Akari.
      int who = 0;
      // The last code in voiceFolderCodes that the name ends with wins. The length test requires
      // at least one character before the suffix, and with no match who stays 0.
      for (int k = 0; k < kVoiceFolderCount; ++k) {
        const std::string code = "_" + d_.voiceFolderCodes[k];
        if (name.size() > code.size() && name.ends_with(code)) who = k;
      }
      // Saki's door stands at the school by night; the others meet on the shore.
      const bool night = d_.voiceFolderCodes[who] == "sak";
      // Even indices use variant 2 and odd ones variant 1; i also offsets the petal seed.
      Add(std::string(kGrp) + name + ".TQZ", i % 2 ? 1 : 2, TqzMode::k24, kFilterCycle,
          [who, night, i]() -> Picture {
            Picture p = night ? SchoolScene(800, 600, true) : ShoreScene(800, 600);
            DrawPetals(&p, 30, 40 + static_cast<unsigned>(i), {255, 228, 238, 220}, 0, 0, 800, 600);
            DrawCharacter(&p, 400, 230, 1.45, CharacterLook(who), Expression::kSmile, 600);
            return p;
          });
    }
  }

  void Characters() {
    // Figures of five characters, each with a second expression and a
    // smiling face to lay over the first; the first also has a tall one.
    static constexpr Expression kSecond[5] = {Expression::kAngry, Expression::kSad,
                                              Expression::kSurprised, Expression::kSmile,
                                              Expression::kAngry};
    for (int k = 0; k < 5; ++k) {
      const std::string code = d_.spriteCodes[k];
      for (int pose = 0; pose < 2; ++pose) {
        const Expression e = pose ? kSecond[k] : Expression::kNeutral;
        // Poses 0 and 1 become the files _01 and _02. Pose 1 uses the run-planes filter and pose 0
        // the cycle filter.
        Add(std::string(kChara) + code + Fmt("_%02d.TQZ", pose + 1), 2, TqzMode::k32,
            pose ? kFilterRunPlanes : kFilterCycle, [k, e] {
              Picture p(400, 600, kClear);
              DrawCharacter(&p, 200, 150, 1, CharacterLook(k), e, 600);
              return p;
            });
      }
      // The overlay hangs by its middle where the figure hangs by its corner:
      // the face lies 200 pixels right of the overlay's middle.
      Add(std::string(kChara) + code + "_face01.TQZ", 2, TqzMode::k32, kFilterUpLeft, [k] {
        // The face is drawn at x 600 in an 800-wide picture, which is 200 right of the middle at
        // 400. This matches the figure's face at x 200 in its 400-wide picture.
        Picture p(800, 260, kClear);
        DrawFace(&p, 600, 150, 1, CharacterLook(k), Expression::kSmile);
        return p;
      });
    }
    Add(std::string(kChara) + d_.spriteCodes[0] + "_tall.TQZ", 2, TqzMode::k32, kFilterCycle, [] {
      Picture p(400, 1000, kClear);
      DrawCharacter(&p, 200, 110, 0.95, CharacterLook(0), Expression::kSmile, 1000);
      return p;
    });
    // A passer-by with a sprite code beyond the speaking characters.
    Add(std::string(kChara) + d_.spriteCodes[kSpriteCodeCount - 1] + "_01.TQZ", 2, TqzMode::k32,
        kFilterUp, [] {
          Picture p(320, 600, kClear);
          DrawCharacter(&p, 160, 150, 0.8, CharacterLook(kClerkLook), Expression::kSmile, 600);
          return p;
        });
  }

  void InterfaceParts() {
    // The rest of the converter's interface-part names, and the prefixed ones.
    struct Part {
      const char* name;
      const char* label;
    };
    const Part rest[] = {{"bgm_sam.TQZ", "音楽"},
                         {"catchy_chip.TQZ", "おまけ"},
                         {"cgmode_dummychip.TQZ", "ＣＧ"},
                         {"common_cg_chip00.TQZ", "ＣＧ"},
                         {"common_chip00.TQZ", "もどる"},
                         {"common_cofing_chip00.TQZ", "設定"},
                         {"common_kaiso_chip00.TQZ", "回想"},
                         {"common_save_chip00.TQZ", "セーブ"},
                         {"interviewChip_00.TQZ", "インタビュー"},
                         {"musicmode_chip00.TQZ", "音楽"},
                         {"scene_sam.TQZ", "シーン"},
                         {"scenereplay_chip.TQZ", "回想"},
                         {"scenereplay_dummychip.TQZ", "回想"},
                         {"sam_music01.TQZ", "音楽"},
                         {"Sce_replay01.TQZ", "回想"}};
    for (const Part& part : rest) {
      // Each label is copied into a std::string so that the lambda owns it.
      const std::string label = part.label;
      Keyed(std::string(kSys) + part.name, [label] { return SmallButton(128, 64, label); });
    }
    // One portrait per thumbnail code, labelled with the voice character name at the same index
    // and drawn with look k.
    for (int k = 0; k < kThumbnailCodeCount; ++k) {
      const std::string name = Utf8(d_.voiceCharacterNames[k]);
      Keyed(std::string(kSys) + "thumbnail_" + d_.thumbnailCodes[k] + ".TQZ",
            [k, name] { return Portrait(160, 120, k, name); });
    }
  }

  void Ignored() {
    // Start-up pictures the converter must leave out, wherever they are.
    for (const char* folder : {"", "AdvData\\", "AdvData\\GRP\\system\\"}) {
      Add(std::string(folder) + "startup.TQZ", 2, TqzMode::k24, kFilterLeft, [] {
        Picture p(320, 240);
        VerticalGradient(&p, 0, 0, 320, 240, {250, 240, 244, 255}, {236, 210, 222, 255});
        ui::DrawIcon(&p, ui::Icon::kFlower, 160, 120, 60, ui::kBlossom);
        return p;
      });
    }
  }

  // d_ is only read while the sections run. No stored lambda refers to it, so the data may go away
  // once Take has returned.
  const GameData& d_;
  // Sixteen UTF-8 names, built once in the constructor and copied into each sheet that shows them.
  CharacterNames names_;
  std::vector<PlannedPicture> out_;
  // The number of Keyed calls so far, used modulo the size of kKeyedEncodings.
  size_t keyed_ = 0;
};

}  // namespace

// Nothing is drawn here; the entries come back with their draw functions still pending.
std::vector<PlannedPicture> GamePictures(const GameData& data) {
  Catalogue c(data);
  c.All();
  return c.Take();
}

std::vector<uint8_t> EncodePlannedPicture(const PlannedPicture& planned, const Picture& pic) {
  // An empty colour list from PictureColours with a limit of 256 is taken as too many colours for
  // a palette. The fallback keeps the variant but switches to 24 bits. In variant 2 it uses the
  // cycle filter, because palette entries are planned with filter 0.
  if (planned.mode == TqzMode::kPalette && PictureColours(pic, 256).empty()) {
    return planned.variant == 1 ? EncodeTqzVariant1(pic, TqzMode::k24)
                                : EncodeTqzVariant2(pic, TqzMode::k24, kFilterCycle);
  }
  // Any variant other than 1 is encoded as variant 2.
  return planned.variant == 1 ? EncodeTqzVariant1(pic, planned.mode)
                              : EncodeTqzVariant2(pic, planned.mode, planned.filter);
}
