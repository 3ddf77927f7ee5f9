/*
 * Checks the popup menu on its own: how nodes and items are added and searched, how the selection
 * moves past separators and disabled items, what keys and pen taps do at each depth, where the hit
 * areas lie, and what the header's path and status lines show. Most tests build small trees on a
 * headless platform and open them with the fixed status, so the status text is always the same.
 * The tests on menu identifiers and on the header at depth two use the whole tree from MenuHarness
 * instead.
 */
#include "player/ui/popup_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_harness.h"
#include "player/core/input.h"

namespace {

using namespace menu_id;

TEST(MenuTree, NodesHoldTwentyItemsAndSearchDepthFirst) {
  HeadlessPlatform platform{PlatformOptions{}};
  PopupMenu menu(platform.Fonts());
  // With no node to add to, AddMenuItem returns -1.
  EXPECT_EQ(menu.AddMenuItem(nullptr, 1, kMenuCommand, "x"), -1);
  MenuNode* root = menu.AddMenuNode(nullptr, 0);
  ASSERT_EQ(menu.root(), root);
  const int32_t sub = menu.AddMenuItem(root, 0, kMenuSubmenu, "sub");
  // AddMenuNode with a parent and an item index hangs the new node under that submenu item.
  MenuNode* child = menu.AddMenuNode(root, sub);
  menu.AddMenuItem(child, 7, kMenuCommand, "in the submenu");
  menu.AddMenuItem(root, 7, kMenuCommand, "after the submenu");
  // The submenu is searched right after its item, before the root's next item.
  MenuNode* node = nullptr;
  int32_t index = -1;
  ASSERT_TRUE(menu.FindMenuItem(7, nullptr, &node, &index));
  EXPECT_EQ(node, child);
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(menu.FindMenuItem(8, nullptr, &node, &index));
  // A failed search also clears the node it returns.
  EXPECT_EQ(node, nullptr);
  // Start nodes limit the search.
  ASSERT_TRUE(menu.FindMenuItem(7, child, &node, &index));
  EXPECT_EQ(node, child);

  // The child already holds one item, so this fills it up to kMenuItemLimit with indices 1 through
  // 19.
  for (int32_t i = child->count; i < kMenuItemLimit; ++i) {
    EXPECT_EQ(menu.AddMenuItem(child, 100 + i, kMenuCommand, "x"), i);
  }
  // A full node adds nothing: the call returns 0, the count stays at the limit, identifier 200 is
  // not found and item 0 is unchanged.
  EXPECT_EQ(menu.AddMenuItem(child, 200, kMenuCommand, "twenty-first"), 0);
  EXPECT_EQ(child->count, kMenuItemLimit);
  EXPECT_EQ(menu.ItemById(200), nullptr);
  EXPECT_EQ(child->items[0].text, "in the submenu");
}

// Identifiers from 40192 on carry the bit of the root-index mode; a radio
// routine over them must never mark the root's items.
TEST(MenuTree, IdentifiersWithTheRootIndexBitMarkTheirOwnItems) {
  MenuHarness h;
  // Identifiers 40194 and 40290 both carry the root-index bit, yet ticking them must not tick any
  // root item.
  SetSettingAndMark(h.menu.get(), h.engine.settings, kSettingVoiceCutMode, 1);  // 40194
  SetSettingAndMark(h.menu.get(), h.engine.settings, kSettingMascotVoice, 14);  // 40290
  for (int32_t i = 0; i < h.menu->root()->count; ++i) {
    EXPECT_EQ(h.menu->root()->items[i].flags & kMenuTicked, 0u) << "root item " << i;
  }
  EXPECT_TRUE(h.Ticked(kVoiceCutFirst + 1));
  EXPECT_TRUE(h.Ticked(kMascotVoiceFirst + 14));
  // Only with kMenuByRootIndex does the number mean a root index: root item 2 is ticked.
  h.menu->SetMenuTicked(2, true, kMenuByRootIndex);
  EXPECT_NE(h.menu->root()->items[2].flags & kMenuTicked, 0u);
}

// A node of: command, separator, disabled command, submenu, command, separator.
struct SelectionFixture {
  // The items are indexed 0 to 5: command id 1, separator, disabled command id 2, submenu, command
  // id 3, separator; the menu is opened with nothing selected.
  HeadlessPlatform platform{PlatformOptions{}};
  PopupMenu menu{platform.Fonts()};
  SelectionFixture() {
    MenuNode* root = menu.AddMenuNode(nullptr, 0);
    menu.AddMenuItem(root, 1, kMenuCommand, "zero");
    menu.AddMenuItem(root, 0, kMenuSeparator, "");
    menu.AddMenuItem(root, 2, kMenuCommand, "two (disabled)");
    const int32_t sub = menu.AddMenuItem(root, 0, kMenuSubmenu, "three");
    menu.AddMenuItem(root, 3, kMenuCommand, "four");
    menu.AddMenuItem(root, 0, kMenuSeparator, "");
    menu.SetMenuEnabled(2, false);
    MenuNode* child = menu.AddMenuNode(root, sub);
    menu.AddMenuItem(child, 4, kMenuCommand, "inner");
    menu.Open(DisplayProperties{}, FixedStatus());
  }
};

TEST(MenuSelection, SkipsSeparatorsAndDisabledItemsAndWraps) {
  const struct {
    const char* moves;  // 'u' up, 'd' down
    std::vector<int32_t> selections;
  } cases[] = {
      {"u", {4}},  // the last selectable item above the closing separator
      {"d", {0}},
      {"dddd", {0, 3, 4, 0}},
      {"duuu", {0, 4, 3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moves);
    SelectionFixture f;
    std::vector<int32_t> seen;
    for (const char* m = c.moves; *m != '\0'; ++m) {
      if (*m == 'u') {
        f.menu.MoveUp();
      } else {
        f.menu.MoveDown();
      }
      seen.push_back(f.menu.selected());
    }
    EXPECT_EQ(seen, c.selections);
  }
}

// The only command is disabled, so moves in either direction find nothing and the selection stays
// at -1.
TEST(MenuSelection, ANodeWithoutSelectableItemsKeepsNoSelection) {
  HeadlessPlatform platform{PlatformOptions{}};
  PopupMenu menu(platform.Fonts());
  MenuNode* root = menu.AddMenuNode(nullptr, 0);
  menu.AddMenuItem(root, 0, kMenuSeparator, "");
  menu.AddMenuItem(root, 9, kMenuCommand, "off");
  menu.SetMenuEnabled(9, false);
  ASSERT_TRUE(menu.Open(DisplayProperties{}, FixedStatus()));
  menu.MoveDown();
  menu.MoveUp();
  EXPECT_EQ(menu.selected(), -1);
}

// Keys, one frame each: what the menu does with them.
TEST(MenuSelection, KeysMoveEnterLeaveExecuteAndClose) {
  struct Press {
    InputCount key;
    int32_t depth;     // after the press; -1: closed
    int32_t selected;  // after the press
    int32_t command;
  };
  const struct {
    const char* name;
    std::vector<Press> presses;
  } cases[] = {
      {"right executes a command",
       {{kCountDown, 0, 0, 0}, {kCountRight, -1, 0, 1}}},
      {"right and confirm enter a submenu, left and cancel leave it",
       {{kCountUp, 0, 4, 0}, {kCountUp, 0, 3, 0}, {kCountRight, 1, -1, 0},
        {kCountLeft, 0, 3, 0}, {kCountC, 1, -1, 0}, {kCountA, 0, 3, 0}}},
      {"cancel at the root closes", {{kCountA, -1, -1, 0}}},
      {"left at the root closes", {{kCountLeft, -1, -1, 0}}},
      {"the menu key closes from a submenu",
       {{kCountUp, 0, 4, 0}, {kCountUp, 0, 3, 0}, {kCountRight, 1, -1, 0}, {kCountB, -1, -1, 0}}},
      {"confirm without a selection does nothing", {{kCountC, 0, -1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SelectionFixture f;
    for (const Press& p : c.presses) {
      InputState input;
      input.counts[p.key] = 1;
      int32_t command = -1;
      const bool open = f.menu.Step(input, &command);
      EXPECT_EQ(open, p.depth >= 0);
      if (open) {
        EXPECT_EQ(f.menu.depth(), p.depth);
        EXPECT_EQ(f.menu.selected(), p.selected);
      }
      // The command stays -1 except when an item is carried out or the menu closes.
      EXPECT_EQ(command, p.command);
      // Step clears the press it handled, so the same press is not acted on again in the next
      // frame.
      EXPECT_EQ(input.counts[p.key], 0) << "the press is used up";
    }
  }
}

TEST(MenuPen, HitRulesOfItemsHeaderPanelAndOutside) {
  SelectionFixture f;
  const int32_t w = f.menu.width(), h = f.menu.height();
  ASSERT_GT(w, 40);
  const struct {
    int32_t x, y, hit;
  } cases[] = {
      {11, 34, 0},          {10, 34, PopupMenu::kHitPanel},  // x must be above 10
      {w - 12, 46, 0},      {w - 11, 40, PopupMenu::kHitPanel},
      {20, 47, 1},          {20, 34 + 13 * 4, 4},
      {20, 32, PopupMenu::kHitHeader},  {w, 0, PopupMenu::kHitHeader},
      {20, 33, PopupMenu::kHitPanel},   {w, h, PopupMenu::kHitPanel},
      {w + 1, 10, PopupMenu::kHitOutside}, {20, h + 1, PopupMenu::kHitOutside},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(f.menu.HitTest(c.x, c.y), c.hit);
  }
}

// A press sets tap and stylusHeld; a release sets only release, which is what chooses items.
void Pen(PopupMenu& menu, int32_t x, int32_t y, bool release, int32_t* command) {
  InputState input;
  input.stylusX = x;
  input.stylusY = y;
  if (release) {
    input.release = 1;
  } else {
    input.tap = 1;
    input.stylusHeld = 1;
  }
  menu.Step(input, command);
}

TEST(MenuPen, PressHighlightsReleaseChoosesAndTheHeaderLeaves) {
  SelectionFixture f;
  int32_t command = 0;
  // Pressing on the disabled item highlights nothing.
  Pen(f.menu, 20, 34 + 13 * 2 + 5, false, &command);  // the disabled item
  EXPECT_EQ(f.menu.selected(), -1);
  Pen(f.menu, 20, 34 + 13 * 4 + 5, false, &command);
  EXPECT_EQ(f.menu.selected(), 4);
  // Releasing on the submenu item enters it, whatever the highlight was.
  Pen(f.menu, 20, 34 + 13 * 3 + 5, true, &command);  // released on the submenu
  EXPECT_EQ(f.menu.depth(), 1);
  // Releasing on the header leaves the submenu and restores the submenu item as the selection.
  Pen(f.menu, 20, 10, true, &command);  // the header leaves it
  EXPECT_EQ(f.menu.depth(), 0);
  EXPECT_EQ(f.menu.selected(), 3);
  // Releasing on item 0 carries out id 1 and closes the menu.
  Pen(f.menu, 20, 34 + 5, true, &command);
  EXPECT_FALSE(f.menu.IsOpen());
  EXPECT_EQ(command, 1);

  SelectionFixture outside;
  // A press outside the menu keeps it open; only the release outside closes it, with command 0.
  Pen(outside.menu, 600, 400, false, &command);
  EXPECT_TRUE(outside.menu.IsOpen());
  Pen(outside.menu, 600, 400, true, &command);
  EXPECT_FALSE(outside.menu.IsOpen());
  EXPECT_EQ(command, 0);
}

TEST(MenuPen, TheHeaderTappedAtDepthTwoReturnsToTheEnteredItem) {
  MenuHarness h;
  ASSERT_TRUE(h.Open());
  const int32_t settings = h.RootIndex("設定");
  ASSERT_GE(settings, 0);
  int32_t command = 0;
  Pen(*h.menu, 20, 34 + 13 * settings + 5, true, &command);
  ASSERT_EQ(h.menu->depth(), 1);
  const int32_t voice = 2;  // "音声" in "設定"
  EXPECT_EQ(h.menu->current()->items[voice].text, Utf8ToSjis("音声"));
  Pen(*h.menu, 20, 34 + 13 * voice + 5, true, &command);
  ASSERT_EQ(h.menu->depth(), 2);
  EXPECT_EQ(h.menu->PathText(), Utf8ToSjis("[ﾄｯﾌﾟ]->[設定]->[音声]"));

  // A header tap at depth two returns to depth one with the entered item selected and that node
  // current.
  Pen(*h.menu, 30, 20, true, &command);
  EXPECT_EQ(h.menu->depth(), 1);
  EXPECT_EQ(h.menu->selected(), voice);
  EXPECT_EQ(h.menu->current(), h.menu->root()->items[settings].submenu);
  // The restored highlight is drawn: the bar's colour under the item's row.
  EXPECT_EQ(h.menu->FramePixel(11, 34 + 13 * voice), kMenuHighlight);
  Pen(*h.menu, 30, 20, true, &command);
  EXPECT_EQ(h.menu->depth(), 0);
  EXPECT_EQ(h.menu->selected(), settings);
  // A third header tap at the root closes the menu.
  Pen(*h.menu, 30, 20, true, &command);
  EXPECT_FALSE(h.menu->IsOpen());
}

TEST(MenuHeader, PluginVersionAndRateAtTheRootOnly) {
  const struct {
    int32_t screenWidth, rate;
    const char* version;
    const char* path;
    const char* status;
  } cases[] = {
      {640, 44100, "1.0 (built by the tests)", "[ﾄｯﾌﾟ] [Sablefin.ovl 1.0 ][44.10kHz]",
       "[2026-03-07 09:05][100%][512MB(37%)][2048MB]"},
      {640, 22050, "2.3", "[ﾄｯﾌﾟ] [Sablefin.ovl 2.3][22.05kHz]",
       "[2026-03-07 09:05][100%][512MB(37%)][2048MB]"},
      {640, 44100, "", "[ﾄｯﾌﾟ]", "[2026-03-07 09:05][100%][512MB(37%)][2048MB]"},
      {320, 44100, "1.0", "[ﾄｯﾌﾟ]", "[2026-03-07 09:05][100%]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    HeadlessPlatform platform{PlatformOptions{}};
    // The height is three quarters of the width: 480 for 640 and 240 for 320.
    PopupMenu menu(platform.Fonts(), c.screenWidth, c.screenWidth * 3 / 4);
    MenuNode* root = menu.AddMenuNode(nullptr, 0);
    const int32_t sub = menu.AddMenuItem(root, 0, kMenuSubmenu, "sub");
    menu.AddMenuItem(menu.AddMenuNode(root, sub), 1, kMenuCommand, "x");
    MenuStatusInfo status = FixedStatus();
    status.outputRate = c.rate;
    status.oggVersion = c.version;
    ASSERT_TRUE(menu.Open(DisplayProperties{}, status));
    EXPECT_EQ(menu.PathText(), Utf8ToSjis(c.path));
    EXPECT_EQ(menu.StatusText(), c.status);
    menu.MoveDown();
    ASSERT_TRUE(menu.EnterSubmenu());
    // Inside the submenu the path names the nodes, without the version and rate.
    EXPECT_EQ(menu.PathText(), Utf8ToSjis("[ﾄｯﾌﾟ]->[sub]"));
  }
}

}  // namespace
