// Backgrounds and title art: skies, hills, trees, buildings, rooms, the sea.
#pragma once

#include "tools/samplegame/picture.h"

enum class Season { kSpring, kSummer, kAutumn, kWinter };

Picture RoomScene(int w, int h);
Picture SlopeScene(int w, int h);
Picture SchoolScene(int w, int h, bool night);
Picture ShoreScene(int w, int h);
Picture HallScene(int w, int h);
// The sample game's six backgrounds, bg01_room to bg06_hall, at 800 x 600
// (index 0 to 5; the night school is 3).
Picture SampleBackground(int index);
Picture PanoramaScene(int w, int h);
// The old school building at night, for the test of courage.
Picture HauntedScene(int w, int h);
// Title art of a season: the slope under the season's sky.
Picture SeasonScene(int w, int h, Season season);
// A quiet ground for the menus' screens: a soft gradient with drifting
// petals, tinted.
Picture MenuGround(int w, int h, Rgba top, Rgba bottom);

// Pieces for other pictures.
void DrawCherryTree(Picture* p, double x, double groundY, double size, Rgba blossom);
void DrawRoundTree(Picture* p, double x, double groundY, double size, Rgba leaves);
void DrawPetals(Picture* p, int count, unsigned seed, Rgba colour, int x0, int y0, int x1, int y1);
