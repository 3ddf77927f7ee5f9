// The characters: how each looks (hair, eyes, clothes) and drawn figures,
// busts and small map figures with a face for each expression.
#pragma once

#include "tools/samplegame/picture.h"

enum class Expression { kNeutral, kSmile, kSad, kAngry, kSurprised };

enum class HairStyle { kLong, kBob, kPonytail, kTwinTails, kShort };

struct Look {
  Rgba hair, eyes, cloth, collar, ribbon;
  HairStyle style = HairStyle::kLong;
};

// The look of character k: the fifteen speaking characters, then the
// narrator (15) and the shop clerk (16).
Look CharacterLook(int k);
inline constexpr int kClerkLook = 16;

// A character whose head's centre is at (cx, headY), `scale` times the size
// of a 400-pixel-wide figure, drawn down to bottomY (legs and shoes when the
// picture reaches that far).
void DrawCharacter(Picture* p, double cx, double headY, double scale, const Look& look,
                   Expression e, double bottomY);
// Only the face, the ears and the front hair: laid over a figure drawn with
// the same centre and scale it changes the expression and nothing else.
void DrawFace(Picture* p, double cx, double headY, double scale, const Look& look, Expression e);

// A bust in a rounded frame filling the box, on a ground colour.
void DrawPortrait(Picture* p, int x, int y, int w, int h, const Look& look, Expression e,
                  Rgba ground, bool lit);
