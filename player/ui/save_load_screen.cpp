#include "player/ui/save_load_screen.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/format_text.h"
#include "common/game_data.h"
#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/imaging/image_slots.h"
#include "player/persist/save_file.h"
#include "player/persist/save_game.h"
#include "player/resources/data_folder_check.h"
#include "player/scene/layer.h"
#include "player/scene/scene.h"
#include "player/script/interpreter.h"
#include "player/script/script_state.h"
#include "player/ui/menu_commands.h"
#include "player/ui/save_screen_yes_no.h"
#include "player/ui/title_screen.h"
#include "player/ui/game_actions.h"

namespace {

constexpr int32_t kSlotBackground = 220;
constexpr int32_t kSlotRows = 221;
constexpr int32_t kSlotButtons = 222;
constexpr int32_t kSlotIcons = 223;
constexpr int32_t kSlotCanvas = 224;
constexpr int32_t kSlotFirstThumbnail = 225;  // 225..229, one per row
// kFirstSlot..kLastSlot span every image slot of the screen; Close frees them together.
constexpr int32_t kFirstSlot = 220;
constexpr int32_t kLastSlot = 229;

// Layer slots. At equal priority the lower slot is in front: the texts and
// icons before the row frames, the icons of the panel before the panel.
constexpr int32_t kLayerBackground = 220;
// The canvas layer shows only the top 800 by 600 of the canvas, at priority 4 over the
// background's 5.
constexpr int32_t kLayerCanvas = 221;
constexpr int32_t kLayerFirstIcon = 222;  // 222..226
// The thumbnail and date layers are shared by all rows and show only the lit row's pictures.
constexpr int32_t kLayerThumbnail = 227;
constexpr int32_t kLayerDate = 228;
constexpr int32_t kLayerFirstRow = 229;    // 229..233
constexpr int32_t kLayerFirstDigit = 234;  // 234..238: tens, units, slash, "1", "0"
constexpr int32_t kLayerPrevious = 239;
constexpr int32_t kLayerNext = 240;
constexpr int32_t kLayerBack = 241;
constexpr int32_t kLayerFirstPanelIcon = 242;  // 242..257
constexpr int32_t kLayerPanel = 258;
// kLastLayer is the icon panel, so Close frees the panel's layers as well; ClearPage stops at
// kLayerBack and leaves them.
constexpr int32_t kLastLayer = 258;

constexpr int32_t kPriority = 4;
constexpr int32_t kPanelPriority = 3;
// A row frame is 288 by 72, cut from the rows picture and drawn at x 444.
constexpr int32_t kRowWidth = 288;
constexpr int32_t kRowHeight = 72;
constexpr int32_t kRowX = 444;
// The icon panel, 312 pixels square at (48, 160); the same box is the area given to
// PanelGridRules.
constexpr ScreenBox kPanelBox = {48, 160, 312, 312};
// The icon selection that means nothing is lit.
constexpr int32_t kIconNone = 100;
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr int32_t kWeightIndex = 2;

// Rows stand 85 pixels apart, e.g. row 2 at y 267.
int32_t RowY(int32_t row) { return 97 + 85 * row; }

// Icons lie in rows of four, 65 pixels apart across and 64 down, each 56 square; e.g. icon 5 is at
// (145, 256).
ScreenBox PanelIconBox(int32_t k) {
  return {80 + 65 * (k % 4), 192 + 64 * (k / 4), 56, 56};
}

// Icon k is cut 56 wide at x 56k from row 313 of the icon picture, and its lit version from row
// 369.
ScreenItemLayer PanelIcon(int32_t k) {
  const ScreenBox b = PanelIconBox(k);
  return {kLayerFirstPanelIcon + k, kSlotIcons, 56 * k, 313, 56, 56, 56 * k, 369, b.x, b.y,
          kPanelPriority};
}

// Rows of the page that can be selected on the save screen.
int32_t FirstSaveRow(int32_t page) { return page == 0 ? 2 : 0; }

// On each screen page 0 has its own background, and every later page shares the second one.
const char* BackgroundName(int32_t kind, int32_t page) {
  if (kind == kSaveScreen) {
    return page == 0 ? "AdvData\\grp\\system\\save_BG00" : "AdvData\\grp\\system\\save_BG01";
  }
  return page == 0 ? "AdvData\\grp\\system\\load_BG00" : "AdvData\\grp\\system\\load_BG01";
}

}  // namespace

// A quick save found by NewestQuickSave is given as kQuickSaveSlot plus its number; a negative
// result leaves quick at its starting value.
NewestSaves FindNewestSaves(const std::string& saveFolder) {
  NewestSaves n;
  const int32_t quick = NewestQuickSave(saveFolder);
  if (quick >= 0) n.quick = kQuickSaveSlot + quick;
  // The newest of the menu's saves by the packed save time; the lower slot
  // wins a tie, as in the menu's marks.
  uint32_t newestTime = 0;
  for (int32_t slot = 0; slot < kMenuSaveSlots; ++slot) {
    SaveSummary summary;
    // Slots whose summary cannot be read are skipped; when none can be read, ordinary keeps its
    // starting value.
    if (!ReadSaveSummary(saveFolder + SaveFileName(slot), &summary)) continue;
    // The first readable slot is always taken; after it, only a strictly later time replaces it.
    if (n.ordinary < 0 || summary.packedTime > newestTime) {
      n.ordinary = slot;
      newestTime = summary.packedTime;
    }
  }
  return n;
}

// Out-of-range pages or rows give -1. On page 0 the first two rows are the newest quick and
// ordinary saves on the load screen and nothing on the save screen. Other rows count on from
// there, so page 0 row 2 is save 0 and page 1 row 0 is save kSaveLoadRowCount − 2.
int32_t SaveIndexOfRow(int32_t kind, int32_t page, int32_t row, const NewestSaves& newest) {
  if (page < 0 || page >= kSaveLoadPageCount || row < 0 || row >= kSaveLoadRowCount) return -1;
  if (page == 0 && row < 2) {
    if (kind == kSaveScreen) return -1;
    // May be negative when there is no such save; BuildPage then leaves the row empty.
    return row == 0 ? newest.quick : newest.ordinary;
  }
  return page * kSaveLoadRowCount + row - 2;
}

// From nothing, or from the first selectable row of the page, up goes to Back; otherwise it goes
// to the item numbered one lower.
int32_t SaveScreenUp(int32_t page, int32_t selected) {
  if (selected == kSaveLoadNone || selected == FirstSaveRow(page)) return kSaveLoadBack;
  return selected - 1;
}

int32_t SaveScreenDown(int32_t page, int32_t selected) {
  // Down from nothing starts at 0, and Back wraps to 0 through the modulo; either result is raised
  // to the page's first save row, so on page 0 both land on row 2.
  const int32_t next = selected == kSaveLoadNone ? 0 : (selected + 1) % (kSaveLoadBack + 1);
  return next < FirstSaveRow(page) ? FirstSaveRow(page) : next;
}

namespace {

// Bit row of used_ is set when that row's save summary was read.
bool RowUsed(uint32_t used, int32_t row) { return (used >> row & 1u) != 0; }

// Searches from the last row upward, so it finds the used row lowest on the screen, or -1 on an
// empty page.
int32_t LowestUsedRow(uint32_t used) {
  for (int32_t row = kSaveLoadRowCount - 1; row >= 0; --row) {
    if (RowUsed(used, row)) return row;
  }
  return -1;
}

int32_t FirstUsedRow(uint32_t used) {
  for (int32_t row = 0; row < kSaveLoadRowCount; ++row) {
    if (RowUsed(used, row)) return row;
  }
  return -1;
}

}  // namespace

// On the load screen up skips empty rows. It goes from Previous to the lowest used row, from Next
// or Back to the item before it, and from a row to the nearest used row above. Nothing, the top
// used row, or an empty page from Previous all lead to Back.
int32_t LoadScreenUp(uint32_t used, int32_t selected) {
  if (selected == kSaveLoadPrevious) {
    const int32_t lowest = LowestUsedRow(used);
    return lowest >= 0 ? lowest : kSaveLoadBack;
  }
  if (selected == kSaveLoadNext || selected == kSaveLoadBack) return selected - 1;
  if (selected != kSaveLoadNone) {
    for (int32_t row = selected - 1; row >= 0; --row) {
      if (RowUsed(used, row)) return row;
    }
  }
  return kSaveLoadBack;
}

// Down goes from Previous to Next and from Next to Back. From Back or nothing it goes to the first
// used row, and from a row to the next used row below it; past the last used row, or on an empty
// page, it goes to Previous.
int32_t LoadScreenDown(uint32_t used, int32_t selected) {
  if (selected == kSaveLoadPrevious || selected == kSaveLoadNext) return selected + 1;
  if (selected == kSaveLoadBack || selected == kSaveLoadNone) {
    const int32_t first = FirstUsedRow(used);
    return first >= 0 ? first : kSaveLoadPrevious;
  }
  for (int32_t row = selected + 1; row < kSaveLoadRowCount; ++row) {
    if (RowUsed(used, row)) return row;
  }
  return kSaveLoadPrevious;
}

// Reads a picture from the graphics pack into an image slot; a failure is shown in a message box
// and returns false.
bool SaveLoadScreen::LoadPicture(Engine& engine, int32_t slot, const char* name) {
  if (LoadImageSlot(scene_.images, slot, name, pack_, engine.paths.imagePack, engine.errorFlags,
                    nullptr, nullptr)) {
    return true;
  }
  const std::string text = "The picture " + QuotedName(name) +
                           " cannot be read from the graphics pack " + engine.paths.imagePack +
                           kPictureFaultEnd;
  engine.platform().MessageBox(text.c_str(), "Error");
  return false;
}

void SaveLoadScreen::Open(Engine& engine, int32_t kind) {
  // Any kind other than kLoadScreen is taken as the save screen.
  kind_ = kind == kLoadScreen ? kLoadScreen : kSaveScreen;
  return_.Enter(engine, kModeSaveLoad);
  open_ = true;
  // The back buffer still shows the game: a save made from here carries it,
  // not the save screen, unless the quick-option panel has kept one already.
  madeThumbnail_ = false;
  // madeThumbnail_ records that this screen owns the thumbnail, so Close drops only one it made
  // and leaves the panel's for the panel.
  if (kind_ == kSaveScreen && engine.saves && !engine.saves->HasPreparedThumbnail()) {
    engine.saves->PrepareThumbnail(engine);
    madeThumbnail_ = true;
  }
  // The save menus stay off while the screen is open; Close turns them back on.
  actions_.EnableSaveMenus(engine, false);
  if (!LoadPicture(engine, kSlotRows, "AdvData\\grp\\system\\saveandload_chip00") ||
      !LoadPicture(engine, kSlotButtons, "AdvData\\grp\\system\\common_load_chip00") ||
      !LoadPicture(engine, kSlotIcons, "AdvData\\grp\\system\\charactericom")) {
    return;
  }
  // Reset before the first page is built, so BuildPage finds nothing to keep lit.
  selection_.Reset(kSaveLoadNone);
  BuildPage(engine, 0);
}

void SaveLoadScreen::ClearPage() {
  // Frees only the page's layers, 220 to 241, and the background and thumbnail slots; the rows,
  // buttons and icon pictures stay loaded for the next page.
  for (int32_t layer = kLayerBackground; layer <= kLayerBack; ++layer) {
    FreeLayer(scene_, layer, true);
  }
  FreeImageSlot(scene_.images, kSlotBackground);
  for (int32_t row = 0; row < kSaveLoadRowCount; ++row) {
    FreeImageSlot(scene_.images, kSlotFirstThumbnail + row);
  }
}

// Picks the band of the rows picture that a row frame uses. Every ordinary row uses 2 and the
// first row of page 0 uses 0; its second row uses 1 on the save screen or 3 on the load screen.
int32_t SaveLoadScreen::RowStyle(int32_t row) const {
  if (page_ != 0 || row >= 2) return 2;
  if (row == 0) return 0;
  return kind_ == kLoadScreen ? 3 : 1;
}

// Previous, Next and Back can always be chosen. A load row can be chosen only when its save was
// read, and a save row from the page's first save row on, empty or not.
bool SaveLoadScreen::Selectable(int32_t item) const {
  if (item >= kSaveLoadPrevious && item <= kSaveLoadBack) return true;
  if (item < 0 || item >= kSaveLoadRowCount) return false;
  if (kind_ == kLoadScreen) return RowUsed(used_, item);
  return item >= FirstSaveRow(page_);
}

ScreenItemLayer SaveLoadScreen::ItemLayer(int32_t item) const {
  if (item < kSaveLoadRowCount) {
    // The frame is cut at y = band × 72 + 1 (e.g. band 3 gives 217), and its lit version lies 288
    // pixels to the right on the same line.
    const int32_t y = RowStyle(item) * kRowHeight + 1;
    return {kLayerFirstRow + item, kSlotRows, 0, y, kRowWidth, kRowHeight, kRowWidth, y, kRowX,
            RowY(item), kPriority};
  }
  switch (item) {
    case kSaveLoadPrevious:
      return {kLayerPrevious, kSlotButtons, 112, 0, 72, 40, 112, 40, 172, 437, kPriority};
    case kSaveLoadNext:
      return {kLayerNext, kSlotButtons, 184, 0, 72, 40, 184, 40, 280, 437, kPriority};
    default:
      // Built from (0, 0); leaving the highlight shows (0, 1).
      return {kLayerBack, kSlotButtons, 0, 1, 112, 32, 0, 33, 234, 532, kPriority};
  }
}

void SaveLoadScreen::BuildPage(Engine& engine, int32_t page) {
  ClearPage();
  // The page is held in range, and used_ is cleared before any row is read, so rows that fail to
  // read stay empty and cannot be selected.
  page_ = std::clamp(page, 0, kSaveLoadPageCount - 1);
  used_ = 0;
  // Without its background the page stays empty, with used_ at 0.
  if (!LoadPicture(engine, kSlotBackground, BackgroundName(kind_, page_))) return;
  CreateImageLayer(scene_, kLayerBackground, kSlotBackground, 0, 0, 800, 600, 0, 0, 0, 0, 5);
  CreateImageSlot(scene_.images, kSlotCanvas, 800, 720, true, engine.errorFlags);
  Image* canvas = scene_.images.Get(kSlotCanvas);
  CreateImageLayer(scene_, kLayerCanvas, kSlotCanvas, 0, 0, 800, 600, 0, 0, 0, 0, kPriority);

  // The page number from the digits of the button picture: "n/10".
  const int32_t number = page_ + 1;
  // The tens digit is drawn only when the page number is 10. Digits are 16 wide in one row of the
  // button picture, and digit d is cut from x 16 × d + 1, so page number 3 takes x 49.
  if (number == 10) {
    CreateImageLayer(scene_, kLayerFirstDigit, kSlotButtons, 16 * 1 + 1, 120, 16, 24, 220, 422, 0,
                     0, kPriority);
  }
  CreateImageLayer(scene_, kLayerFirstDigit + 1, kSlotButtons, 16 * (number % 10) + 1, 120, 16, 24,
                   236, 422, 0, 0, kPriority);
  CreateImageLayer(scene_, kLayerFirstDigit + 2, kSlotButtons, 160, 120, 16, 24, 252, 422, 0, 0,
                   kPriority);
  CreateImageLayer(scene_, kLayerFirstDigit + 3, kSlotButtons, 16, 120, 16, 24, 268, 422, 0, 0,
                   kPriority);
  CreateImageLayer(scene_, kLayerFirstDigit + 4, kSlotButtons, 0, 120, 16, 24, 284, 422, 0, 0,
                   kPriority);

  // Back is first drawn from (0, 0).
  CreateImageLayer(scene_, kLayerBack, kSlotButtons, 0, 0, 112, 32, 234, 532, 0, 0, kPriority);
  ShowItemLayer(scene_, ItemLayer(kSaveLoadPrevious), false);
  ShowItemLayer(scene_, ItemLayer(kSaveLoadNext), false);

  // newest_ is refreshed only when page 0 of the load screen is built, the one case where
  // SaveIndexOfRow reads it.
  if (kind_ == kLoadScreen && page_ == 0) newest_ = FindNewestSaves(engine.paths.saveFolder);
  for (int32_t row = 0; row < kSaveLoadRowCount; ++row) {
    // Every row shows its frame, empty or not.
    ShowItemLayer(scene_, ItemLayer(row), false);
    const int32_t index = SaveIndexOfRow(kind_, page_, row, newest_);
    if (index < 0) continue;
    SaveSummary summary;
    if (!ReadSaveSummary(engine.paths.saveFolder + SaveFileName(index), &summary)) continue;
    // Only a readable save marks its row as used.
    used_ |= 1u << row;
    if (summary.thumbnail.HasPixels()) {
      // The thumbnail is shown at 160 by 120, the size of the thumbnail layer, and the slot takes
      // ownership of it, replacing whatever was there.
      summary.thumbnail.virtualWidth = 160;
      summary.thumbnail.virtualHeight = 120;
      scene_.images.slot[static_cast<size_t>(kSlotFirstThumbnail + row)] =
          std::make_unique<Image>(std::move(summary.thumbnail));
    }
    // An icon number the picture does not have shows the first.
    const int32_t icon = summary.mascotIcon < kIconCount ? static_cast<int32_t>(summary.mascotIcon) : 0;
    // Each used row shows its icon, 56 square, at x 456 beside the row's frame.
    CreateImageLayer(scene_, kLayerFirstIcon + row, kSlotIcons, 56 * icon, 313, 56, 56, 456,
                     104 + 85 * row, 0, 0, kPriority);
    // Without a canvas the row keeps its frame and icon but shows no text.
    if (canvas == nullptr || !canvas->HasPixels()) continue;
    // Forces a terminator into the last byte, so a name that fills the whole field still ends
    // there.
    summary.script[sizeof summary.script - 1] = '\0';
    const SceneEntry* scene =
        engine.script != nullptr ? FindScene(engine.script->gameData, summary.script) : nullptr;
    // A script the scene table does not know shows its own name.
    const std::string title = scene != nullptr ? scene->title : std::string(summary.script);
    DrawTextIntoImageFixedFace(*engine.messageFont, bitmap_, *canvas, title.c_str(), 16, 0,
                               kTextColour, 518, 105 + 85 * row, 1, true, kWeightIndex);
    // The packed time holds the year past 2000 in bits 25 and up, the month in bits 21 to 24, the
    // day in 16 to 20, the hour in 11 to 15 and the minute in 5 to 10.
    const uint32_t t = summary.packedTime;
    // 年 944E, 月 8C8E, 日 93FA, 時 8E9E, 分 95AA.
    const std::string time = FormatString(
        "%z4\x94\x4e%d2\x8c\x8e%d2\x93\xfa %d2\x8e\x9e%d2\x95\xaa", 2000 + (t >> 25 & 127),
        t >> 21 & 15, t >> 16 & 31, t >> 11 & 31, t >> 5 & 63);
    DrawTextIntoImageFixedFace(*engine.messageFont, bitmap_, *canvas, time.c_str(), 18, 0,
                               kTextColour, 518, 146 + 85 * row, 1, true, kWeightIndex);
    if (engine.script != nullptr) {
      // The in-game date goes below the visible part of the canvas, 18 lines per row (e.g. row 3
      // at y 654), where Highlight cuts it out.
      DrawTextIntoImageFixedFace(*engine.messageFont, bitmap_, *canvas,
                                 InGameDate(engine.script->gameData, summary.script).c_str(), 18,
                                 0, kTextColour, 0, 600 + 18 * row, 1, true, kWeightIndex);
    }
  }
  // A selection the new page still has stays (turning pages keeps the
  // button); another is dropped.
  if (selection_.selected != kSaveLoadNone && !Selectable(selection_.selected)) {
    selection_.Reset(kSaveLoadNone);
  }
  // previous is set to the kept selection, which is then lit afresh on the new page's layers.
  selection_.previous = selection_.selected;
  if (selection_.selected != kSaveLoadNone) Highlight(engine, selection_.selected, true);
}

// Turning a row off also removes the shared thumbnail and date layers. Turning a row on shows them
// only for a used row, and shows the thumbnail only when the save had one. Buttons are only relit.
void SaveLoadScreen::Highlight(Engine&, int32_t item, bool on) {
  if (item == kSaveLoadNone) return;
  HighlightItemLayer(scene_, ItemLayer(item), on);
  if (item >= kSaveLoadRowCount) return;
  if (!on) {
    FreeLayer(scene_, kLayerThumbnail, true);
    FreeLayer(scene_, kLayerDate, true);
    return;
  }
  if (!RowUsed(used_, item)) return;
  if (scene_.images.Get(kSlotFirstThumbnail + item) != nullptr) {
    CreateImageLayer(scene_, kLayerThumbnail, kSlotFirstThumbnail + item, 0, 0, 160, 120, 216, 256,
                     0, 0, kPriority);
  }
  // A 96 by 18 strip of the canvas at the row's date line, shown at (260, 376).
  CreateImageLayer(scene_, kLayerDate, kSlotCanvas, 0, 600 + 18 * item, 96, 18, 260, 376, 0, 0,
                   kPriority);
}

void SaveLoadScreen::Close(Engine& engine) {
  // Frees every layer from 220 to 258 and every slot from 220 to 229, the icon panel's included.
  for (int32_t layer = kLayerBackground; layer <= kLastLayer; ++layer) {
    FreeLayer(scene_, layer, true);
  }
  for (int32_t slot = kFirstSlot; slot <= kLastSlot; ++slot) FreeImageSlot(scene_.images, slot);
  if (madeThumbnail_ && engine.saves) engine.saves->DropThumbnail();
  madeThumbnail_ = false;
  open_ = false;
  // Leave restores the mode recorded in Open.
  return_.Leave(engine);
  // After the interrupted mode is back, so that the title keeps it off.
  actions_.EnableSaveMenus(engine, true);
}

void SaveLoadScreen::Step(Engine& engine) {
  SelectionRules rules;
  rules.none = kSaveLoadNone;
  if (kind_ == kSaveScreen) {
    // The lambdas read page_ and used_ when they are called, so they follow page turns.
    rules.up = [this](int32_t s) { return SaveScreenUp(page_, s); };
    rules.down = [this](int32_t s) { return SaveScreenDown(page_, s); };
  } else {
    rules.up = [this](int32_t s) { return LoadScreenUp(used_, s); };
    rules.down = [this](int32_t s) { return LoadScreenDown(used_, s); };
  }
  rules.pen = [this](const Engine& e) {
    // Only selectable items answer the pen, so an empty load row or a save row before the first
    // save row cannot be picked by touching it.
    for (int32_t item = 0; item <= kSaveLoadBack; ++item) {
      if (Selectable(item) && PenHit(e, BoxOf(ItemLayer(item)))) return item;
    }
    return kSaveLoadNone;
  };
  const ScreenAction action = selection_.Step(engine, rules);
  if (selection_.Changed()) {
    // Highlight ignores kSaveLoadNone, so a first selection or a drop to nothing needs no check.
    Highlight(engine, selection_.previous, false);
    Highlight(engine, selection_.selected, true);
  }
  if (action == ScreenAction::kCancel) {
    Close(engine);
    return;
  }
  if (action != ScreenAction::kConfirm) return;
  const int32_t item = selection_.selected;
  switch (item) {
    case kSaveLoadPrevious:
      // Pages wrap both ways; e.g. Previous on page 0 goes to the last page.
      BuildPage(engine, (page_ + kSaveLoadPageCount - 1) % kSaveLoadPageCount);
      break;
    case kSaveLoadNext:
      BuildPage(engine, (page_ + 1) % kSaveLoadPageCount);
      break;
    case kSaveLoadBack:
      Close(engine);
      break;
    default:
      chosenIndex_ = SaveIndexOfRow(kind_, page_, item, newest_);
      if (chosenIndex_ < 0) break;
      // On the save screen the icon is chosen first and the yes/no question comes after it; on the
      // load screen the question comes at once.
      if (kind_ == kSaveScreen) {
        OpenIcons(engine);
      } else {
        actions_.AskYesNo(engine, kQuestionLoad);
      }
      break;
  }
}

void SaveLoadScreen::OpenIcons(Engine& engine) {
  CreateImageLayer(scene_, kLayerPanel, kSlotIcons, 0, 0, 312, 312, kPanelBox.x, kPanelBox.y, 0, 0,
                   kPanelPriority);
  for (int32_t k = 0; k < kIconCount; ++k) ShowItemLayer(scene_, PanelIcon(k), false);
  icons_.Reset(kIconNone);
  // The mode is switched directly, not through return_, so the save screen's recorded return
  // stays; CloseIcons sets the mode back.
  engine.mode = kModeIconPanel;
}

void SaveLoadScreen::CloseIcons(Engine& engine) {
  for (int32_t layer = kLayerFirstPanelIcon; layer <= kLayerPanel; ++layer) {
    FreeLayer(scene_, layer, true);
  }
  engine.mode = kModeSaveLoad;
}

void SaveLoadScreen::IconStep(Engine& engine) {
  std::vector<ScreenBox> boxes;
  // The boxes are listed in icon order for PanelGridRules, with the panel box as its area and
  // kIconNone for nothing.
  for (int32_t k = 0; k < kIconCount; ++k) boxes.push_back(PanelIconBox(k));
  const SelectionRules rules = PanelGridRules(kIconNone, kPanelBox, std::move(boxes));
  const ScreenAction action = icons_.Step(engine, rules);
  if (icons_.Changed()) {
    // Only values below kIconCount have icon layers to light.
    if (icons_.previous < kIconCount) HighlightItemLayer(scene_, PanelIcon(icons_.previous), false);
    if (icons_.selected < kIconCount) HighlightItemLayer(scene_, PanelIcon(icons_.selected), true);
  }
  // Cancel, or confirming with the pen outside the panel, returns to the save screen with nothing
  // saved.
  if (action == ScreenAction::kCancel ||
      (action == ScreenAction::kConfirm && icons_.selected == kIconOutside)) {
    CloseIcons(engine);
    return;
  }
  if (action != ScreenAction::kConfirm) return;
  CloseIcons(engine);
  // The chosen icon is stored in the settings and marked through the engine hooks before the
  // question is asked.
  SetSettingAndMark(nullptr, engine.settings, kSettingSaveMascotIcon, icons_.selected);
  engine.hooks().MarkSetting(engine, kSettingSaveMascotIcon, icons_.selected);
  // The index is worked out again from the row still selected on the save screen.
  chosenIndex_ = SaveIndexOfRow(kind_, page_, selection_.selected, newest_);
  actions_.AskYesNo(engine, kQuestionSave);
}

void SaveLoadScreen::SaveChosen(Engine& engine) {
  // Does nothing once the screen has closed, or when no save is chosen.
  if (!open_ || chosenIndex_ < 0) return;
  // A failed save has reported itself; the page shows what is on disk.
  if (engine.saves->CanSave(engine)) {
    engine.saves->SaveGame(engine, chosenIndex_);
  } else {
    // Before the game's first page there is nothing to save: an empty save
    // would be refused by every load.
    engine.hooks().ShowStatus(engine, "The game was not saved: there is no game to save yet");
  }
  // The page is rebuilt either way, so it shows what the save folder now holds.
  BuildPage(engine, page_);
}

void SaveLoadScreen::LoadChosen(Engine& engine) {
  // The dialog has cleared the screen's pictures and layers.
  open_ = false;
  madeThumbnail_ = false;
  // A negative index loads nothing and so leads to the title.
  bool loaded = false;
  if (chosenIndex_ >= 0) {
    loaded = engine.saves->LoadGame(engine, chosenIndex_);
  }
  // chosenIndex_ is cleared whether or not the load worked.
  chosenIndex_ = -1;
  if (loaded) return;
  // The screen is gone and the file was refused: the title rather than this
  // mode again at the next frame.
  ReturnToTitle(engine);
}

std::shared_ptr<SaveLoadScreen> InstallSaveLoadScreen(Engine& engine, Scene& scene,
                                                      GameActions& actions) {
  // One screen object serves both modes, so the icon panel works on the save screen's page,
  // selection and chosen index.
  auto screen = std::make_shared<SaveLoadScreen>(scene, actions);
  engine.SetModeHandler(kModeSaveLoad, [screen](Engine& e) { screen->Step(e); });
  engine.SetModeHandler(kModeIconPanel, [screen](Engine& e) { screen->IconStep(e); });
  return screen;
}
