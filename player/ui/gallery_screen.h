// The gallery (mode 70), the title's item 2 ("おまけ"): the game's event
// pictures (GameData::eventPictures) as pages of 3 x 3 thumbnails, those the
// seen-picture list of the system data holds shown small, the others locked.
// Confirm on a seen one shows it full screen. The gallery only reads the
// system data; it writes nothing.
//
// Moving: up and down (and so the mouse wheel) a row, left and right one
// picture; past the page's edge the page turns. The pen selects a picture or
// a button and confirms on a second tap; the buttons turn the page and go
// back. Cancel goes back to the screen that opened it (the title's menu).
// In the full-screen view, left and up (wheel up) show the previous seen
// picture, right and down (wheel down) the next one, and a tap, confirm or
// cancel go back to the page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/pack_reader.h"
#include "player/core/game_mode.h"
#include "player/text/font.h"
#include "player/ui/screen_selection.h"

class Engine;
class GameActions;
struct GameData;
struct Image;
class SystemData;
struct Scene;

constexpr int32_t kGalleryColumns = 3;
constexpr int32_t kGalleryRows = 3;
constexpr int32_t kGalleryPerPage = kGalleryColumns * kGalleryRows;
// Selections besides the pictures' indices (0 on, across all pages).
constexpr int32_t kGalleryNone = -1;
constexpr int32_t kGalleryPrevious = -2;
constexpr int32_t kGalleryNext = -3;
constexpr int32_t kGalleryBack = -4;

// Whether the event picture (as the scripts name it) is on the seen-picture
// list: its name after the last '\', also with a tint mark ('@', '*').
bool EventPictureSeen(const SystemData& data, const std::string& picture);

// The pages a list of count pictures takes (1 for none).
int32_t GalleryPageCount(int32_t count);

// Key steps over count pictures; from no picture (none or a button) they go
// to the first (forward) or last (back) picture of the shown page. With no
// pictures every step lands on the back button.
int32_t GalleryUp(int32_t count, int32_t page, int32_t selected);
int32_t GalleryDown(int32_t count, int32_t page, int32_t selected);
int32_t GalleryLeft(int32_t count, int32_t page, int32_t selected);
int32_t GalleryRight(int32_t count, int32_t page, int32_t selected);

// The pen box of cell 0..8 of a page and of button 0..2 (previous, next,
// back) with the gallery's page count, in the 800 x 600 space.
ScreenBox GalleryCellBox(int32_t cell);
ScreenBox GalleryButtonBox(int32_t button, int32_t pages);

// A picture scaled down into a new 16-bit picture of w x h target pixels,
// each pixel the average of its box of the source.
bool ShrinkPicture(const Image& source, Image* out, uint32_t w, uint32_t h);

class GalleryScreen {
 public:
  GalleryScreen(Scene& scene, GameActions& actions) : scene_(scene), actions_(actions) {}

  // Enters mode 70 over the mode that runs now, on page 0 with no selection.
  void Open(Engine& engine);
  void Step(Engine& engine);

  bool open() const { return open_; }
  bool viewing() const { return viewing_ >= 0; }
  int32_t viewed() const { return viewing_; }
  int32_t page() const { return page_; }
  int32_t selected() const { return selection_.selected; }
  int32_t count() const { return static_cast<int32_t>(pictures_.size()); }
  bool seen(int32_t index) const;

 private:
  void BuildPage(Engine& engine, int32_t page);
  void ClearPage();
  void Close(Engine& engine);
  void ShowHighlight();
  bool LoadPicture(Engine& engine, int32_t slot, const std::string& picture);
  void View(Engine& engine, int32_t index);
  void EndView(Engine& engine);
  void ViewStep(Engine& engine);
  // The seen picture after (step 1) or before (step -1) the index, or -1.
  int32_t NextSeen(int32_t from, int32_t step) const;

  Scene& scene_;
  GameActions& actions_;
  PackReader pack_;
  GlyphBitmap bitmap_;
  ScreenSelection selection_;
  ScreenReturn return_;
  bool open_ = false;
  int32_t page_ = 0;
  int32_t viewing_ = -1;  // the picture shown full screen
  std::vector<std::string> pictures_;
  std::vector<bool> seen_;
};

// Registers mode 70; the title's item 2 opens the gallery through the game's
// actions (OpenGallery).
std::shared_ptr<GalleryScreen> InstallGalleryScreen(Engine& engine, Scene& scene,
                                                    GameActions& actions);
