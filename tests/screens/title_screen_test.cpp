// The title screen in the whole player: the variant earned by the global
// variables, the logo and the animation up to the start prompt, the menu
// stepped by the keys and the pen, and the three ways into a new game.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../scene/scene_harness.h"
#include "player/imaging/image_slots.h"
#include "player/scene/layer.h"
#include "player/script/script_state.h"
#include "player/script/script_variables.h"
#include "screen_harness.h"

namespace {

void SetCells(ScriptVariables& v, const std::vector<int>& indices) {
  for (int index : indices) v.Set(CellOf(50, static_cast<uint16_t>(index)), 1);
}

struct VariantCase {
  const char* name;
  std::vector<int> cells;  // bank-50 cells set to 1
  int32_t override;
  int32_t variant;
  int32_t layout;
};

class TitleVariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(TitleVariantTest, FromTheGlobalVariables) {
  const VariantCase& c = GetParam();
  ScriptVariables v;
  SetCells(v, c.cells);
  const TitleVariantChoice got = ChooseTitleVariant(v, c.override);
  EXPECT_EQ(got.variant, c.variant);
  EXPECT_EQ(got.layout, c.layout);
}

const std::vector<int> kAllTen = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11};

INSTANTIATE_TEST_SUITE_P(
    Cells, TitleVariantTest,
    ::testing::Values(VariantCase{"nothing", {}, 0, 0, 0},
                      VariantCase{"one_pair", {4}, 0, 0, 0},
                      // Both cells of one pair still count one pair.
                      VariantCase{"one_pair_twice", {5, 6}, 0, 0, 0},
                      VariantCase{"two_pairs", {3, 11}, 0, 1, 0},
                      // Cell 7 belongs to no pair.
                      VariantCase{"cell_seven", {3, 7}, 0, 0, 0},
                      VariantCase{"all_four_pairs_not_all_ten", {3, 5, 8, 10}, 0, 1, 0},
                      VariantCase{"all_ten", kAllTen, 0, 2, 2},
                      VariantCase{"sixteen_and_seventeen", {16, 17}, 0, 3, 2},
                      VariantCase{"sixteen_alone", {16}, 0, 0, 0},
                      // The override picks the pictures; the layout stays earned.
                      VariantCase{"override_on_nothing", {}, 3, 2, 0},
                      VariantCase{"override_four", kAllTen, 4, 0, 2},
                      VariantCase{"override_one", {16, 17}, 1, 0, 2}),
    [](const ::testing::TestParamInfo<VariantCase>& info) { return info.param.name; });

// The sub-states a run passes through, each with the frame it began on.
std::vector<std::pair<int32_t, int64_t>> StatesOf(const std::string& input, int64_t frames,
                                                 const std::function<void(Engine&)>& setup) {
  std::vector<std::pair<int32_t, int64_t>> states;
  RunTitle(input, frames, setup, [&](const TitleFrame& f) {
    const int32_t state = f.engine.mode == kModeTitle ? f.engine.subState : 1000 + f.engine.mode;
    if (states.empty() || states.back().first != state) states.push_back({state, f.frame});
  });
  return states;
}

TEST(TitleScreen, AnimatesFromTheLogoToTheStartPromptAndWaits) {
  const auto states = StatesOf("", 600, nullptr);
  std::vector<int32_t> order;
  for (const auto& s : states) order.push_back(s.first);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11}));
  // Frames are 16 ms: the logo fades in over 500 ms and holds 1500 ms; the
  // scroll leaves its trail for 2500 ms.
  std::map<int32_t, int64_t> begun(states.begin(), states.end());
  EXPECT_EQ(begun[2] - begun[1], 32);
  EXPECT_EQ(begun[3] - begun[2], 94);
  EXPECT_EQ(begun[9] - begun[8], 157);
}

TEST(TitleScreen, FadedInLogoIsTheLogoPictureItself) {
  bool compared = false;
  RunTitle("", 60, nullptr, [&](const TitleFrame& f) {
    // The frame before holds state 2: the logo at full opacity.
    if (compared || f.engine.subState != 2) return;
    const Image* logo = f.scene.images.Get(10);
    ASSERT_NE(logo, nullptr);
    ASSERT_EQ(logo->width, 640u);
    ASSERT_EQ(logo->height, 480u);
    DumpFrame("title_logo.png", f.shown);
    EXPECT_TRUE(std::equal(f.shown.begin(), f.shown.end(), logo->pixels));
    compared = true;
  });
  EXPECT_TRUE(compared);
}

struct PromptCase {
  const char* name;
  std::vector<int> cells;
  uint64_t checksum;  // the start prompt, as looked at
  int32_t items;
};

class TitlePromptTest : public ::testing::TestWithParam<PromptCase> {};

TEST_P(TitlePromptTest, VariantPicturesAndMenuLayout) {
  const PromptCase& c = GetParam();
  uint64_t prompt = 0;
  int32_t items = 0;
  RunTitle("500 press C\n501 release C\n", 520,
           [&](Engine& e) { SetCells(e.script->variables, c.cells); },
           [&](const TitleFrame& f) {
             if (f.engine.subState == 11 && prompt == 0 && f.frame > 480) {
               prompt = FrameChecksum(f.shown);
               DumpFrame(std::string("title_prompt_") + c.name + ".png", f.shown);
             }
             if (f.engine.subState == kTitleMenuState) {
               items = 0;
               for (int32_t layer = 15; layer < 30; ++layer) items += f.scene.GetLayer(layer) != nullptr;
               DumpFrame(std::string("title_menu_") + c.name + ".png", f.shown);
             }
           });
  EXPECT_EQ(items, c.items);
  EXPECT_EQ(prompt, c.checksum) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Variants, TitlePromptTest,
    ::testing::Values(PromptCase{"variant0", {}, 17890999650934225970ull, 5}, PromptCase{"variant1", {3, 5}, 10779704553587289029ull, 5},
                      PromptCase{"variant2", kAllTen, 13247062757365950583ull, 7},
                      PromptCase{"variant3", {16, 17}, 13417852310788173901ull, 7}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return info.param.name; });

// Which item layers (15 on) show their highlighted picture (source x beyond 0).
std::vector<int32_t> Highlighted(const Scene& scene) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < 7; ++i) {
    const Layer* layer = scene.GetLayer(15 + i);
    if (layer != nullptr && layer->item.src.left > 0) out.push_back(i);
  }
  return out;
}

// The start prompt is waiting from frame 470 on; frame 500 confirms it.
constexpr const char* kPastPrompt = "500 press C\n501 release C\n";

TEST(TitleMenu, DownSelectsTheFirstItemThenUpTheLast) {
  std::map<int64_t, std::pair<int32_t, std::vector<int32_t>>> seen;
  RunTitle(std::string(kPastPrompt) + "510 press DOWN\n511 release DOWN\n"
                                      "520 press UP\n521 release UP\n",
           530, nullptr, [&](const TitleFrame& f) {
             if (f.frame == 505 || f.frame == 515 || f.frame == 525) {
               seen[f.frame] = {f.title.selected(), Highlighted(f.scene)};
             }
           });
  EXPECT_EQ(seen[505].first, kTitleItemNone);
  EXPECT_TRUE(seen[505].second.empty());
  EXPECT_EQ(seen[515].first, 0);
  EXPECT_EQ(seen[515].second, std::vector<int32_t>{0});
  // Layout 0: the fifth item is exit.
  EXPECT_EQ(seen[525].first, 4);
  EXPECT_EQ(seen[525].second, std::vector<int32_t>{4});
}

// A tap in the middle of an item's box, in the 640 x 480 picture.
std::string Tap(int frame, int32_t layout, int32_t item) {
  const ScreenBox b = TitleItemBox(layout, item);
  const int x = (b.x + b.width / 2) * 4 / 5, y = (b.y + b.height / 2) * 4 / 5;
  return std::to_string(frame) + " tap " + std::to_string(x) + " " + std::to_string(y) + "\n" +
         std::to_string(frame + 1) + " release " + std::to_string(x) + " " + std::to_string(y) +
         "\n";
}

struct NewGameCase {
  const char* name;
  std::vector<int> cells;
  std::string input;  // after the prompt
  const char* script;
  std::vector<int32_t> path;  // the sub-states from the menu into the game
};

class TitleNewGameTest : public ::testing::TestWithParam<NewGameCase> {};

TEST_P(TitleNewGameTest, StartsTheScenario) {
  const NewGameCase& c = GetParam();
  std::string script;
  std::vector<int32_t> path;
  RunTitle(std::string(kPastPrompt) + c.input, 720,
           [&](Engine& e) { SetCells(e.script->variables, c.cells); },
           [&](const TitleFrame& f) {
             if (f.engine.mode == kModeScript) {
               if (script.empty()) script = f.engine.script->name;
               return;
             }
             if (f.engine.subState >= kTitleMenuState &&
                 (path.empty() || path.back() != f.engine.subState)) {
               path.push_back(f.engine.subState);
             }
           });
  EXPECT_EQ(script, c.script);
  EXPECT_EQ(path, c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TitleNewGameTest,
    ::testing::Values(
        NewGameCase{"keys_first",
                    {},
                    "510 press DOWN\n511 release DOWN\n520 press C\n521 release C\n",
                    "s01_start",
                    {12, 13, 14, 15, 17}},
        // The first tap selects, the second confirms.
        NewGameCase{"pen_first", {}, Tap(510, 0, 0) + Tap(520, 0, 0), "s01_start",
                    {12, 13, 14, 15, 17}},
        NewGameCase{"pen_second", kAllTen, Tap(510, 2, 4) + Tap(520, 2, 4), "s21_second",
                    {12, 30, 31, 32, 34}},
        // Up from nothing reaches exit, once more the third scenario; the
        // right key confirms as well.
        NewGameCase{"keys_third",
                    {16, 17},
                    "510 press UP\n511 release UP\n520 press UP\n521 release UP\n"
                    "530 press RIGHT\n531 release RIGHT\n",
                    "s31_third",
                    {12, 40, 41, 42, 44}}),
    [](const ::testing::TestParamInfo<NewGameCase>& info) { return info.param.name; });

// Item 2 ("おまけ") opens the gallery (tests/screens/gallery_screen_test.cpp);
// its cancel comes back to the menu with the item still selected.
TEST(TitleMenu, ItemTwoOpensTheGalleryAndCancelComesBack) {
  int64_t titleSteps = 0;
  int32_t state = -1, selected = -1;
  std::vector<int32_t> lit;
  RunTitle(std::string(kPastPrompt) + Tap(510, 0, 2) + Tap(520, 0, 2) +
               "530 press A\n531 release A\n",
           560, nullptr, [&](const TitleFrame& f) {
             ++titleSteps;
             state = f.engine.mode == kModeTitle ? f.engine.subState : -f.engine.mode;
             selected = f.title.selected();
             lit = Highlighted(f.scene);
           });
  // The gallery's frames (from the second tap to the cancel) are not the
  // title's; the title goes on after them.
  EXPECT_GE(560 - titleSteps, 9);
  EXPECT_LE(560 - titleSteps, 12);
  EXPECT_EQ(state, kTitleMenuState);
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(lit, std::vector<int32_t>{2});
}

// A tap outside every item clears the selection; a second tap there does
// nothing either.
TEST(TitleMenu, TapOutsideClearsTheSelection) {
  int32_t selected = -1;
  RunTitle(std::string(kPastPrompt) + Tap(510, 0, 0) + "520 tap 20 20\n521 release 20 20\n" +
               "530 tap 20 20\n531 release 20 20\n",
           540, nullptr, [&](const TitleFrame& f) {
             selected = f.title.selected();
             EXPECT_EQ(f.engine.subState, f.frame <= 500 ? f.engine.subState : kTitleMenuState);
           });
  EXPECT_EQ(selected, kTitleItemNone);
}

}  // namespace

namespace {

// The exit item opens the question; what the dialog then does.
struct ExitCase {
  const char* name;
  std::string input;  // from frame 530, with the dialog open
  int32_t mode;       // the last mode a step ran in
  int32_t subState;
  bool closed;        // the run ended before its frame limit
};

class TitleExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(TitleExitTest, AsksAndActs) {
  const ExitCase& c = GetParam();
  int64_t last = 0;
  int32_t mode = -1, subState = -1;
  uint64_t dialog = 0;
  RunTitle(std::string(kPastPrompt) + Tap(510, 0, 4) + Tap(520, 0, 4) + c.input, 580, nullptr,
           [&](const TitleFrame& f) {
             last = f.frame;
             mode = f.engine.mode;
             subState = f.engine.subState;
             if (f.frame == 528) {
               EXPECT_EQ(f.engine.mode, kModeYesNo);
               EXPECT_EQ(f.dialog.question(), kQuestionExit);
               dialog = FrameChecksum(f.shown);
               DumpFrame("title_exit_question.png", f.shown);
             }
           });
  EXPECT_EQ(dialog, 547915975653905889ull);
  EXPECT_EQ(mode, c.mode);
  EXPECT_EQ(subState, c.subState);
  EXPECT_EQ(last < 570, c.closed) << last;
}

// Yes at (348, 331), no at (452, 331) in the 800 x 600 space.
INSTANTIATE_TEST_SUITE_P(
    Answers, TitleExitTest,
    ::testing::Values(
        ExitCase{"yes_ends_the_program", "530 tap 278 264\n531 release 278 264\n"
                                         "540 tap 278 264\n541 release 278 264\n",
                 kModeYesNo, 0, true},
        ExitCase{"a_single_tap_on_yes_only_selects", "530 tap 278 264\n531 release 278 264\n",
                 kModeYesNo, 0, false},
        ExitCase{"no_returns_to_the_menu", "530 press DOWN\n531 release DOWN\n"
                                           "540 press DOWN\n541 release DOWN\n"
                                           "550 press C\n551 release C\n",
                 kModeTitle, kTitleMenuState, false},
        ExitCase{"cancel_returns_to_the_menu", "530 press A\n531 release A\n", kModeTitle,
                 kTitleMenuState, false}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

}  // namespace
