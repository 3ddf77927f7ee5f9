/*
 * Runs the event-picture gallery as one engine mode. Open copies the game's picture list and marks
 * which pictures the reader has seen, and BuildPage draws one page. The page has a coloured
 * ground, a canvas image holding the text and padlocks, one shrunken thumbnail or locked cell per
 * picture, and the page buttons. Step moves a ScreenSelection over pictures and buttons,
 * rebuilding the page when the selection leaves it. Confirming an unlocked picture calls View,
 * after which ViewStep runs until EndView restores the page with that picture selected. Close
 * frees all slots and layers from 230/270 upwards and returns through return_.
 */
#include "player/ui/gallery_screen.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "common/format_text.h"
#include "common/game_data.h"
#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/imaging/image_slots.h"
#include "player/imaging/screen_units.h"
#include "player/resources/data_folder_check.h"
#include "player/scene/layer.h"
#include "player/scene/scene.h"
#include "player/script/interpreter.h"
#include "player/script/scene_commands.h"
#include "player/script/script_state.h"
#include "player/script/system_data.h"
#include "player/ui/game_actions.h"

namespace {

// Image slots: the text and shapes over the page, one thumbnail per cell,
// and the picture shown full screen (also where a thumbnail is made from).
constexpr int32_t kSlotCanvas = 230;
// The thumbnail of cell c goes to slot 231 + c, so a page may hold at most nine cells.
constexpr int32_t kSlotFirstThumbnail = 231;  // 231..239
constexpr int32_t kSlotView = 240;
constexpr int32_t kFirstSlot = 230;
constexpr int32_t kLastSlot = 240;

// Layer slots and their depths (0 is in front). The title stays below.
constexpr int32_t kLayerGround = 270;
constexpr int32_t kLayerHighlight = 271;
constexpr int32_t kLayerFirstCell = 272;    // 272..280
constexpr int32_t kLayerFirstButton = 281;  // 281..283: previous, next, back
constexpr int32_t kLayerCanvas = 284;
constexpr int32_t kLayerViewGround = 285;
constexpr int32_t kLayerView = 286;
constexpr int32_t kFirstLayer = 270;
constexpr int32_t kLastLayer = 286;

// Depths decide stacking, with smaller numbers in front: the highlight at 8 is behind the cells at
// 7, so only its rim shows around a cell.
constexpr int32_t kGroundDepth = 9;
constexpr int32_t kHighlightDepth = 8;
constexpr int32_t kCellDepth = 7;
constexpr int32_t kCanvasDepth = 6;
constexpr int32_t kViewGroundDepth = 2;
constexpr int32_t kViewDepth = 1;

// The page in the 800 x 600 space: cells of 180 x 135 (144 x 108 target
// pixels, the picture's shape), 15 apart, under a heading line and over a
// row of buttons.
constexpr int32_t kCellWidth = 180;
constexpr int32_t kCellHeight = 135;
constexpr int32_t kCellLeft = 115;
constexpr int32_t kCellTop = 75;
constexpr int32_t kCellGap = 15;
constexpr int32_t kFrame = 5;  // the highlight's rim around a box
// Previous, next and back buttons, in the order used by ButtonIndex and kButtonLabels.
constexpr ScreenBox kButtons[3] = {{180, 532, 120, 44}, {340, 532, 120, 44}, {500, 532, 120, 44}};
constexpr ScreenBox kBackAlone = {340, 532, 120, 44};

constexpr uint32_t kGroundColour = 0x1C2238;
constexpr uint32_t kLockedColour = 0x363E52;
constexpr uint32_t kButtonColour = 0x2E4A78;
constexpr uint32_t kHighlightColour = 0xF0C850;
constexpr uint32_t kLockColour = 0x98A0B4;
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr int32_t kWeightIndex = 2;

// Shift-JIS texts.
constexpr const char* kHeading =
    "\x82\xa8\x82\xdc\x82\xaf\x81\x40\x83\x43\x83\x78\x83\x93\x83\x67\x82\x62\x82\x66";  // おまけ　イベントＣＧ
constexpr const char* kNoPictures =
    "\x82\xb1\x82\xcc\x83\x51\x81\x5b\x83\x80\x82\xc9\x82\xcd\x83\x43\x83\x78\x83\x93\x83\x67"
    "\x82\x62\x82\x66\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";  // このゲームにはイベントＣＧがありません
constexpr const char* kButtonLabels[3] = {
    "\x91\x4f\x82\xd6",          // 前へ
    "\x8e\x9f\x82\xd6",          // 次へ
    "\x82\xe0\x82\xc7\x82\xe9",  // もどる
};

// Turns a button selection into its index in kButtons; any other selection, pictures included,
// gives -1.
int32_t ButtonIndex(int32_t selection) {
  switch (selection) {
    case kGalleryPrevious:
      return 0;
    case kGalleryNext:
      return 1;
    case kGalleryBack:
      return 2;
    default:
      return -1;
  }
}

// Keeps the top 5, 6 and 5 bits of the red, green and blue bytes; for example 0xFFFFFF becomes
// 0xFFFF.
uint16_t Rgb565(uint32_t rgb) {
  return static_cast<uint16_t>((rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 |
                               (rgb >> 3 & 0x1F));
}

// Fills a rectangle given in virtual units into a picture with an alpha
// plane, opaque; clipped to the picture.
void FillCanvas(Image& image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
  // An image without pixels is left untouched and not marked as changed.
  if (!image.HasPixels()) return;
  image.MarkChanged();
  // Corners are converted to target pixels before clipping, so a box that runs off the picture is
  // cut at its edge instead of wrapping onto the next row.
  const int32_t x0 = std::max(0, ToTargetX(x)), y0 = std::max(0, ToTargetY(y));
  const int32_t x1 = std::min(static_cast<int32_t>(image.width), ToTargetX(x + w));
  const int32_t y1 = std::min(static_cast<int32_t>(image.height), ToTargetY(y + h));
  const uint16_t colour = Rgb565(rgb);
  for (int32_t ty = y0; ty < y1; ++ty) {
    for (int32_t tx = x0; tx < x1; ++tx) {
      const size_t at = static_cast<size_t>(ty) * image.width + static_cast<size_t>(tx);
      image.pixels[at] = colour;
      if (image.alpha != nullptr) image.alpha[at] = 255;
    }
  }
}

// A padlock centred on (cx, cy): the shackle over the body with its keyhole.
void DrawLock(Image& image, int32_t cx, int32_t cy) {
  // The shackle is a top bar with two legs, drawn first; the body below covers the lower ends of
  // the legs.
  FillCanvas(image, cx - 14, cy - 26, 28, 6, kLockColour);
  FillCanvas(image, cx - 14, cy - 26, 6, 22, kLockColour);
  FillCanvas(image, cx + 8, cy - 26, 6, 22, kLockColour);
  FillCanvas(image, cx - 21, cy - 6, 42, 32, kLockColour);
  // The keyhole is painted in the locked-cell colour so it looks cut out of the body.
  FillCanvas(image, cx - 3, cy + 2, 6, 14, kLockedColour);
}

}  // namespace

// Checks the seen list under the picture's base name bare and with each of the two marks appended;
// any match counts as seen.
bool EventPictureSeen(const SystemData& data, const std::string& picture) {
  const std::string base = BaseName(picture.c_str());
  for (const char* mark : {"", "@", "*"}) {
    if (data.IsSeen(SeenList::kPictures, (base + mark).c_str())) return true;
  }
  return false;
}

// Rounds up, so count = kGalleryPerPage + 1 gives two pages; an empty list still gives one page,
// so a page index clamped to 0..pages - 1 always has a valid range.
int32_t GalleryPageCount(int32_t count) {
  return count <= 0 ? 1 : (count + kGalleryPerPage - 1) / kGalleryPerPage;
}

namespace {

// True only for a selection that names a picture; the none value and the button values fall
// outside 0..count - 1.
bool IsPicture(int32_t count, int32_t selected) {
  return selected >= 0 && selected < count;
}

// Index of the first picture on a page, capped at the last picture.
int32_t FirstOfPage(int32_t count, int32_t page) {
  return std::min(page * kGalleryPerPage, count - 1);
}

// Index of the last picture on a page; on a short last page it is count - 1.
int32_t LastOfPage(int32_t count, int32_t page) {
  return std::min(page * kGalleryPerPage + kGalleryPerPage, count) - 1;
}

}  // namespace

// Moves the selection up by one row; with no pictures it goes to the back button, and from a
// button or none it goes to the last picture of the current page.
int32_t GalleryUp(int32_t count, int32_t page, int32_t selected) {
  if (count <= 0) return kGalleryBack;
  if (!IsPicture(count, selected)) return LastOfPage(count, page);
  // Row moves run over the whole list, not the page; Step rebuilds the page when the result lies
  // on another one.
  if (selected >= kGalleryColumns) return selected - kGalleryColumns;
  // From the top row to the last picture of the same column.
  int32_t last = selected;
  while (last + kGalleryColumns < count) last += kGalleryColumns;
  // The wrap lands on the lowest row that has a picture in this column.
  return last;
}

// Moves the selection down by one row; from a button or none it enters at the first picture of the
// current page.
int32_t GalleryDown(int32_t count, int32_t page, int32_t selected) {
  if (count <= 0) return kGalleryBack;
  if (!IsPicture(count, selected)) return FirstOfPage(count, page);
  if (selected + kGalleryColumns < count) return selected + kGalleryColumns;
  // From the last picture of a column the selection wraps to that column's entry on the first
  // page.
  return selected % kGalleryColumns;  // back to the top of the column
}

int32_t GalleryLeft(int32_t count, int32_t page, int32_t selected) {
  if (count <= 0) return kGalleryBack;
  if (!IsPicture(count, selected)) return LastOfPage(count, page);
  // Steps back through the whole list and wraps from picture 0 to count - 1; for example 0 with 10
  // pictures gives 9.
  return (selected + count - 1) % count;
}

int32_t GalleryRight(int32_t count, int32_t page, int32_t selected) {
  if (count <= 0) return kGalleryBack;
  if (!IsPicture(count, selected)) return FirstOfPage(count, page);
  return (selected + 1) % count;
}

// Screen box of a cell on the page; with 195-unit steps, column 1 of row 1 is at (310, 225).
ScreenBox GalleryCellBox(int32_t cell) {
  const int32_t column = cell % kGalleryColumns, row = cell / kGalleryColumns;
  return {kCellLeft + column * (kCellWidth + kCellGap), kCellTop + row * (kCellHeight + kCellGap),
          kCellWidth, kCellHeight};
}

// Button indexes outside 0..2 are clamped, so any index gives a valid box.
ScreenBox GalleryButtonBox(int32_t button, int32_t pages) {
  // Alone, the back button stands in the middle.
  if (button == 2 && pages < 2) return kBackAlone;
  return kButtons[std::clamp(button, 0, 2)];
}

// Box-averages the RGB565 source down to w x h; it returns false for an empty source or target
// size, or when the output cannot be allocated.
bool ShrinkPicture(const Image& source, Image* out, uint32_t w, uint32_t h) {
  if (!source.HasPixels() || source.width == 0 || source.height == 0 || w == 0 || h == 0) {
    return false;
  }
  if (!out->Allocate(w, h, kImageRgb565)) return false;
  for (uint32_t ty = 0; ty < h; ++ty) {
    // Output row ty covers source rows y0..y1 - 1; the max keeps at least one row when enlarging,
    // so every output pixel reads something.
    const uint32_t y0 = ty * source.height / h;
    const uint32_t y1 = std::max(y0 + 1, (ty + 1) * source.height / h);
    for (uint32_t tx = 0; tx < w; ++tx) {
      const uint32_t x0 = tx * source.width / w;
      const uint32_t x1 = std::max(x0 + 1, (tx + 1) * source.width / w);
      uint32_t r = 0, g = 0, b = 0, n = 0;
      for (uint32_t y = y0; y < y1 && y < source.height; ++y) {
        const uint16_t* row = source.pixels + static_cast<size_t>(y) * source.width;
        for (uint32_t x = x0; x < x1 && x < source.width; ++x) {
          // The channels are averaged separately: red is the top 5 bits, green the middle 6 and
          // blue the low 5.
          r += row[x] >> 11;
          g += row[x] >> 5 & 0x3F;
          b += row[x] & 0x1F;
          ++n;
        }
      }
      // Guards the division, though the loop ranges give at least one pixel whenever the source is
      // non-empty.
      n = std::max(n, 1u);
      out->pixels[static_cast<size_t>(ty) * w + tx] =
          static_cast<uint16_t>((r / n) << 11 | (g / n) << 5 | (b / n));
    }
  }
  return true;
}

// Out-of-range indexes, including the none and button values, count as not seen.
bool GalleryScreen::seen(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < seen_.size() &&
         seen_[static_cast<size_t>(index)];
}

// Loads a picture by its pack member into slot, reporting a failure on the status line with a
// local error word, so engine.errorFlags is left untouched.
bool GalleryScreen::LoadPicture(Engine& engine, int32_t slot, const std::string& picture) {
  // A picture the pack lacks does not end the program here: the gallery
  // says so and goes on.
  uint32_t errors = 0;
  // The name is first turned into the member requested from the pack.
  const std::string member = PictureRequestFor(picture.c_str()).member;
  if (LoadImageSlot(scene_.images, slot, member.c_str(), pack_, engine.paths.imagePack, errors,
                    nullptr, nullptr)) {
    return true;
  }
  const std::string text = "The event picture " + QuotedName(member.c_str()) +
                           " cannot be read from the graphics pack " + engine.paths.imagePack;
  // The message names the pack member, not the name from the list.
  engine.hooks().ShowStatus(engine, text.c_str());
  return false;
}

// Starts the gallery on page 0 with nothing selected and no picture on view; without a script the
// list is empty and the page says there are no pictures.
void GalleryScreen::Open(Engine& engine) {
  return_.Enter(engine, kModeGallery);
  open_ = true;
  viewing_ = -1;
  actions_.EnableSaveMenus(engine, false);
  // The list and what the reader has seen, as they are now: the gallery
  // changes neither.
  pictures_.clear();
  // seen_ stays parallel to pictures_: entry i tells whether picture i is unlocked.
  seen_.clear();
  if (engine.script != nullptr) {
    pictures_ = engine.script->gameData.eventPictures;
    for (const std::string& p : pictures_) {
      seen_.push_back(EventPictureSeen(engine.script->systemData, p));
    }
  }
  // The reset must precede BuildPage, which checks the selection against the new page.
  selection_.Reset(kGalleryNone);
  BuildPage(engine, 0);
}

// Frees every gallery layer, view layers included, and every slot from the canvas to the view
// picture.
void GalleryScreen::ClearPage() {
  for (int32_t layer = kFirstLayer; layer <= kLastLayer; ++layer) FreeLayer(scene_, layer, true);
  for (int32_t slot = kFirstSlot; slot <= kLastSlot; ++slot) FreeImageSlot(scene_.images, slot);
}

// Redraws a page from scratch; the page number is clamped, so callers may pass a page past either
// end.
void GalleryScreen::BuildPage(Engine& engine, int32_t page) {
  ClearPage();
  const int32_t pages = GalleryPageCount(count());
  page_ = std::clamp(page, 0, pages - 1);
  CreateColorLayer(scene_, kLayerGround, 0, 0, kVirtualWidth, kVirtualHeight, kGroundColour,
                   kGroundDepth);
  // The canvas is created at full virtual size so that one layer over the page can carry all text
  // and padlocks.
  CreateImageSlot(scene_.images, kSlotCanvas, kVirtualWidth, kVirtualHeight, true,
                  engine.errorFlags);
  Image* canvas = scene_.images.Get(kSlotCanvas);
  // Text needs both a canvas with pixels and the message font; without them the page is drawn
  // without text, but cells and buttons still appear.
  const bool canWrite = canvas != nullptr && canvas->HasPixels() && engine.messageFont != nullptr;
  auto write = [&](const char* text, int32_t size, int32_t x, int32_t y) {
    if (canWrite) {
      DrawTextIntoImageFixedFace(*engine.messageFont, bitmap_, *canvas, text, size, 0, kTextColour,
                                 x, y, 1, true, kWeightIndex);
    }
  };
  write(kHeading, 28, 40, 22);
  int32_t seenCount = 0;
  for (bool s : seen_) seenCount += s ? 1 : 0;
  if (count() > 0) {
    write(FormatString("%d / %d", page_ + 1, pages).c_str(), 24, 660, 26);
    // 開放: how many of them are open.
    write(FormatString("\x8a\x4a\x95\xfa %d / %d", seenCount, count()).c_str(), 18, 40, 542);
  } else {
    write(kNoPictures, 24, 148, 280);
  }

  // Stops at the first index past the list, so the last page may have empty cells.
  for (int32_t cell = 0; cell < kGalleryPerPage; ++cell) {
    const int32_t index = page_ * kGalleryPerPage + cell;
    if (index >= count()) break;
    const ScreenBox box = GalleryCellBox(cell);
    const int32_t slot = kSlotFirstThumbnail + cell;
    bool shown = false;
    // A seen picture is loaded full size into the view slot and shrunk from there, one cell at a
    // time.
    if (seen(index) && LoadPicture(engine, kSlotView, pictures_[static_cast<size_t>(index)])) {
      auto thumbnail = std::make_unique<Image>();
      if (const Image* full = scene_.images.Get(kSlotView);
          full != nullptr &&
          ShrinkPicture(*full, thumbnail.get(), static_cast<uint32_t>(ToTargetX(kCellWidth)),
                        static_cast<uint32_t>(ToTargetY(kCellHeight)))) {
        thumbnail->virtualWidth = kCellWidth;
        thumbnail->virtualHeight = kCellHeight;
        // The thumbnail is placed straight into the slot table, replacing the slot ClearPage
        // freed.
        scene_.images.slot[static_cast<size_t>(slot)] = std::move(thumbnail);
        CreateImageLayer(scene_, kLayerFirstCell + cell, slot, 0, 0, kCellWidth, kCellHeight, box.x,
                         box.y, 0, 0, kCellDepth);
        shown = true;
      }
      // The view slot is freed after each cell, so it is empty again when BuildPage finishes.
      FreeImageSlot(scene_.images, kSlotView);
    }
    // A seen picture that fails to load or shrink falls through and is drawn as locked.
    if (shown) continue;
    // Locked: a dark cell with a padlock and the picture's number.
    CreateColorLayer(scene_, kLayerFirstCell + cell, box.x, box.y, box.width, box.height,
                     kLockedColour, kCellDepth);
    // The padlock is centred in the cell and raised 8 units to leave room for the number below it.
    if (canvas != nullptr && canvas->HasPixels()) {
      DrawLock(*canvas, box.x + box.width / 2, box.y + box.height / 2 - 8);
    }
    write(FormatString("No.%z2", index + 1).c_str(), 18, box.x + box.width / 2 - 25,
          box.y + box.height - 36);
  }
  for (int32_t button = 0; button < 3; ++button) {
    // Turning pages needs more than one.
    if (button < 2 && pages < 2) continue;
    const ScreenBox b = GalleryButtonBox(button, pages);
    CreateColorLayer(scene_, kLayerFirstButton + button, b.x, b.y, b.width, b.height, kButtonColour,
                     kCellDepth);
    // Label widths centre the text on the 120-wide button: a 44-wide label starts (120 - 44) / 2 =
    // 38 units in.
    const int32_t textWidth = button == 2 ? 66 : 44;
    write(kButtonLabels[button], 22, b.x + (b.width - textWidth) / 2, b.y + 10);
  }
  // The canvas layer is drawn last at depth 6, in front of cells and buttons, so its text and
  // padlocks show over them.
  CreateImageLayer(scene_, kLayerCanvas, kSlotCanvas, 0, 0, kVirtualWidth, kVirtualHeight, 0, 0, 0,
                   0, kCanvasDepth);
  // A picture selection of another page is dropped; a button stays.
  const int32_t s = selection_.selected;
  // A selected picture that is not on the page is dropped, and so are the previous and next
  // buttons when there is only one page.
  if (IsPicture(count(), s) && s / kGalleryPerPage != page_) selection_.Reset(kGalleryNone);
  if ((s == kGalleryPrevious || s == kGalleryNext) && pages < 2) selection_.Reset(kGalleryNone);
  // previous is set equal to selected after the rebuild; the highlight is drawn here directly.
  selection_.previous = selection_.selected;
  ShowHighlight();
}

// Replaces the highlight layer; nothing is drawn for none or for a picture on another page.
void GalleryScreen::ShowHighlight() {
  FreeLayer(scene_, kLayerHighlight, true);
  const int32_t s = selection_.selected;
  ScreenBox box;
  if (IsPicture(count(), s)) {
    if (s / kGalleryPerPage != page_) return;
    box = GalleryCellBox(s % kGalleryPerPage);
  } else if (ButtonIndex(s) >= 0) {
    box = GalleryButtonBox(ButtonIndex(s), GalleryPageCount(count()));
  } else {
    return;
  }
  // The highlight is the selected box grown by kFrame on each side, placed behind it.
  CreateColorLayer(scene_, kLayerHighlight, box.x - kFrame, box.y - kFrame, box.width + 2 * kFrame,
                   box.height + 2 * kFrame, kHighlightColour, kHighlightDepth);
}

// Clears the page and the view state before returning, so a later Step sees the gallery closed.
void GalleryScreen::Close(Engine& engine) {
  ClearPage();
  open_ = false;
  viewing_ = -1;
  return_.Leave(engine);
  actions_.EnableSaveMenus(engine, true);
}

// Searches the list cyclically, one step at a time from from, for the next seen picture; it
// returns -1 if none is seen or the list is empty.
int32_t GalleryScreen::NextSeen(int32_t from, int32_t step) const {
  const int32_t n = count();
  for (int32_t k = 1; k <= n; ++k) {
    // The double modulo keeps negative steps in range: from 0 with step -1 and n = 5 gives ((-1 %
    // 5) + 5) % 5 = 4.
    const int32_t index = ((from + step * k) % n + n) % n;
    if (seen(index)) return index;
  }
  return -1;
}

// Shows picture index full screen over a black ground; if it fails to load the page stays as it is
// and viewing_ is unchanged.
void GalleryScreen::View(Engine& engine, int32_t index) {
  if (!LoadPicture(engine, kSlotView, pictures_[static_cast<size_t>(index)])) return;
  viewing_ = index;
  CreateColorLayer(scene_, kLayerViewGround, 0, 0, kVirtualWidth, kVirtualHeight, 0x000000,
                   kViewGroundDepth);
  // Depth 1 and 2 put the view in front of every page layer, which stay built underneath.
  CreateImageLayer(scene_, kLayerView, kSlotView, 0, 0, -1, -1, 0, 0, 0, 0, kViewDepth);
}

// Removes the view and brings the page back with the last picture viewed selected.
void GalleryScreen::EndView(Engine& engine) {
  FreeLayer(scene_, kLayerView, true);
  FreeLayer(scene_, kLayerViewGround, true);
  FreeImageSlot(scene_.images, kSlotView);
  const int32_t shown = viewing_;
  viewing_ = -1;
  // The page comes back with the last picture shown selected.
  selection_.selected = shown;
  // Browsing in the view may have gone to another page, in which case the page is rebuilt, and
  // BuildPage keeps the selection since it lies on the new page.
  if (shown / kGalleryPerPage != page_) {
    BuildPage(engine, shown / kGalleryPerPage);
  } else {
    selection_.previous = shown;
    ShowHighlight();
  }
}

// Handles one frame of the full-screen view: leave, or move to the previous or next seen picture.
void GalleryScreen::ViewStep(Engine& engine) {
  InputState& in = engine.input;
  // C and the arrow keys act only on their first counted frame, while A acts on any held count.
  const bool back = in.tap != 0 || in.counts[kCountC] == 1 || in.counts[kCountA] != 0;
  const bool previous = in.counts[kCountLeft] == 1 || in.counts[kCountUp] == 1;
  const bool next = in.counts[kCountRight] == 1 || in.counts[kCountDown] == 1;
  // These inputs are cleared so they are not read again after the view ends.
  in.tap = 0;
  in.counts[kCountC] = 0;
  in.counts[kCountA] = 0;
  in.counts[kCountRight] = 0;
  if (back) {
    EndView(engine);
    return;
  }
  if (!previous && !next) return;
  // Left or up looks backwards and right or down forwards; if both are pressed, backwards wins.
  const int32_t other = NextSeen(viewing_, previous ? -1 : 1);
  // No other seen picture means nothing changes.
  if (other < 0 || other == viewing_) return;
  if (LoadPicture(engine, kSlotView, pictures_[static_cast<size_t>(other)])) {
    viewing_ = other;
    CreateImageLayer(scene_, kLayerView, kSlotView, 0, 0, -1, -1, 0, 0, 0, 0, kViewDepth);
  }
}

// Runs one frame of the gallery page, or of the view while a picture is shown.
void GalleryScreen::Step(Engine& engine) {
  if (!open_) {
    // Not opened through Open (a mode set from outside): back to the title.
    ReturnToTitle(engine);
    return;
  }
  if (viewing_ >= 0) {
    ViewStep(engine);
    return;
  }
  const int32_t n = count();
  SelectionRules rules;
  rules.none = kGalleryNone;
  // Right moves to the next picture here instead of confirming.
  rules.rightConfirms = false;
  rules.up = [this, n](int32_t s) { return GalleryUp(n, page_, s); };
  rules.down = [this, n](int32_t s) { return GalleryDown(n, page_, s); };
  rules.left = [this, n](int32_t s) { return GalleryLeft(n, page_, s); };
  rules.right = [this, n](int32_t s) { return GalleryRight(n, page_, s); };
  const int32_t pages = GalleryPageCount(n);
  // The pen checks only the pictures of the current page and the buttons that are drawn.
  rules.pen = [this, n, pages](const Engine& e) {
    for (int32_t cell = 0; cell < kGalleryPerPage; ++cell) {
      const int32_t index = page_ * kGalleryPerPage + cell;
      if (index < n && PenHit(e, GalleryCellBox(cell))) return index;
    }
    for (int32_t button = 0; button < 3; ++button) {
      if (button < 2 && pages < 2) continue;
      if (PenHit(e, GalleryButtonBox(button, pages))) {
        return button == 0 ? kGalleryPrevious : button == 1 ? kGalleryNext : kGalleryBack;
      }
    }
    return kGalleryNone;
  };
  // Cancel closes the gallery before any highlight is drawn.
  const ScreenAction action = selection_.Step(engine, rules);
  if (action == ScreenAction::kCancel) {
    Close(engine);
    return;
  }
  // A move to a picture on another page rebuilds that page, which also redraws the highlight.
  if (selection_.Changed()) {
    const int32_t s = selection_.selected;
    if (IsPicture(n, s) && s / kGalleryPerPage != page_) {
      BuildPage(engine, s / kGalleryPerPage);
    } else {
      ShowHighlight();
    }
  }
  if (action != ScreenAction::kConfirm) return;
  switch (selection_.selected) {
    case kGalleryPrevious:
      // Page turns wrap: previous from page 0 goes to the last page.
      BuildPage(engine, (page_ + pages - 1) % pages);
      break;
    case kGalleryNext:
      BuildPage(engine, (page_ + 1) % pages);
      break;
    case kGalleryBack:
      Close(engine);
      break;
    default:
      // A locked picture stays locked.
      if (seen(selection_.selected)) View(engine, selection_.selected);
      break;
  }
}

// The handler holds its own copy of the shared pointer, keeping the screen alive while the engine
// keeps the handler.
std::shared_ptr<GalleryScreen> InstallGalleryScreen(Engine& engine, Scene& scene,
                                                    GameActions& actions) {
  auto screen = std::make_shared<GalleryScreen>(scene, actions);
  engine.SetModeHandler(kModeGallery, [screen](Engine& e) { screen->Step(e); });
  return screen;
}
