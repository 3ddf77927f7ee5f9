// The map screen (mode 10) at the end of a day: the school or the island map
// with the characters who are out today as small animated chips, a marker per
// place, and for the highlighted place its name banner, the portrait of the
// character standing there and its highlight area. The chosen place fades to
// black, the music stops, the place number goes into cell (5, 40) and the
// script goes on after the day's end.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "common/game_data.h"
#include "common/pack_reader.h"
#include "player/ui/screen_selection.h"

class Engine;
class GameActions;
struct Scene;
struct ScriptVariables;

// The music the map plays while it is shown.
constexpr int32_t kMapMusicTrack = 20;
constexpr int32_t kMapNone = 100;

// Sub-states of mode 10.
enum MapState : int32_t {
  kMapBuild = 0,
  kMapChoose = 2,
  kMapFade = 3,
  kMapLeave = 4,
};

// The cells the screen reads and writes: character k is out today when
// (5, k) is not 0 and then stands at place (5, 20 + k); the island map shows
// when (5, 41) or (5, 40) is not 0; the chosen place goes into (5, 40).
constexpr uint16_t kMapBank = 5;
constexpr uint16_t kMapPresentCell = 0;
constexpr uint16_t kMapPlaceCell = 20;
constexpr uint16_t kMapChosenCell = 40;
constexpr uint16_t kMapIslandCell = 41;

// Which map the cells ask for.
int32_t ChooseMap(const ScriptVariables& variables);

// Which character stands at each of the map's six places (-1: nobody). A
// later character at the same place replaces an earlier one; a character at
// a place number the map does not have stands nowhere.
std::array<int32_t, kMapPlaceCount> PlaceOccupants(const ScriptVariables& variables,
                                                   const MapLayout& map);

class MapScreen {
 public:
  MapScreen(Scene& scene, GameActions& actions)
      : scene_(scene), actions_(actions) {}

  // One frame of mode 10.
  void Step(Engine& engine);
  int32_t selected() const { return selection_.selected; }
  int32_t map() const { return map_; }
  bool chipsShown() const { return chips_; }
  const std::array<int32_t, kMapPlaceCount>& occupants() const { return occupants_; }
  // The frame character k's chip shows now.
  int32_t chipFrame(int32_t k) const { return frames_[static_cast<size_t>(k)].frame; }

 private:
  bool Build(Engine& engine);
  void Animate(Engine& engine);
  void Choose(Engine& engine);
  void Select(int32_t previous, int32_t slot);
  void ShowChipFrame(int32_t slot);
  void Fade(Engine& engine);
  void Release();
  bool Load(Engine& engine, int32_t slot, const std::string& name);

  struct ChipFrame {
    int32_t frame = 0;
    uint32_t shownAt = 0;
  };

  Scene& scene_;
  GameActions& actions_;
  PackReader pack_;
  MapLayout layout_;
  std::array<MapCharacter, kMapCharacterCount> characters_;
  int32_t map_ = kMapSchool;
  bool chips_ = true;
  std::array<int32_t, kMapPlaceCount> occupants_{};
  std::array<ChipFrame, kMapCharacterCount> frames_{};
  ScreenSelection selection_;
  int32_t chosen_ = 0;
  uint32_t fadeStart_ = 0;
};
