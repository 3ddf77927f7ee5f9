/*
 * Keeps a tree of menu nodes, all owned by nodes_, built with AddMenuNode and AddMenuItem and
 * searched depth first by command identifier. Open copies the display into a private frame in
 * turned portrait order, keeps that copy as snapshot_, then draws the panel and copies it out.
 * Every full redraw after that (a submenu change or a message) first restores the snapshot, so an
 * older, wider panel never shows through. Step turns pen and key input into Select, EnterSubmenu,
 * LeaveSubmenu or a command, and reports a command only after Close has put the snapshot back.
 */
#include "player/ui/popup_menu.h"

#include <algorithm>
#include <cstring>

#include "common/format_text.h"
#include "player/core/input.h"

namespace {

// 6 x 12 glyphs, one byte a row, bit 0 the leftmost column.
constexpr uint8_t Row(int a = -1, int b = -1, int c = -1, int d = -1) {
  // Sets one bit for each given column, and -1 marks an unused argument; Row(1, 3, 4) sets bits 1,
  // 3 and 4, which gives 2 + 8 + 16 = 26.
  uint8_t r = 0;
  for (int col : {a, b, c, d}) {
    if (col >= 0) r = static_cast<uint8_t>(r | (1u << col));
  }
  return r;
}
// Twelve rows to match kTextHeight; Glyph draws each row 6 columns wide.
constexpr uint8_t kTickGlyph[12] = {0, 0, 0, 0, Row(4), Row(1, 3, 4), Row(1, 2, 3), Row(2), 0, 0, 0, 0};
constexpr uint8_t kArrowGlyph[12] = {0,          0,         0,         Row(1),       Row(1, 2),
                                     Row(1, 2, 3), Row(1, 2, 3, 4), Row(1, 2, 3), Row(1, 2), Row(1),
                                     0,          0};

constexpr int32_t kTextHeight = 12;
// Item i's row starts at 34 + 13 i, so item 2 starts at 60; a separator's lines sit at 40 + 13 i,
// in the middle of its row.
constexpr int32_t kFirstRow = 34;
constexpr int32_t kRowHeight = 13;
constexpr int32_t kGreyBlack = 0;
constexpr int32_t kGreyWhite = 255;
constexpr int32_t kGreyMid = 128;

const char kTopPath[] = "\xC4\xAF\xCC\xDF";  // "ﾄｯﾌﾟ"

// Counts bytes up to the first NUL, and Layout gives each byte 6 pixels.
int32_t ByteLength(const std::string& s) {
  return static_cast<int32_t>(std::strlen(s.c_str()));
}

// A null text becomes empty, and a longer text is cut to max bytes.
std::string Clip(const char* text, size_t max) {
  std::string s = text ? text : "";
  if (s.size() > max) s.resize(max);
  return s;
}

}  // namespace

// x runs along portrait rows and y along portrait columns, hence the swapped clamps; frame_ always
// holds a full portrait panel, whatever the screen size.
PopupMenu::PopupMenu(FontEngine& fonts, int32_t screenWidth, int32_t screenHeight)
    : writer_(fonts, DisplayProperties{}),
      screenWidth_(std::clamp(screenWidth, 1, kPortraitHeight)),
      screenHeight_(std::clamp(screenHeight, 1, kPortraitWidth)),
      frame_(static_cast<size_t>(kPortraitWidth) * kPortraitHeight, 0) {
  path_[0] = kTopPath;
}

// An index outside the parent's existing items gives null, so a submenu can only hang from an item
// that exists. A second call without a parent replaces root_ and current_, while the older nodes
// stay owned by nodes_.
MenuNode* PopupMenu::AddMenuNode(MenuNode* parent, int32_t index) {
  if (parent != nullptr && (index < 0 || index >= parent->count)) return nullptr;
  nodes_.push_back(std::make_unique<MenuNode>());
  MenuNode* node = nodes_.back().get();
  node->parent = parent;
  if (parent == nullptr) {
    root_ = node;
    current_ = node;
  } else {
    parent->items[index].submenu = node;
  }
  return node;
}

// Only commands keep their id; submenus and separators get 0, so FindMenuItem never finds them. A
// full node returns 0, the same value as the index of a first item.
int32_t PopupMenu::AddMenuItem(MenuNode* node, int32_t id, int32_t kind, const char* text) {
  if (node == nullptr) return -1;
  if (node->count >= kMenuItemLimit) return 0;
  MenuItem& item = node->items[node->count];
  item.kind = kind;
  item.id = kind == kMenuCommand ? id : 0;
  item.text = Clip(text, kMenuTextMax);
  item.flags = kMenuEnabled;
  item.submenu = nullptr;
  item.picture.reset();
  return node->count++;
}

// The first matching command in depth-first order wins; *found and *index are written only on a
// match.
bool PopupMenu::FindIn(MenuNode* node, int32_t id, MenuNode** found, int32_t* index) const {
  if (node == nullptr) return false;
  for (int32_t i = 0; i < node->count; ++i) {
    const MenuItem& item = node->items[i];
    if (item.kind == kMenuCommand && item.id == id) {
      *found = node;
      *index = i;
      return true;
    }
    if (item.submenu != nullptr && FindIn(item.submenu, id, found, index)) return true;
  }
  return false;
}

// A null start searches from root_, and either output may be null. On failure the outputs become
// null and -1, and a missing root_ simply gives false.
bool PopupMenu::FindMenuItem(int32_t id, MenuNode* start, MenuNode** node, int32_t* index) const {
  MenuNode* n = nullptr;
  int32_t i = -1;
  const bool found = FindIn(start != nullptr ? start : root_, id, &n, &i);
  if (node != nullptr) *node = found ? n : nullptr;
  if (index != nullptr) *index = found ? i : -1;
  return found;
}

MenuItem* PopupMenu::ItemById(int32_t id) const {
  MenuNode* node = nullptr;
  int32_t index = -1;
  if (!FindMenuItem(id, nullptr, &node, &index)) return nullptr;
  return &node->items[index];
}

// With the root-index bit set, the item is taken by position whatever its kind, so a submenu or
// separator can be ticked this way.
MenuItem* PopupMenu::ItemByMode(int32_t item, int32_t mode) const {
  if ((mode & kMenuByRootIndex) != 0) {
    if (root_ == nullptr || item < 0 || item >= root_->count) return nullptr;
    return &root_->items[item];
  }
  return ItemById(item);
}

void PopupMenu::SetMenuTicked(int32_t id, bool on, int32_t mode) {
  if (MenuItem* item = ItemByMode(id, mode)) {
    // Only the flag changes; nothing is redrawn until the item is next drawn.
    item->flags = on ? (item->flags | kMenuTicked) : (item->flags & ~kMenuTicked);
  }
}

void PopupMenu::SetMenuEnabled(int32_t id, bool on, int32_t mode) {
  if (MenuItem* item = ItemByMode(id, mode)) {
    item->flags = on ? (item->flags | kMenuEnabled) : (item->flags & ~kMenuEnabled);
  }
}

void PopupMenu::SetMenuText(int32_t id, const char* text) {
  if (MenuItem* item = ItemById(id)) item->text = Clip(text, kMenuTextMax);
}

void PopupMenu::SetMenuPicturePixels(int32_t id, const uint16_t* pixels, int32_t w, int32_t h) {
  MenuItem* item = ItemById(id);
  if (item == nullptr) return;
  // The picture needs one more column for its white line and two more rows for its edges, so a 640
  // x 480 screen allows at most 639 x 478.
  if (pixels == nullptr || w <= 0 || h <= 0 || w > screenWidth_ - 1 || h > screenHeight_ - 2) {
    item->picture.reset();
    item->flags &= ~kMenuHasPicture;
    return;
  }
  auto picture = std::make_unique<MenuPicture>();
  picture->width = w;
  picture->height = h;
  picture->pixels.resize(static_cast<size_t>(w) * h);
  // Source row 0 (the top) is stored last, making pixels bottom-up; ShowPicture turns them upright
  // again.
  for (int32_t row = 0; row < h; ++row) {
    std::copy_n(pixels + static_cast<size_t>(h - 1 - row) * w, w,
                picture->pixels.begin() + static_cast<ptrdiff_t>(row) * w);
  }
  picture->saved.resize(static_cast<size_t>(w + 1) * (h + 2));
  item->picture = std::move(picture);
  item->flags |= kMenuHasPicture;
}

// --- Drawing -------------------------------------------------------------------

uint16_t PopupMenu::FramePixel(int32_t x, int32_t y) const {
  // Reads 0 outside the screen.
  if (!Inside(x, y)) return 0;
  return frame_[Index(x, y)];
}

// Fills a half-open rectangle clipped to the screen; y is the inner loop because Index makes each
// column x one contiguous run in frame_.
void PopupMenu::Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, screenWidth_);
  y1 = std::min(y1, screenHeight_);
  for (int32_t x = x0; x < x1; ++x) {
    for (int32_t y = y0; y < y1; ++y) At(x, y) = colour;
  }
}

// Bit c of row r sets pixel (x + c, y + r), clipped pixel by pixel.
void PopupMenu::Glyph(const uint8_t rows[12], int32_t x, int32_t y, uint16_t colour) {
  for (int32_t r = 0; r < 12; ++r) {
    for (int32_t c = 0; c < 6; ++c) {
      if ((rows[r] >> c) & 1) {
        if (Inside(x + c, y + r)) At(x + c, y + r) = colour;
      }
    }
  }
}

std::string PopupMenu::PathText() const {
  std::string text = "[" + path_[0] + "]";
  for (int32_t level = 1; level <= depth_; ++level) text += "->[" + path_[level] + "]";
  // Version and rate are shown only at the root, on screens at least 640 wide, and when a version
  // text exists; the version is cut before its first '(', and a rate of 22050 gives 22.05.
  if (depth_ == 0 && screenWidth_ >= 640 && !status_.oggVersion.empty()) {
    std::string version = status_.oggVersion;
    const size_t paren = version.find('(');
    if (paren != std::string::npos) version.resize(paren);
    text += FormatString(" [Sablefin.ovl %s][%f2.2kHz]", version,
                         static_cast<double>(status_.outputRate) * 0.001);
  }
  return text;
}

std::string PopupMenu::StatusText() const {
  // A message replaces the whole status line.
  if (!status_.message.empty()) return status_.message;
  const LocalTime& t = status_.time;
  // Narrow screens leave out the memory and storage figures; shifting by 20 gives whole megabytes,
  // so 3 GiB shows as 3072.
  if (screenWidth_ < 640) {
    return FormatString("[%z4-%z2-%z2 %z2:%z2][%d%c]", t.year, t.month, t.day, t.hour, t.minute,
                        status_.batteryPercent, '%');
  }
  return FormatString("[%z4-%z2-%z2 %z2:%z2][%d%c][%dMB(%d%c)][%dMB]", t.year, t.month, t.day,
                      t.hour, t.minute, status_.batteryPercent, '%',
                      static_cast<long long>(status_.freeMemoryBytes >> 20), status_.memoryLoad,
                      '%', static_cast<long long>(status_.freeStorageBytes >> 20));
}

void PopupMenu::Layout() {
  // The header and status line get one byte of padding on each side (+2), and items get +4 to
  // leave room for the tick and the arrow, at 6 pixels a byte, capped to the screen.
  int32_t w = std::max(6 * (ByteLength(PathText()) + 2), 6 * (ByteLength(StatusText()) + 2));
  for (int32_t i = 0; i < current_->count; ++i) {
    w = std::max(w, 6 * (ByteLength(current_->items[i].text) + 4));
  }
  width_ = std::min(w, screenWidth_);
  // 13 rows per item plus 40 for the header and the bottom margin, so 5 items give a height of
  // 105.
  height_ = std::min(kRowHeight * current_->count + 40, screenHeight_);
}

void PopupMenu::DrawItem(int32_t i, bool highlighted) {
  const MenuItem& item = current_->items[i];
  const int32_t y = kFirstRow + kRowHeight * i;
  if (item.kind == kMenuSeparator) {
    Fill(12, 40 + kRowHeight * i, width_ - 12, 41 + kRowHeight * i, kMenuShade);
    Fill(12, 41 + kRowHeight * i, width_ - 12, 42 + kRowHeight * i, kMenuWhite);
    return;
  }
  const bool enabled = (item.flags & kMenuEnabled) != 0;
  if (highlighted) {
    Fill(11, y, width_ - 11, y + 13, kMenuHighlight);
    DrawMenuText(writer_, frame_.data(), item.text.c_str(), 12, y, kGreyWhite, kTextHeight);
  } else if (enabled) {
    DrawMenuText(writer_, frame_.data(), item.text.c_str(), 12, y, kGreyBlack, kTextHeight);
  } else {
    // A disabled item is drawn twice, white one pixel right and down and then grey on top, which
    // gives the engraved look its glyphs share.
    DrawMenuText(writer_, frame_.data(), item.text.c_str(), 13, y + 1, kGreyWhite, kTextHeight);
    DrawMenuText(writer_, frame_.data(), item.text.c_str(), 12, y, kGreyMid, kTextHeight);
  }
  auto glyph = [&](const uint8_t rows[12], int32_t x) {
    if (enabled) {
      Glyph(rows, x, y, kMenuBlack);
    } else {
      Glyph(rows, x, y, kMenuShade);
      Glyph(rows, x + 1, y + 1, kMenuWhite);
    }
  };
  if (item.kind == kMenuSubmenu) glyph(kArrowGlyph, width_ - 10);
  if ((item.flags & kMenuTicked) != 0) glyph(kTickGlyph, 4);
}

void PopupMenu::DrawPanel() {
  Layout();
  const int32_t w = width_, h = height_;
  // The bevel: a face fill, white inner top and left lines, dark grey inner bottom and right
  // lines, and a black outer bottom and right edge.
  Fill(0, 0, w, h, kMenuFace);
  Fill(1, 1, w - 1, 2, kMenuWhite);
  Fill(1, 1, 2, h - 1, kMenuWhite);
  Fill(1, h - 2, w - 1, h - 1, kMenuDarkGrey);
  Fill(w - 2, 1, w - 1, h - 1, kMenuDarkGrey);
  Fill(0, h - 1, w, h, kMenuBlack);
  Fill(w - 1, 0, w, h, kMenuBlack);
  DrawMenuText(writer_, frame_.data(), StatusText().c_str(), 6, 4, kGreyBlack, kTextHeight);
  DrawMenuText(writer_, frame_.data(), PathText().c_str(), 6, 16, kGreyBlack, kTextHeight);
  if (w != 12) {
    Fill(6, 29, w - 6, 30, kMenuShade);
    Fill(6, 30, w - 6, 31, kMenuWhite);
  }
  // Every item is drawn unhighlighted, so callers restore the selection themselves.
  for (int32_t i = 0; i < current_->count; ++i) DrawItem(i, false);
}

void PopupMenu::ShowPicture(MenuItem& item, bool on) {
  MenuPicture* p = item.picture.get();
  if (p == nullptr || (item.flags & kMenuHasPicture) == 0) return;
  const int32_t w = p->width, h = p->height;
  // The picture sits in the top-right corner, with one white column on its left and two edge rows
  // below it.
  const int32_t left = screenWidth_ - 1 - w;  // the white line's column
  // The covered area: columns left .. W - 1, rows 0 .. h + 1.
  size_t k = 0;
  // Showing saves the covered area and hiding writes it back in the same order, so k indexes the
  // same pixel both times; a picture has to be shown before it is hidden.
  for (int32_t y = 0; y < h + 2; ++y) {
    for (int32_t x = left; x < screenWidth_; ++x, ++k) {
      if (on) {
        p->saved[k] = At(x, y);
      } else {
        At(x, y) = p->saved[k];
      }
    }
  }
  if (on) {
    for (int32_t y = 0; y < h; ++y) {
      // Rows are stored bottom-up, so screen row y reads stored row h - 1 - y.
      const uint16_t* row = p->pixels.data() + static_cast<size_t>(h - 1 - y) * w;
      for (int32_t x = 0; x < w; ++x) At(screenWidth_ - w + x, y) = row[x];
    }
    Fill(left, 0, left + 1, h + 1, kMenuWhite);
    Fill(left, h, screenWidth_, h + 1, kMenuPictureEdge);
    Fill(left, h + 1, screenWidth_, h + 2, kMenuBlack);
  }
  CopyToScreen(left, 0, screenWidth_, h + 2);
}

void PopupMenu::Highlight(int32_t index, bool on) {
  // An index out of range, such as -1, does nothing, which lets Select pass -1.
  if (index < 0 || index >= current_->count) return;
  MenuItem& item = current_->items[index];
  if (item.kind == kMenuSeparator || (item.flags & kMenuEnabled) == 0) return;
  const int32_t y = kFirstRow + kRowHeight * index;
  // Unhighlighting repaints the face first, because DrawItem draws on top of what is already
  // there.
  if (!on) Fill(11, y, width_ - 11, y + 13, kMenuFace);
  DrawItem(index, on);
  ShowPicture(item, on);
}

void PopupMenu::CopyToScreen(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const DisplayProperties& d = display_;
  // Without a display address nothing is copied.
  if (d.address == nullptr) return;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, screenWidth_);
  y1 = std::min({y1, screenHeight_, d.width});
  for (int32_t x = x0; x < x1; ++x) {
    // Frame column x is display row kPortraitHeight - 1 - x, and y is clamped to the display width
    // because it runs along a display row; the strides are in bytes, so each pixel is copied with
    // memcpy.
    const int32_t row = kPortraitHeight - 1 - x;
    if (row < 0 || row >= d.height) continue;
    uint8_t* line = d.address + static_cast<ptrdiff_t>(row) * d.yStep;
    const uint16_t* from = frame_.data() + Index(x, 0);
    for (int32_t y = y0; y < y1; ++y) {
      std::memcpy(line + static_cast<ptrdiff_t>(y) * d.xStep, from + y, sizeof(uint16_t));
    }
  }
}

// --- Opening and closing -----------------------------------------------------------

bool PopupMenu::Open(const DisplayProperties& display, const MenuStatusInfo& status) {
  // Refuses when the menu is already open or has no tree.
  if (open_ || root_ == nullptr) return false;
  display_ = display;
  status_ = status;
  current_ = root_;
  selected_ = -1;
  depth_ = 0;
  path_[0] = kTopPath;
  // Cleared first, so any part the display does not cover stays at 0; the pixels are read back
  // with the same turned mapping that CopyToScreen writes.
  std::fill(frame_.begin(), frame_.end(), 0);
  if (display_.address != nullptr) {
    for (int32_t x = 0; x < screenWidth_; ++x) {
      const int32_t row = kPortraitHeight - 1 - x;
      if (row < 0 || row >= display_.height) continue;
      const uint8_t* line = display_.address + static_cast<ptrdiff_t>(row) * display_.yStep;
      for (int32_t y = 0; y < std::min(screenHeight_, display_.width); ++y) {
        std::memcpy(&At(x, y), line + static_cast<ptrdiff_t>(y) * display_.xStep,
                    sizeof(uint16_t));
      }
    }
  }
  // This copy is what every full redraw and Close restore.
  snapshot_ = frame_;
  DrawPanel();
  CopyPanel();
  open_ = true;
  return true;
}

void PopupMenu::Close() {
  if (!open_) return;
  // Frees the snapshot's memory and clears the message, so the next Open shows the status line
  // again.
  frame_ = snapshot_;
  CopyAll();
  snapshot_.clear();
  snapshot_.shrink_to_fit();
  status_.message.clear();
  open_ = false;
}

void PopupMenu::ShowMessage(const std::string& text) {
  status_.message = text;
  if (!open_) return;
  const int32_t keep = selected_;
  frame_ = snapshot_;
  DrawPanel();
  // Resetting selected_ stops Select from returning early, so the kept item is highlighted again
  // on the fresh panel.
  selected_ = -1;
  Select(keep);
  CopyAll();
}

// --- Selection -------------------------------------------------------------------

bool PopupMenu::Selectable(int32_t index) const {
  // No bounds check; callers pass 0 .. count - 1.
  const MenuItem& item = current_->items[index];
  return item.kind != kMenuSeparator && (item.flags & kMenuEnabled) != 0;
}

void PopupMenu::Select(int32_t index) {
  // Reselecting the same item draws nothing; otherwise only the panel is copied out, because
  // ShowPicture copies the picture area itself.
  if (index == selected_) {
    return;
  }
  Highlight(selected_, false);
  selected_ = index;
  Highlight(selected_, true);
  CopyPanel();
}

void PopupMenu::MoveDown() {
  const int32_t n = current_->count;
  for (int32_t step = 1; step <= n; ++step) {
    // Wraps around, and with no selection starts at item 0; each item is tried once, so a menu
    // with no selectable item keeps its state. With 5 items, 3 selected and item 4 a separator,
    // item 0 is chosen.
    const int32_t i = selected_ < 0 ? step - 1 : (selected_ + step) % n;
    if (Selectable(i)) {
      if (i != selected_) Select(i);
      return;
    }
  }
}

void PopupMenu::MoveUp() {
  const int32_t n = current_->count;
  for (int32_t step = 1; step <= n; ++step) {
    // With no selection the search starts at the last item.
    const int32_t i = selected_ < 0 ? n - step : (selected_ - step + n) % n;
    if (Selectable(i)) {
      if (i != selected_) Select(i);
      return;
    }
  }
}

bool PopupMenu::EnterSubmenu() {
  // path_ and stack_ hold kMenuDepthLimit entries, so at most 7 levels sit below the root.
  if (!navigationEnabled || selected_ < 0 || depth_ + 1 >= kMenuDepthLimit) return false;
  MenuItem& item = current_->items[selected_];
  if (item.kind != kMenuSubmenu || item.submenu == nullptr) return false;
  // Remembers the parent's selection so LeaveSubmenu can highlight it again.
  stack_[depth_] = selected_;
  ++depth_;
  path_[depth_] = Clip(item.text.c_str(), kMenuPathMax);
  current_ = item.submenu;
  selected_ = -1;
  frame_ = snapshot_;
  DrawPanel();
  CopyAll();
  return true;
}

bool PopupMenu::LeaveSubmenu() {
  if (!navigationEnabled || depth_ == 0 || current_->parent == nullptr) return false;
  current_ = current_->parent;
  --depth_;
  selected_ = -1;
  frame_ = snapshot_;
  DrawPanel();
  const int32_t back = stack_[depth_];
  // Set directly rather than through Select, because the fresh panel has nothing to unhighlight.
  selected_ = back;
  Highlight(selected_, true);
  CopyAll();
  return true;
}

int32_t PopupMenu::HitTest(int32_t x, int32_t y) const {
  for (int32_t i = 0; i < current_->count; ++i) {
    // An item's hit zone spans x 11 .. width - 12 and 13 rows; rows start at 34, so the header
    // test at y 32 or less never overlaps an item.
    if (x > 10 && x < width_ - 11 && y >= kFirstRow + kRowHeight * i &&
        y < kFirstRow + 13 + kRowHeight * i) {
      return i;
    }
  }
  if (x >= 0 && x <= width_ && y <= 32) return kHitHeader;
  if (x <= width_ && y <= height_) return kHitPanel;
  return kHitOutside;
}

bool PopupMenu::Step(InputState& in, int32_t* command) {
  *command = 0;
  if (!open_) return false;
  // The item stays valid after Close, since Close leaves the tree alone; only a command reports
  // its id.
  auto execute = [&](int32_t index) {
    const MenuItem& item = current_->items[index];
    Close();
    if (item.kind == kMenuCommand) *command = item.id;
  };
  auto leaveOrClose = [&] {
    // At the root, or when leaving is refused because navigation is disabled, the menu closes.
    if (depth_ == 0 || !LeaveSubmenu()) Close();
  };
  // A press or a held pen only selects; a release acts: on an item it runs the item, outside the
  // panel it closes, and on the header it goes up a level. A pen frame returns before any key is
  // read.
  if (in.tap || in.release || in.stylusHeld) {
    const bool released = in.release != 0;
    in.tap = 0;
    in.release = 0;
    const int32_t hit = HitTest(in.stylusX, in.stylusY);
    if (hit < 0) {
      Select(-1);
      if (released && hit == kHitOutside) Close();
      if (released && hit == kHitHeader) leaveOrClose();
    } else if (!Selectable(hit)) {
      Select(-1);
    } else if (released) {
      if (current_->items[hit].kind == kMenuSubmenu) {
        Select(hit);
        EnterSubmenu();
      } else {
        execute(hit);
      }
    } else {
      Select(hit);
    }
    return open_;
  }
  auto take = [&](int32_t count) {
    const bool pressed = in.counts[count] > 0;
    in.counts[count] = 0;
    return pressed;
  };
  if (take(kCountUp)) MoveUp();
  if (take(kCountDown)) MoveDown();
  if (take(kCountLeft)) leaveOrClose();
  // open_ is checked again because an earlier key may have closed the menu.
  if (open_ && take(kCountRight) && selected_ >= 0) {
    if (current_->items[selected_].kind == kMenuSubmenu) {
      EnterSubmenu();
    } else {
      execute(selected_);
    }
  }
  // Confirm enters a submenu as the right key does; a command it carries out.
  if (open_ && take(kCountC) && selected_ >= 0) {
    if (current_->items[selected_].kind == kMenuSubmenu) {
      EnterSubmenu();
    } else {
      execute(selected_);
    }
  }
  if (open_ && take(kCountA)) leaveOrClose();
  if (open_ && take(kCountB)) Close();
  // Whatever the menu did not act on is not carried into the game.
  for (int32_t& count : in.counts) count = 0;
  return open_;
}
