// The popup menu: a tree of nodes of at most 20 items, drawn by the player
// itself in the top-left corner over a snapshot of the screen, with a header
// (the path through the tree) and a status line. It is driven by the cursor
// keys or the pen; a chosen command is posted to the window and carried out
// once the menu has closed.
//
// The menu draws on a private frame laid out like the portrait panel (the
// landscape picture turned: pixel (x, y) at (639 - x) x 480 + y), so that the
// menu writer's text lands on it directly, and copies what changed onto the
// screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/platform/platform.h"
#include "player/core/presenter.h"
#include "player/text/font.h"

class Engine;
struct InputState;

constexpr int32_t kMenuItemLimit = 20;
constexpr int32_t kMenuDepthLimit = 8;
constexpr size_t kMenuTextMax = 95;  // bytes of an item's text
constexpr size_t kMenuPathMax = 63;  // bytes of a path entry

enum MenuItemKind : int32_t { kMenuCommand = 0, kMenuSubmenu = 1, kMenuSeparator = 2 };

// Item flags.
constexpr uint32_t kMenuTicked = 1;
constexpr uint32_t kMenuEnabled = 2;
constexpr uint32_t kMenuHasPicture = 0x1000;
// The mode of SetMenuTicked and SetMenuEnabled: the item is given by its
// identifier, or by its index in the root node. (The mode is a parameter of
// its own: identifiers from 40192 on have the bit 0x100 set themselves.)
constexpr int32_t kMenuById = 0;
constexpr int32_t kMenuByRootIndex = 0x100;

// Colours of the panel (RGB565).
constexpr uint16_t kMenuFace = 0xD699;
constexpr uint16_t kMenuWhite = 0xFFFF;
constexpr uint16_t kMenuDarkGrey = 0x4208;
constexpr uint16_t kMenuShade = 0x8410;
constexpr uint16_t kMenuBlack = 0x0000;
constexpr uint16_t kMenuHighlight = 0x0010;
constexpr uint16_t kMenuPictureEdge = 0x630C;

struct MenuNode;

// A small picture shown beside a highlighted item: rows stored bottom-up,
// with room for the screen area it covers while shown.
struct MenuPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;  // width x height, bottom row first
  std::vector<uint16_t> saved;   // (width + 1) x (height + 2)
};

struct MenuItem {
  MenuNode* submenu = nullptr;
  std::string text;  // Shift-JIS
  int32_t kind = kMenuCommand;
  int32_t id = 0;
  uint32_t flags = kMenuEnabled;
  std::unique_ptr<MenuPicture> picture;
};

struct MenuNode {
  MenuNode* parent = nullptr;
  int32_t count = 0;
  MenuItem items[kMenuItemLimit];
};

// What the header and the status line show, gathered when the menu opens.
struct MenuStatusInfo {
  LocalTime time;
  int32_t batteryPercent = 100;
  uint64_t freeMemoryBytes = 0;
  int32_t memoryLoad = 0;  // percent
  uint64_t freeStorageBytes = 0;
  std::string oggVersion;  // the OGG plug-in's version text, empty without one
  int32_t outputRate = 22050;
  // A message for the reader (a save that failed): shown instead of the
  // status line until the menu closes.
  std::string message;
};

class PopupMenu {
 public:
  PopupMenu(FontEngine& fonts, int32_t screenWidth = 640, int32_t screenHeight = 480);
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  // --- The tree ---------------------------------------------------------------
  // A new empty node as the submenu of the parent's item at index; without a
  // parent, the root (and the current node).
  MenuNode* AddMenuNode(MenuNode* parent, int32_t index);
  // Index of the new item; -1 without a node; 0 (nothing added) when the
  // node already holds 20 items.
  int32_t AddMenuItem(MenuNode* node, int32_t id, int32_t kind, const char* text);
  // Depth first in item order, an item's submenu right after the item.
  bool FindMenuItem(int32_t id, MenuNode* start, MenuNode** node, int32_t* index) const;
  MenuItem* ItemById(int32_t id) const;
  void SetMenuTicked(int32_t item, bool on, int32_t mode = kMenuById);
  void SetMenuEnabled(int32_t item, bool on, int32_t mode = kMenuById);
  void SetMenuText(int32_t id, const char* text);
  // A picture beside the item from top-down RGB565 pixels, or none (null
  // pixels) to remove it.
  void SetMenuPicturePixels(int32_t id, const uint16_t* pixels, int32_t width, int32_t height);

  // --- Opening, input, closing -------------------------------------------------
  // Opens over the display's current picture unless open; true if it opened.
  bool Open(const DisplayProperties& display, const MenuStatusInfo& status);
  bool IsOpen() const { return open_; }
  // One frame of input; true while the menu stays open. A command chosen is
  // left in *command (0 when none).
  bool Step(InputState& input, int32_t* command);
  void Close();
  // Replaces the status line of an open menu (a save failure) and redraws.
  void ShowMessage(const std::string& text);

  // --- Moves the tests and the frame use ----------------------------------------
  void MoveDown();
  void MoveUp();
  bool EnterSubmenu();
  bool LeaveSubmenu();
  // The hit rules of the pen: an item index, or one of these.
  static constexpr int32_t kHitHeader = -2;
  static constexpr int32_t kHitPanel = -3;
  static constexpr int32_t kHitOutside = -4;
  int32_t HitTest(int32_t x, int32_t y) const;

  // --- State -------------------------------------------------------------------
  MenuNode* root() const { return root_; }
  MenuNode* current() const { return current_; }
  int32_t selected() const { return selected_; }
  int32_t depth() const { return depth_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  std::string PathText() const;
  std::string StatusText() const;
  // The private frame as the landscape picture: pixel (x, y).
  uint16_t FramePixel(int32_t x, int32_t y) const;

  bool navigationEnabled = true;
  bool saveEnabled = false;

 private:
  uint16_t& At(int32_t x, int32_t y) { return frame_[Index(x, y)]; }
  static size_t Index(int32_t x, int32_t y) {
    return static_cast<size_t>(kPortraitHeight - 1 - x) * kPortraitWidth + static_cast<size_t>(y);
  }
  bool Inside(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < screenWidth_ && y < screenHeight_;
  }
  void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour);
  void Glyph(const uint8_t rows[12], int32_t x, int32_t y, uint16_t colour);
  void Layout();
  void DrawPanel();
  void DrawItem(int32_t index, bool highlighted);
  void Highlight(int32_t index, bool on);
  void ShowPicture(MenuItem& item, bool on);
  void CopyToScreen(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void CopyPanel() { CopyToScreen(0, 0, width_, height_); }
  void CopyAll() { CopyToScreen(0, 0, screenWidth_, screenHeight_); }
  void Select(int32_t index);
  bool Selectable(int32_t index) const;
  bool FindIn(MenuNode* node, int32_t id, MenuNode** found, int32_t* index) const;
  MenuItem* ItemByMode(int32_t item, int32_t mode) const;

  MenuTextWriter writer_;
  int32_t screenWidth_;
  int32_t screenHeight_;
  std::vector<std::unique_ptr<MenuNode>> nodes_;
  MenuNode* root_ = nullptr;
  MenuNode* current_ = nullptr;
  int32_t selected_ = -1;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t depth_ = 0;
  int32_t stack_[kMenuDepthLimit] = {};
  std::string path_[kMenuDepthLimit];
  std::vector<uint16_t> frame_;
  std::vector<uint16_t> snapshot_;
  DisplayProperties display_;
  MenuStatusInfo status_;
  bool open_ = false;
};
