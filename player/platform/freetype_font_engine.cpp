#include "player/platform/freetype_font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/sjis_convert.h"
#include "common/sjis_string.h"

namespace {

constexpr int32_t kDefaultHeight = 16;
// Far above any text on a 640 x 480 screen, supersampled; a glyph this high
// already takes FreeType half a megabyte.
constexpr int32_t kMaxHeight = 2048;

// Two characters every Japanese face has: a kana and a common kanji.
constexpr FcChar32 kJapaneseProbes[] = {0x3042, 0x6F22};

// The outline widening that turns a face of one weight into a heavier one:
// a twenty-fourth of the em for the step from regular (400) to bold (700),
// in proportion for other steps.
int32_t EmboldenStrength(int32_t em26, int32_t wanted, int32_t have) {
  if (wanted <= have + 100) return 0;
  // Past bold the strokes of dense kanji would run together at text sizes:
  // steps beyond 300 count half.
  const int32_t step = wanted - have;
  const int32_t counted = step <= 300 ? step : 300 + (step - 300) / 2;
  return static_cast<int32_t>(static_cast<int64_t>(em26) * counted / (300 * 24));
}

bool CoversJapanese(FcPattern* font) {
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
  for (FcChar32 c : kJapaneseProbes) {
    if (!FcCharSetHasChar(cs, c)) return false;
  }
  return true;
}

bool HasFamily(FcPattern* font, const std::string& name) {
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(name.c_str())) == 0)
      return true;
  }
  return false;
}

}  // namespace

struct FreeTypeFontEngine::State {
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  bool started = false;
  bool failed = false;

  struct Face {
    FT_Face face = nullptr;
    std::string file;
    int32_t index = 0;
    std::string family;
    int32_t weight = 400;    // OpenType scale
    int32_t cellUnits = 0;   // ascent + descent of the character cell, font units
    int32_t ascentUnits = 0;
    int32_t sizeSet = -1;    // the em size last set (26.6 pixels)
  };
  std::vector<Face> faces;
  std::map<std::pair<std::string, int32_t>, int32_t> faceByFile;

  struct Resolution {
    int32_t primary = -1;
    FcFontSet* ranked = nullptr;  // every face fontconfig ranks for the name, best first
    int32_t weight = 400;
    std::unordered_map<char32_t, int32_t> fallback;  // face for a character, -1 none
  };
  std::vector<Resolution> resolutions;
  std::map<std::string, int32_t> resolutionByKey;

  struct Font {
    int32_t resolution = -1;
    int32_t height = 0;
  };
  std::unordered_map<FontId, Font> fonts;
  FontId nextId = 1;

  ~State() {
    for (Resolution& r : resolutions) {
      if (r.ranked) FcFontSetDestroy(r.ranked);
    }
    for (Face& f : faces) FT_Done_Face(f.face);
    if (library) FT_Done_FreeType(library);
    if (config) FcConfigDestroy(config);
  }

  // The face of a fontconfig match, opened once; -1 when FreeType cannot open it.
  int32_t OpenFace(FcPattern* font) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return -1;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    const std::string path = reinterpret_cast<const char*>(file);
    auto found = faceByFile.find({path, index});
    if (found != faceByFile.end()) return found->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), index, &face) != 0) {
      faceByFile[{path, index}] = -1;
      return -1;
    }
    Face f;
    f.face = face;
    f.file = path;
    f.index = index;
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family)
      f.family = reinterpret_cast<const char*>(family);
    int fcWeight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &fcWeight) == FcResultMatch)
      f.weight = FcWeightToOpenType(fcWeight);
    // The cell a pixel height describes: the face's Windows ascent and
    // descent when it gives them, else its own.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      f.ascentUnits = os2->usWinAscent;
      f.cellUnits = os2->usWinAscent + os2->usWinDescent;
    } else if (face->ascender - face->descender > 0) {
      f.ascentUnits = face->ascender;
      f.cellUnits = face->ascender - face->descender;
    } else {
      f.ascentUnits = face->units_per_EM * 7 / 8;
      f.cellUnits = face->units_per_EM;
    }
    faces.push_back(f);
    const int32_t id = static_cast<int32_t>(faces.size()) - 1;
    faceByFile[{path, index}] = id;
    return id;
  }

  // Ranks the installed faces for a name and picks the face to draw with:
  // the named family when it is installed, else the best ranked face that
  // writes Japanese, else the best ranked face.
  int32_t Resolve(const FontDescription& d) {
    const int32_t weight = d.weight > 0 ? std::clamp(d.weight, 1, 1000) : 400;
    const std::string key = d.face + '\n' + std::to_string(weight) + (d.fixedPitch ? "m" : "p");
    auto known = resolutionByKey.find(key);
    if (known != resolutionByKey.end()) return known->second;

    std::string name;
    if (!SjisToUtf8(d.face, &name)) name.clear();
    FcPattern* pattern = FcPatternCreate();
    if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    if (d.fixedPitch) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* ranked = FcFontSort(config, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);

    int32_t chosen = -1;
    if (ranked && ranked->nfont > 0) {
      int pick = -1;
      for (int i = 0; i < ranked->nfont && pick < 0 && !name.empty(); ++i) {
        if (HasFamily(ranked->fonts[i], name)) pick = i;
      }
      for (int i = 0; i < ranked->nfont && pick < 0; ++i) {
        if (CoversJapanese(ranked->fonts[i])) pick = i;
      }
      if (pick < 0) pick = 0;
      chosen = OpenFace(ranked->fonts[pick]);
    }
    if (chosen < 0) {
      if (ranked) FcFontSetDestroy(ranked);
      resolutionByKey[key] = -1;
      return -1;
    }
    Resolution r;
    r.primary = chosen;
    r.ranked = ranked;
    r.weight = weight;
    resolutions.push_back(std::move(r));
    const int32_t id = static_cast<int32_t>(resolutions.size()) - 1;
    resolutionByKey[key] = id;
    return id;
  }

  // The face that draws a code point for a resolution: its own face when it
  // has the character, else the best ranked face that has it; -1 none.
  int32_t FaceFor(Resolution& r, char32_t cp) {
    if (FT_Get_Char_Index(faces[r.primary].face, cp) != 0) return r.primary;
    auto known = r.fallback.find(cp);
    if (known != r.fallback.end()) return known->second;
    int32_t found = -1;
    for (int i = 0; r.ranked && i < r.ranked->nfont && found < 0; ++i) {
      FcCharSet* cs = nullptr;
      if (FcPatternGetCharSet(r.ranked->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch || !cs ||
          !FcCharSetHasChar(cs, cp))
        continue;
      const int32_t face = OpenFace(r.ranked->fonts[i]);
      if (face >= 0 && FT_Get_Char_Index(faces[face].face, cp) != 0) found = face;
    }
    r.fallback[cp] = found;
    return found;
  }
};

FreeTypeFontEngine::FreeTypeFontEngine() : state_(std::make_unique<State>()) {}
FreeTypeFontEngine::~FreeTypeFontEngine() = default;

bool FreeTypeFontEngine::Start() {
  State& s = *state_;
  if (s.started) return true;
  if (s.failed) return false;
  if (FT_Init_FreeType(&s.library) != 0) {
    s.library = nullptr;
    s.failed = true;
    return false;
  }
  s.config = FcInitLoadConfigAndFonts();
  if (!s.config) {
    s.failed = true;
    return false;
  }
  s.started = true;
  return true;
}

FontId FreeTypeFontEngine::CreateFont(const FontDescription& description) {
  if (description.height > kMaxHeight || !Start()) return 0;
  const int32_t resolution = state_->Resolve(description);
  if (resolution < 0) return 0;
  const FontId id = state_->nextId++;
  // A font asked for without a height (a face chosen before any text was
  // drawn) gets the system's usual one.
  state_->fonts[id] = {resolution, description.height > 0 ? description.height : kDefaultHeight};
  return id;
}

void FreeTypeFontEngine::DeleteFont(FontId font) { state_->fonts.erase(font); }

int32_t FreeTypeFontEngine::DrawCharacter(FontId font, uint16_t character, uint8_t* bits,
                                          int32_t bytesPerRow, int32_t width, int32_t height) {
  if (state_->fonts.count(font) == 0) return -1;
  const char32_t cp = SjisCharToUnicode(character);
  if (cp == 0) return -1;
  const int32_t advance = DrawCodePoint(font, cp, bits, bytesPerRow, width, height);
  if (advance != kNoGlyph) return advance;
  const int32_t cellHeight = state_->fonts[font].height;
  return IsLeadByte(static_cast<unsigned char>(character & 0xFF)) ? cellHeight : cellHeight / 2;
}

int32_t FreeTypeFontEngine::DrawCodePoint(FontId font, char32_t cp, uint8_t* bits,
                                          int32_t bytesPerRow, int32_t width, int32_t height) {
  State& s = *state_;
  auto it = s.fonts.find(font);
  if (it == s.fonts.end()) return -1;
  State::Resolution& r = s.resolutions[it->second.resolution];
  const int32_t faceId = s.FaceFor(r, cp);
  const int32_t cellHeight = it->second.height;
  if (faceId < 0) return kNoGlyph;
  State::Face& f = s.faces[faceId];
  FT_Face face = f.face;

  // The em that makes the face's cell as high as the font.
  const int32_t em26 = std::max<int32_t>(
      1, static_cast<int32_t>(static_cast<int64_t>(cellHeight) * 64 * face->units_per_EM / f.cellUnits));
  if (f.sizeSet != em26) {
    if (FT_Set_Char_Size(face, 0, em26, 72, 72) != 0) return -1;
    f.sizeSet = em26;
  }
  const int32_t strength = EmboldenStrength(em26, r.weight, f.weight);
  FT_Int32 flags = FT_LOAD_TARGET_MONO;
  if (strength > 0) flags |= FT_LOAD_NO_BITMAP;
  if (FT_Load_Glyph(face, FT_Get_Char_Index(face, cp), flags) != 0) return -1;
  FT_GlyphSlot slot = face->glyph;
  FT_Pos advance = slot->advance.x;
  if (strength > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Widening keeps the outline's left and bottom edges and grows it right
    // and up; moved down by the strength, the glyph keeps its top-left edges
    // instead and grows into the free bottom of the cell, so a character
    // that reaches the top of its cell is not cut.
    FT_Outline_Embolden(&slot->outline, strength);
    FT_Outline_Translate(&slot->outline, 0, -strength);
    advance += strength;
  }
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
    return -1;

  const FT_Bitmap& bm = slot->bitmap;
  const int32_t baseline = static_cast<int32_t>(
      (static_cast<int64_t>(cellHeight) * f.ascentUnits + f.cellUnits / 2) / f.cellUnits);
  const int32_t x0 = slot->bitmap_left;
  const int32_t y0 = baseline - slot->bitmap_top;
  for (int32_t row = 0; row < static_cast<int32_t>(bm.rows); ++row) {
    const int32_t y = y0 + row;
    if (y < 0 || y >= height) continue;
    const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
    uint8_t* dst = bits + static_cast<ptrdiff_t>(y) * bytesPerRow;
    for (int32_t col = 0; col < static_cast<int32_t>(bm.width); ++col) {
      const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (src[col >> 3] >> (7 - (col & 7))) & 1
                      : bm.pixel_mode == FT_PIXEL_MODE_GRAY ? src[col] >= 128
                                                            : false;
      if (!on) continue;
      const int32_t x = x0 + col;
      if (x < 0 || x >= width) continue;
      dst[x >> 3] = static_cast<uint8_t>(dst[x >> 3] | (0x80 >> (x & 7)));
    }
  }
  return static_cast<int32_t>((advance + 32) >> 6);
}

std::vector<FontFamily> FreeTypeFontEngine::ListFamilies() {
  std::vector<FontFamily> out;
  if (!Start()) return out;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_OUTLINE, FC_FONTFORMAT,
                                          FC_CHARSET, FC_SPACING, nullptr);
  FcFontSet* set = FcFontList(state_->config, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!set) return out;
  struct Seen {
    bool outline = false;
    bool japanese = false;
    bool fixed = false;
  };
  std::map<std::string, Seen> families;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    // The family's Japanese name when it has one, else its first.
    std::string name;
    FcChar8* family = nullptr;
    for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &family) == FcResultMatch; ++k) {
      FcChar8* lang = nullptr;
      if (k == 0) name = reinterpret_cast<const char*>(family);
      if (FcPatternGetString(font, FC_FAMILYLANG, k, &lang) == FcResultMatch &&
          std::strcmp(reinterpret_cast<const char*>(lang), "ja") == 0) {
        name = reinterpret_cast<const char*>(family);
        break;
      }
    }
    if (name.empty()) continue;
    FcBool outline = FcFalse;
    FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
    FcChar8* format = nullptr;
    FcPatternGetString(font, FC_FONTFORMAT, 0, &format);
    const bool outlineFormat =
        format && (std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0 ||
                   std::strcmp(reinterpret_cast<const char*>(format), "CFF") == 0);
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
    Seen& seen = families[name];
    seen.outline = seen.outline || (outline && outlineFormat);
    seen.japanese = seen.japanese || CoversJapanese(font);
    seen.fixed = seen.fixed || spacing >= FC_DUAL;  // dual: full and half widths
  }
  FcFontSetDestroy(set);
  // Families that write Japanese first, fixed-pitch ones (like the gothic the
  // text was laid out for) before proportional ones, then by name: the first
  // entry of the font list is the message face of a reader who chose none.
  std::vector<std::pair<std::string, Seen>> ordered(families.begin(), families.end());
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    if (a.second.japanese != b.second.japanese) return a.second.japanese;
    return a.second.fixed && !b.second.fixed;
  });
  for (const auto& [name, seen] : ordered) out.push_back({name, seen.outline});
  return out;
}

std::string FreeTypeFontEngine::FamilyOf(FontId font) {
  auto it = state_->fonts.find(font);
  if (it == state_->fonts.end()) return {};
  return state_->faces[state_->resolutions[it->second.resolution].primary].family;
}

bool FreeTypeFontEngine::FaceFileOf(FontId font, std::string* path, int32_t* index) {
  auto it = state_->fonts.find(font);
  if (it == state_->fonts.end()) return false;
  const State::Face& f = state_->faces[state_->resolutions[it->second.resolution].primary];
  *path = f.file;
  *index = f.index;
  return true;
}

int32_t FreeTypeFontEngine::EmboldenOf(FontId font) {
  auto it = state_->fonts.find(font);
  if (it == state_->fonts.end()) return 0;
  const State::Resolution& r = state_->resolutions[it->second.resolution];
  const State::Face& f = state_->faces[r.primary];
  const int32_t em26 = static_cast<int32_t>(static_cast<int64_t>(it->second.height) * 64 *
                                            f.face->units_per_EM / f.cellUnits);
  return EmboldenStrength(em26, r.weight, f.weight);
}
