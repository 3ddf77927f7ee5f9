// The font engine of the desktop backends: fontconfig chooses the faces,
// FreeType draws the glyphs. Face names are matched for a Japanese text, so a
// name that is not installed (the handheld's own face names are not) resolves
// to an installed Japanese face, and a character the chosen face lacks is
// taken from the next face fontconfig ranks that has it. A weight the face
// does not have is made by emboldening its outlines.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "player/platform/font_engine.h"

class FreeTypeFontEngine : public FontEngine {
 public:
  FreeTypeFontEngine();
  ~FreeTypeFontEngine() override;
  FreeTypeFontEngine(const FreeTypeFontEngine&) = delete;
  FreeTypeFontEngine& operator=(const FreeTypeFontEngine&) = delete;

  FontId CreateFont(const FontDescription& description) override;
  void DeleteFont(FontId font) override;
  int32_t DrawCharacter(FontId font, uint16_t character, uint8_t* bits, int32_t bytesPerRow,
                        int32_t width, int32_t height) override;
  std::vector<FontFamily> ListFamilies() override;
  std::string FamilyOf(FontId font) override;

  // Draws one Unicode character the way DrawCharacter draws a Shift-JIS one,
  // for text that does not come from the game's data (the player's own
  // message boxes). Returns the advance, -1 when nothing could be drawn, or
  // kNoGlyph when no installed face has the character.
  static constexpr int32_t kNoGlyph = -2;
  int32_t DrawCodePoint(FontId font, char32_t character, uint8_t* bits, int32_t bytesPerRow,
                        int32_t width, int32_t height);

  // The file and face index a font's main face comes from; false for no font.
  bool FaceFileOf(FontId font, std::string* path, int32_t* index);
  // How much a font's outlines are widened (26.6 pixels; 0 when the face has
  // the weight itself).
  int32_t EmboldenOf(FontId font);

 private:
  struct State;
  std::unique_ptr<State> state_;
  // Loads FreeType and the fontconfig configuration on first use; false when
  // either is unavailable.
  bool Start();
};
