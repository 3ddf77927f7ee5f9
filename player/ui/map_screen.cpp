/*
 * Runs the end-of-day map choice as sub-states of one mode, driven by Step from engine.subState.
 * Build asks for the map music, clears the script's scene, and reads the cells into the chosen
 * map, its layout and occupants_, which links each place slot to the character standing there. It
 * then loads the pictures into image slots and lays out the background, the markers and the chips.
 * While the player chooses, Animate advances every shown chip's frame and Choose moves the
 * selection, with Select redrawing the banner, portrait and area. Confirm starts Fade, which
 * darkens a black layer over kFadeMs and then frees every layer and slot. The leave sub-state
 * writes chosen_ back into the cells and hands control to the script.
 */
#include "player/ui/map_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "player/audio/sound_requests.h"
#include "player/core/engine.h"
#include "player/imaging/image_slots.h"
#include "player/imaging/screen_units.h"
#include "player/persist/configuration.h"
#include "player/resources/data_folder_check.h"
#include "player/scene/layer.h"
#include "player/scene/scene.h"
#include "player/script/interpreter.h"
#include "player/script/scene_commands.h"
#include "player/script/script_state.h"
#include "player/script/script_variables.h"
#include "player/ui/game_actions.h"

namespace {

// Image slots (the background the script's own slot 28); the layers of the
// pictures drawn whole carry the same number.
constexpr int32_t kSlotBanners = 11;
// The markers picture also holds the portraits, so both come from kSlotMarkers. Character k's chip
// is both image slot 14 + k and layer 14 + k.
constexpr int32_t kSlotAreas = 12;
constexpr int32_t kSlotMarkers = 13;  // the markers and the portraits
constexpr int32_t kSlotFirstChip = 14;  // + character
constexpr const char* kMarkerPicture = "AdvData\\GRP\\MAP\\movestop.TQZ";

// Layers of their own.
constexpr int32_t kLayerFade = 0;
// Layer numbers used only by Select and Fade; marker layers run from 30 by place slot.
constexpr int32_t kLayerBanner = 24;
constexpr int32_t kLayerPortrait = 25;
constexpr int32_t kLayerArea = 26;
constexpr int32_t kLayerFirstMarker = 30;  // + place slot

// Draw priorities passed to CreateImageLayer; the banner and the portrait share 28.
constexpr int32_t kPriorityBackground = 48;
constexpr int32_t kPriorityArea = 37;
constexpr int32_t kPriorityMarker = 36;
constexpr int32_t kPriorityChip = 32;
constexpr int32_t kPriorityBanner = 28;

// Fade's alpha reaches its full 256 when this many milliseconds have passed.
constexpr uint32_t kFadeMs = 1000;

// Chip frames: 168 x 152, five a row; the highlighted rows lie 762 lower.
constexpr int32_t kChipW = 168, kChipH = 152, kChipsPerRow = 5, kChipHighlightY = 762;
// The marker is the 24 x 24 square at x 817 of the markers picture; Choose uses the same size for
// its pen boxes.
constexpr int32_t kMarkerSrcX = 817, kMarkerSize = 24;
// The banner and the portrait are cut from their pictures at these sizes and drawn at these fixed
// screen positions.
constexpr int32_t kBannerW = 424, kBannerH = 56, kBannerX = 136, kBannerY = 524;
constexpr int32_t kPortraitW = 136, kPortraitH = 160, kPortraitX = 0, kPortraitY = 440;

// Reads one cell of the map bank (5, index).
int16_t Cell(const ScriptVariables& v, uint16_t index) { return v.Get(CellOf(kMapBank, index)); }

}  // namespace

// Any non-zero in either cell picks the island. For example, (5, 41) = 0 with (5, 40) = 3 still
// gives the island.
int32_t ChooseMap(const ScriptVariables& v) {
  return Cell(v, kMapIslandCell) != 0 || Cell(v, kMapChosenCell) != 0 ? kMapIsland : kMapSchool;
}

// Characters are scanned in ascending order, so a later one overwrites an earlier one at the same
// slot. For example, characters 2 and 5 both at slot 1 give at[1] = 5. A negative slot from
// MapPlaceSlot leaves the character off the map.
std::array<int32_t, kMapPlaceCount> PlaceOccupants(const ScriptVariables& v, const MapLayout& map) {
  std::array<int32_t, kMapPlaceCount> at;
  at.fill(-1);
  for (int32_t k = 0; k < kMapCharacterCount; ++k) {
    if (Cell(v, static_cast<uint16_t>(kMapPresentCell + k)) == 0) continue;
    const int slot = MapPlaceSlot(map, Cell(v, static_cast<uint16_t>(kMapPlaceCell + k)));
    if (slot >= 0) at[static_cast<size_t>(slot)] = k;
  }
  return at;
}

// On failure it shows a message box naming the picture and the graphics pack, and returns false so
// that Build stops.
bool MapScreen::Load(Engine& engine, int32_t slot, const std::string& name) {
  if (LoadImageSlot(scene_.images, slot, name.c_str(), pack_, engine.paths.imagePack,
                    engine.errorFlags, nullptr, nullptr)) {
    return true;
  }
  const std::string text = "The map picture " + QuotedName(name.c_str()) +
                           " cannot be read from the graphics pack " + engine.paths.imagePack +
                           kPictureFaultEnd;
  engine.platform().MessageBox(text.c_str(), "Error");
  return false;
}

void MapScreen::Step(Engine& engine) {
  switch (engine.subState) {
    case kMapChoose:
      Animate(engine);
      Choose(engine);
      break;
    case kMapFade:
      Animate(engine);
      Fade(engine);
      break;
    case kMapLeave:
      // The chosen place's number, not its slot, is stored before mode and sub-state go back to
      // the script.
      engine.script->variables.Set(CellOf(kMapBank, kMapChosenCell), chosen_);
      engine.mode = kModeScript;
      engine.subState = 0;
      break;
    default:
      // The map is built on its first frame, and again after a sub-state it
      // does not have.
      if (Build(engine)) engine.subState = kMapChoose;
      break;
  }
}

// Builds the screen in a fixed order: music, overlay release, scene clear, then loading, then
// layers. A failed load returns false before any layer exists, and Step then leaves the sub-state
// at build, so the build runs again on the next frame.
bool MapScreen::Build(Engine& engine) {
  actions_.RequestMusic(engine, kMapMusicTrack);
  actions_.ReleaseOverlay(engine);
  actions_.ClearScene(engine);
  chips_ = engine.settings.mapAnimeUse != 0;
  const ScriptVariables& vars = engine.script->variables;
  const GameData& data = engine.script->gameData;
  map_ = ChooseMap(vars);
  layout_ = data.maps[static_cast<size_t>(map_)];
  characters_ = data.mapCharacters;
  occupants_ = PlaceOccupants(vars, layout_);
  if (!Load(engine, kSlotBackground, layout_.background) ||
      !Load(engine, kSlotBanners, layout_.banners) || !Load(engine, kSlotAreas, layout_.areas) ||
      !Load(engine, kSlotMarkers, kMarkerPicture)) {
    return false;
  }
  // Chip pictures load only for characters standing at a place, and only when the map animation
  // setting is on.
  for (int32_t k : occupants_) {
    if (k >= 0 && chips_ &&
        !Load(engine, kSlotFirstChip + k, characters_[static_cast<size_t>(k)].chip)) {
      return false;
    }
  }
  // The background is drawn whole on the layer with the same number as its slot.
  CreateImageLayer(scene_, kSlotBackground, kSlotBackground, 0, 0, -1, -1, 0, 0, 0, 0,
                   kPriorityBackground);
  // Each place gets a marker layer numbered 30 + slot. A chip layer appears only for an occupied
  // slot, numbered by its character.
  for (int32_t s = 0; s < kMapPlaceCount; ++s) {
    const MapPlace& place = layout_.places[static_cast<size_t>(s)];
    CreateImageLayer(scene_, kLayerFirstMarker + s, kSlotMarkers, kMarkerSrcX, 0, kMarkerSize,
                     kMarkerSize, place.markerX, place.markerY, 0, 0, kPriorityMarker);
    const int32_t k = occupants_[static_cast<size_t>(s)];
    if (k >= 0 && chips_) {
      CreateImageLayer(scene_, kSlotFirstChip + k, kSlotFirstChip + k, 0, 0, kChipW, kChipH,
                       place.chipX, place.chipY, 0, 0, kPriorityChip);
    }
  }
  // Every chip restarts at frame 0 with its timer set to now, and no place is selected.
  for (ChipFrame& f : frames_) f = {0, engine.frameTime};
  selection_.Reset(kMapNone);
  return true;
}

// Cuts frame f from a sheet of five frames per row. For example, frame 7 lies at x = 2 × 168 = 336
// and y = 1 × 152 = 152; when the place is selected, y becomes 914.
void MapScreen::ShowChipFrame(int32_t slot) {
  const int32_t k = occupants_[static_cast<size_t>(slot)];
  if (k < 0 || !chips_) return;
  Layer* layer = scene_.GetLayer(kSlotFirstChip + k);
  if (layer == nullptr) return;
  const int32_t frame = frames_[static_cast<size_t>(k)].frame;
  const int32_t lit = slot == selection_.selected ? kChipHighlightY : 0;
  SetLayerSource(*layer, kSlotFirstChip + k, (frame % kChipsPerRow) * kChipW,
                 (frame / kChipsPerRow) * kChipH + lit, kChipW, kChipH);
}

// A chip moves to its next frame once its current frame's duration has passed. The unsigned
// subtraction stays correct when frameTime wraps.
void MapScreen::Animate(Engine& engine) {
  if (!chips_) return;
  for (int32_t s = 0; s < kMapPlaceCount; ++s) {
    const int32_t k = occupants_[static_cast<size_t>(s)];
    if (k < 0) continue;
    const MapCharacter& c = characters_[static_cast<size_t>(k)];
    ChipFrame& f = frames_[static_cast<size_t>(k)];
    // The frame count is clamped to 1..kMapMaxFrames, so the modulo below never divides by zero. A
    // negative duration counts as 0, which advances the frame on every call.
    const int32_t count = std::clamp(c.frameCount, 1, kMapMaxFrames);
    const int32_t duration = c.durations[static_cast<size_t>(f.frame)];
    if (engine.frameTime - f.shownAt < static_cast<uint32_t>(std::max(0, duration))) continue;
    f.frame = (f.frame + 1) % count;
    f.shownAt = engine.frameTime;
    ShowChipFrame(s);
  }
}

void MapScreen::Choose(Engine& engine) {
  SelectionRules rules;
  rules.none = kMapNone;
  rules.up = [](int32_t s) { return StepBack(s, kMapNone, 0, kMapPlaceCount - 1); };
  rules.down = [](int32_t s) { return StepForward(s, kMapNone, kMapPlaceCount, 0); };
  std::vector<ScreenBox> markers;
  for (const MapPlace& place : layout_.places) {
    markers.push_back({place.markerX, place.markerY, kMarkerSize, kMarkerSize});
  }
  rules.pen = [&markers](const Engine& e) { return PenHit(e, markers, kMapNone); };
  const ScreenAction action = selection_.Step(engine, rules);
  // Select must run before the confirm is handled, so that the highlight follows the selection on
  // this same frame.
  if (selection_.Changed()) Select(selection_.previous, selection_.selected);
  if (action == ScreenAction::kCancel) {
    actions_.OpenQuickOptions(engine);
    return;
  }
  if (action != ScreenAction::kConfirm) return;
  chosen_ = layout_.places[static_cast<size_t>(selection_.selected)].number;
  // The fade layer starts fully transparent; Fade raises its alpha from the next frame on.
  if (Layer* black = CreateColorLayer(scene_, kLayerFade, 0, 0, kVirtualWidth, kVirtualHeight,
                                      0x000000, 0)) {
    SetLayerAlpha(*black, 0);
  }
  fadeStart_ = engine.frameTime;
  engine.subState = kMapFade;
}

// The banner, portrait and area are freed before being rebuilt, so at most one of each is ever
// shown. The previous chip is redrawn first, so it loses its highlight row.
void MapScreen::Select(int32_t previous, int32_t slot) {
  FreeLayer(scene_, kLayerBanner, true);
  FreeLayer(scene_, kLayerPortrait, true);
  FreeLayer(scene_, kLayerArea, true);
  if (previous != kMapNone) ShowChipFrame(previous);
  if (slot == kMapNone) return;
  const MapPlace& place = layout_.places[static_cast<size_t>(slot)];
  // Banner rows are 56 high, one per place number, starting one pixel down. For example, place 3
  // reads from y = 169.
  CreateImageLayer(scene_, kLayerBanner, kSlotBanners, 0, kBannerH * place.number + 1, kBannerW,
                   kBannerH, kBannerX, kBannerY, 0, 0, kPriorityBanner);
  ShowChipFrame(slot);
  const int32_t k = occupants_[static_cast<size_t>(slot)];
  if (k >= 0) {
    // Columns 0-5 lie in the upper rows, 6-9 in the lower; a map's own row
    // of each.
    const int32_t column = characters_[static_cast<size_t>(k)].portrait;
    const int32_t row = map_ == kMapIsland ? 1 : 0;
    // For example, column 7 on the island map gives x = 136 × 1 = 136 and y = 160 × 1 + 320 = 480.
    const int32_t x = column < 6 ? kPortraitW * column : kPortraitW * (column - 6);
    const int32_t y = kPortraitH * row + (column < 6 ? 0 : 2 * kPortraitH);
    CreateImageLayer(scene_, kLayerPortrait, kSlotMarkers, x, y, kPortraitW, kPortraitH,
                     kPortraitX, kPortraitY, 0, 0, kPriorityBanner);
  }
  CreateImageLayer(scene_, kLayerArea, kSlotAreas, 0, place.areaSrcY, place.areaW, place.areaH,
                   place.areaX, place.areaY, 0, 0, kPriorityArea);
}

// Alpha grows as t × 256 / 1000; for example, 500 ms gives 128. Once a full second has passed,
// everything is released, the music stops, and the leave sub-state writes the cell on the next
// frame.
void MapScreen::Fade(Engine& engine) {
  const uint32_t t = engine.frameTime - fadeStart_;
  if (t < kFadeMs) {
    if (Layer* black = scene_.GetLayer(kLayerFade)) {
      SetLayerAlpha(*black, std::min<int32_t>(256, static_cast<int32_t>(t * 256 / kFadeMs)));
    }
    return;
  }
  Release();
  actions_.StopMusic(engine);
  engine.subState = kMapLeave;
}

// Frees every chip layer and slot, whether or not its character was shown, and then the four fixed
// slots.
void MapScreen::Release() {
  for (int32_t layer : {kLayerFade, kSlotBackground, kLayerBanner, kLayerPortrait, kLayerArea}) {
    FreeLayer(scene_, layer, true);
  }
  for (int32_t s = 0; s < kMapPlaceCount; ++s) FreeLayer(scene_, kLayerFirstMarker + s, true);
  for (int32_t k = 0; k < kMapCharacterCount; ++k) {
    FreeLayer(scene_, kSlotFirstChip + k, true);
    FreeImageSlot(scene_.images, kSlotFirstChip + k);
  }
  for (int32_t slot : {kSlotBackground, kSlotBanners, kSlotAreas, kSlotMarkers}) {
    FreeImageSlot(scene_.images, slot);
  }
}
