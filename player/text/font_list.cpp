/*
 * Builds the list of faces the player offers: names read from a profile section as preferences,
 * then the outline families the font engine reports whose names fit the name room in Shift-JIS.
 * BuildFontList puts families named among the preferences first, in the engine's order, then every
 * other usable family, skipping case-insensitive duplicates. It falls back to the default face
 * when nothing qualifies. ReadPreferredFonts has to run before BuildFontList for the preferences
 * to count.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "common/profile.h"
#include "common/sjis_convert.h"
#include "common/sjis_string.h"
#include "player/text/font.h"

// A null or empty name, a name with no room left for its terminator, or a full list is refused
// with false.
bool AddPreferredFont(FontList& list, const char* name) {
  if (!name || name[0] == '\0' || std::strlen(name) >= kFontNameCapacity ||
      list.preferredCount >= kFontListCapacity)
    return false;
  std::strcpy(list.preferred[list.preferredCount++], name);
  return true;
}

void ReadPreferredFonts(FontList& list, const char* profilePath) {
  for (int32_t i = 0; i < kFontListCapacity; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "PUT_LIST_%02d", i);
    char name[kFontNameCapacity] = {};
    ProfileGetString("FONT_LIST_CONFIG", key, "", name, kFontNameCapacity - 1, profilePath);
    // The first missing or refused entry ends reading, so a key after a gap is never read.
    if (!AddPreferredFont(list, name)) break;
  }
}

namespace {

bool Listed(const char (*names)[kFontNameCapacity], int32_t count, const char* name) {
  for (int32_t i = 0; i < count; ++i) {
    if (EqualNoCase(names[i], name)) return true;
  }
  return false;
}

}  // namespace

void BuildFontList(FontList& list, FontEngine& engine) {
  list.foundCount = 0;
  std::memset(list.found, 0, sizeof list.found);
  // The families as the list can hold them: outline fonts whose names can be
  // written in Shift-JIS within the name's room.
  std::vector<std::string> names;
  for (const FontFamily& family : engine.ListFamilies()) {
    if (!family.outline) continue;
    std::string sjis;
    if (!Utf8ToSjis(family.name, &sjis) || sjis.empty() || sjis.size() >= kFontNameCapacity)
      continue;
    if (sjis[0] == '@' || sjis[0] == '$') continue;
    names.push_back(std::move(sjis));
  }
  for (list.pass = 0; list.pass < 2; ++list.pass) {
    for (const std::string& name : names) {
      if (list.foundCount >= kFontListCapacity) break;
      // Pass 0 takes only preferred names and pass 1 all the rest; the check against found keeps a
      // name from entering twice.
      if (list.pass == 0 && !Listed(list.preferred, list.preferredCount, name.c_str())) continue;
      if (Listed(list.found, list.foundCount, name.c_str())) continue;
      std::strcpy(list.found[list.foundCount++], name.c_str());
    }
  }
  list.pass = 1;
  if (list.foundCount == 0) {
    std::strcpy(list.found[0], kDefaultFaceName);
    list.foundCount = 1;
  }
}

int32_t FontIndexOf(const FontList& list, const char* name) {
  // A null or unknown name gives 0, the first face.
  if (!name) return 0;
  for (int32_t i = 0; i < list.foundCount; ++i) {
    if (EqualNoCase(list.found[i], name)) return i;
  }
  return 0;
}

const char* FontNameAt(const FontList& list, int32_t index) {
  if (index < 0 || index >= list.foundCount) return "";
  return list.found[index];
}

int32_t FontCount(const FontList& list) { return list.foundCount; }

std::string FontMenuLabel(const char* name) {
  size_t at = 0;
  const size_t length = std::strlen(name);
  // Whole characters up to the 24th byte; one that starts there keeps its
  // second byte.
  while (at < length && at < 24) {
    at += (IsLeadByte(static_cast<unsigned char>(name[at])) && name[at + 1] != '\0') ? 2 : 1;
  }
  return std::string(name, at);
}
