// Smoke test of the converter's window; runs under Xvfb and is skipped
// without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "source_fixture.h"

#ifdef FERRULE_HAVE_DIALOG
#include "converter/app/wx/ferrule_dlg.h"

// The toolkit's font, D-Bus and GLib caches live until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  // Each line names one library whose caches the leak sanitizer would otherwise report at exit.
  return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:libgobject\nleak:libgtk\n"
         "leak:libgdk\nleak:libpango\nleak:libcairo\n";
}

namespace ferrule {
namespace {

// The small game with 150 more pictures, so that a conversion of it is still
// running when the test looks.
void BuildGameThatTakesAWhile(testing::TempFolder& game) {
  testing::BuildSmallGame(game);
  for (int i = 0; i < 150; ++i) {
    game.Write("many\\p" + std::to_string(i) + ".tqz",
               testing::SolidTqz(400, 300, {static_cast<uint8_t>(i), 90, 200}));
  }
}

// Brings up one wx application for the whole suite. Every test is skipped when DISPLAY is unset or
// empty, or when the application fails to start. Each test also points WINEPREFIX at an empty
// folder of its own.
class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    // Static, so the argument storage handed to wxEntryStart outlives this function.
    static int argc = 1;
    static char name[] = "test_converter_dialog";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp);
    // ready_ is set only when both the entry and the application's OnInit succeed;
    // TearDownTestSuite cleans up only then.
    ready_ = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
  }
  static void TearDownTestSuite() {
    if (ready_) wxEntryCleanup();
  }
  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "no display";
    // No Wine prefix: the folder starts empty.
    setenv("WINEPREFIX", prefix_.path().c_str(), 1);
  }

  template <class T>
  static T* Control(wxWindow& dialog, int id) {
    // Null when no child has the id or it is another kind of control; the choices loop asserts on
    // that.
    return dynamic_cast<T*>(dialog.FindWindow(id));
  }

  static bool ready_;
  // A fresh folder per test, so no user.reg is found there and the source folder starts empty.
  testing::TempFolder prefix_;
};

bool DialogTest::ready_ = false;

TEST_F(DialogTest, OpensWithTheDefaults) {
  CFerruleDlg dialog;
  dialog.Show();
  EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Ferrule[ver.1.00]Quarto専用コンバータ"));
  // The id, the selected index and the item count of each drop-down.
  const struct {
    int id;
    int selected;
    int count;
  } choices[] = {{kIdBgmBitRate, 3, 13}, {kIdBgmRate, 0, 2}, {kIdVoiceBitRate, 3, 13},
                 {kIdVoiceRate, 0, 2},   {kIdScreen, 1, 2},  {kIdQuality, 1, 4}};
  for (const auto& c : choices) {
    auto* choice = Control<wxChoice>(dialog, c.id);
    ASSERT_NE(choice, nullptr) << c.id;
    EXPECT_EQ(choice->GetSelection(), c.selected) << c.id;
    EXPECT_EQ(static_cast<int>(choice->GetCount()), c.count) << c.id;
  }
  EXPECT_EQ(Control<wxChoice>(dialog, kIdVoiceBitRate)->GetString(3), "32kbit");
  EXPECT_EQ(Control<wxChoice>(dialog, kIdQuality)->GetString(3),
            wxString::FromUTF8("最低画質(70)"));
  for (int id : {kIdStereo, kIdImages, kIdMusic, kIdVoices}) {
    EXPECT_TRUE(Control<wxCheckBox>(dialog, id)->GetValue()) << id;
  }
  EXPECT_TRUE(Control<wxRadioButton>(dialog, kIdMp3)->GetValue());
  EXPECT_FALSE(Control<wxRadioButton>(dialog, kIdOgg)->GetValue());
  EXPECT_TRUE(dialog.StatusText().empty());
  EXPECT_TRUE(dialog.SourceFolder().empty());
  // With no source folder the output root is the working directory, which the job tests below
  // switch to a temporary folder.
  EXPECT_EQ(dialog.OutputRoot(), std::filesystem::current_path().string());
  EXPECT_TRUE(Control<wxStaticText>(dialog, kIdMp3Version)->GetLabel().StartsWith("GOGO.DLL : "));
  EXPECT_TRUE(dialog.Mp3Present());
  EXPECT_TRUE(
      Control<wxStaticText>(dialog, kIdOggVersion)->GetLabel().StartsWith("OGGENC.DLL : OGG"));

  // The window's menu: a separator, then the version item.
  wxMenu* menu = dialog.SystemMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetMenuItemCount(), 2u);
  EXPECT_TRUE(menu->FindItemByPosition(0)->IsSeparator());
  EXPECT_EQ(menu->FindItemByPosition(1)->GetId(), kIdAbout);
  EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabel(),
            wxString::FromUTF8("Ferrule のﾊﾞｰｼﾞｮﾝ情報(&A)..."));
  // Big and small icons.
  const wxIconBundle& icons = dialog.GetIcons();
  ASSERT_EQ(icons.GetIconCount(), 2u);
  for (int size : {16, 32}) EXPECT_TRUE(icons.GetIconOfExactSize(size).IsOk()) << size;

  const JobParams p = dialog.CurrentParams();
  EXPECT_EQ(p.scalePercent, 80);
  EXPECT_EQ(p.qualityType, 2);
  EXPECT_EQ(p.encoder, 0);
  EXPECT_EQ(p.bgmStereo, 1);
  EXPECT_EQ(p.voiceStereo, 0);
  // Screen selection 1 gave 80 percent above; selection 0 gives 40.
  Control<wxChoice>(dialog, kIdScreen)->SetSelection(0);
  EXPECT_EQ(dialog.CurrentParams().scalePercent, 40);
}

TEST_F(DialogTest, StartChecksComeInOrder) {
  CFerruleDlg dialog;
  std::vector<wxString> warnings;
  // Warnings are collected instead of shown, so no modal box blocks the test.
  dialog.showWarning = [&](const wxString& text, const wxString&) { warnings.push_back(text); };
  testing::TempFolder notGame;

  // An empty folder: nothing happens.
  dialog.Start();
  // With no folder chosen, Start neither runs nor warns.
  EXPECT_FALSE(dialog.Running());
  EXPECT_TRUE(warnings.empty());

  // Without the MP3 library the warning comes even with OGG chosen.
  dialog.SetSourceFolder(notGame.path() + "/");
  // The trailing slash given to SetSourceFolder is gone from the folder box.
  EXPECT_EQ(Control<wxTextCtrl>(dialog, kIdFolder)->GetValue(), notGame.path());
  Control<wxRadioButton>(dialog, kIdOgg)->SetValue(true);
  dialog.SetMp3Present(false);
  // The MP3 check comes before the folder check: notGame is no game, yet the first warning names
  // the library.
  dialog.Start();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], wxString::FromUTF8("<< GOGO.DLL >>が見つかりませんでした。"));

  dialog.SetMp3Present(true);
  // With the library back, the folder check fails, since notGame holds none of the game's files.
  dialog.Start();
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[1], wxString::FromUTF8("『Quarto』のフォルダを指定して下さい。"));
  EXPECT_FALSE(dialog.Running());
}

TEST_F(DialogTest, RunsAJobAndClearsTheStatus) {
  testing::TempFolder game, output;
  testing::BuildSmallGame(game);
  const auto cwd = std::filesystem::current_path();
  // Output goes under the working directory, so the test moves into a temporary folder and moves
  // back at the end.
  std::filesystem::current_path(output.path());
  CFerruleDlg dialog;
  dialog.SetSourceFolder(game.path());
  // Images off leaves the sound conversions; with OGG chosen the music comes out as .ogg, checked
  // below.
  Control<wxCheckBox>(dialog, kIdImages)->SetValue(false);
  Control<wxRadioButton>(dialog, kIdOgg)->SetValue(true);
  dialog.Start();
  EXPECT_TRUE(dialog.Running());
  EXPECT_FALSE(dialog.FindWindow(kIdStart)->IsEnabled());
  // Tick stands in for the window's timer; up to 600 polls of 100 ms give the job a minute before
  // the checks.
  for (int i = 0; i < 600 && dialog.Running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    dialog.Tick();
  }
  EXPECT_FALSE(dialog.Running());
  EXPECT_TRUE(dialog.StatusText().empty());
  EXPECT_TRUE(dialog.FindWindow(kIdStart)->IsEnabled());
  EXPECT_TRUE(std::filesystem::exists(output.path() + "/data/bgm/000.ogg"));
  std::filesystem::current_path(cwd);
}

// While a conversion runs the status line shows the items done of all, the
// time spent and the time left (or that it is still being estimated).
TEST_F(DialogTest, StatusShowsTheCountAndTheTimeLeft) {
  testing::TempFolder game, output;
  BuildGameThatTakesAWhile(game);
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(output.path());
  CFerruleDlg dialog;
  dialog.SetSourceFolder(game.path());
  dialog.Start();
  ASSERT_TRUE(dialog.Running());
  dialog.Tick();
  const wxString status = dialog.StatusText();
  // The job may end before the first Tick, so the status is checked only while it still runs.
  if (dialog.Running()) {
    EXPECT_NE(status.Find(wxString::FromUTF8("変換データ数：")), wxNOT_FOUND) << status;
    EXPECT_NE(status.Find(" / "), wxNOT_FOUND) << status;
    EXPECT_NE(status.Find(wxString::FromUTF8("経過")), wxNOT_FOUND) << status;
    EXPECT_NE(status.Find(wxString::FromUTF8("残り")), wxNOT_FOUND) << status;
  }
  // Close stops the job; the loop waits for the worker so that the temporary folders outlive it.
  dialog.Close();
  for (int i = 0; i < 600 && dialog.Running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    dialog.Tick();
  }
  std::filesystem::current_path(cwd);
}

// Closing the window while a conversion runs stops the conversion; the window
// stays until the worker is gone and then closes, and the pack that was being
// written is abandoned whole.
TEST_F(DialogTest, ClosingWhileAJobRunsStopsItBeforeTheWindowGoes) {
  testing::TempFolder game, output;
  BuildGameThatTakesAWhile(game);
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(output.path());
  CFerruleDlg dialog;
  dialog.Show();
  dialog.SetSourceFolder(game.path());
  dialog.Start();
  ASSERT_TRUE(dialog.Running());
  // Close while running only marks the window as closing; it stays shown until a Tick sees the
  // worker gone.
  dialog.Close();
  EXPECT_TRUE(dialog.Closing());
  EXPECT_TRUE(dialog.IsShown());
  for (int i = 0; i < 600 && dialog.Running(); ++i) {
    EXPECT_TRUE(dialog.IsShown());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    dialog.Tick();
  }
  EXPECT_FALSE(dialog.Running());
  EXPECT_FALSE(dialog.IsShown());
  // The pack that was being written leaves neither its finished file nor a .part file in data.
  EXPECT_FALSE(std::filesystem::exists(output.path() + "/data/grpack_v.mlz"));
  for (const auto& f : std::filesystem::directory_iterator(output.path() + "/data")) {
    EXPECT_EQ(f.path().filename().string().find(".part"), std::string::npos) << f.path();
  }
  std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace ferrule
#else
TEST(Dialog, NotBuilt) {
  GTEST_SKIP() << "built without wxWidgets";
}
#endif
