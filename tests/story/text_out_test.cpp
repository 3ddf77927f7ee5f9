// The pages as text for a reader's tools, through the real player over the
// sample story: --text-out gets each page's line as it starts (speaker in
// brackets, no line-break marks, no ruby) and each choice's options, in the
// order the reader meets them; in a real window on an X server of the
// test's own (no other test's window takes the focus from it), COPY_PAGES
// puts each new page on the clipboard and Ctrl+C the page the reader was on
// when Ctrl went down, read back by an X client of the test's own while the
// player still runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x_test_input.h"
#include "own_x_server.h"
#include "sample_game_run.h"

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace sample_game;

// The lines of the sample story's first scene, read with taps through three
// pages, the first option and one more page.
const std::vector<std::string> kFirstLines = {
    "【悠真】「……朝か。」",
    "【明里】「おはよう！　遅刻するよ！」",
    "【明里】「ほら、早く起きて。今日から新学期だよ。」",
    "> 1. すぐに起きる | 2. もう少し寝る",
    "【歩美】「二人とも、おはよう。桜がきれいだね。」",
    "【千尋】「きゃっ、何の音？」",
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The taps of a reader: three pages, the first option (the first tap
// highlights it), then the next pages.
std::string ReaderTaps() {
  std::ostringstream s;
  for (int frame : {100, 180, 260}) s << frame << " tap 320 200\n" << frame + 1 << " release 320 200\n";
  for (int frame : {320, 340}) s << frame << " tap 320 195\n" << frame + 1 << " release 320 195\n";
  for (int frame : {560}) s << frame << " tap 320 200\n" << frame + 1 << " release 320 200\n";
  return s.str();
}

class TextOut : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("velvin-text-out-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(TextOut, EachPageAndChoiceIsOneLineInTheOrderRead) {
  const fs::path home = dir_ / "home";
  MakeHome(home);
  std::ofstream(dir_ / "input.txt") << ReaderTaps();
  const fs::path file = dir_ / "pages.txt";
  const fs::path out = dir_ / "stdout.txt";
  const struct {
    const char* where;
    std::string arg;
    fs::path read;
    std::string before;  // what the file held: kept, the lines come after it
  } cases[] = {
      {"a file", file.string(), file, "a line the reader kept\n"},
      {"standard output", "-", out, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    if (!c.before.empty()) std::ofstream(c.read) << c.before;
    ASSERT_EQ(RunCommand(kBin + "/velvin --home " + home.string() +
                         " --headless --scene s01_start --frames 640 --input " +
                         (dir_ / "input.txt").string() + " --text-out " + c.arg + " >" +
                         out.string() + " 2>" + (dir_ / "stderr.txt").string()),
              0)
        << ReadText(dir_ / "stderr.txt");
    std::vector<std::string> expected = Lines(c.before);
    expected.insert(expected.end(), kFirstLines.begin(), kFirstLines.end());
    EXPECT_EQ(Lines(ReadText(c.read)), expected);
    fs::remove_all(home / "data" / "save");  // the next run reads as anew
  }
}

TEST_F(TextOut, AFileThatCannotBeOpenedEndsWithCodeTwoAndItsName) {
  const std::string missing = (dir_ / "no-such-folder" / "pages.txt").string();
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"--text-out " + missing, "cannot open the text-out file " + missing},
      {"--text-out", "--text-out needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path err = dir_ / "stderr.txt";
    EXPECT_EQ(RunCommand(kBin + "/velvin --headless --frames 1 --home " + dir_.string() + " " +
                         c.args + " >/dev/null 2>" + err.string()),
              2);
    const std::string said = ReadText(err);
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_NE(said.find("usage: velvin"), std::string::npos) << said;
  }
  EXPECT_FALSE(fs::exists(missing));
}

// --- A real window --------------------------------------------------------------

// Waits until done holds, a minute at most (for a test that fails anyway).
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The test's own X client: keys through the test extension, and the
// clipboard asked of whoever holds it, as a paste would.
class XClient : public XTestInput {
 public:
  explicit XClient(const std::string& name) : XTestInput(name.c_str()) {
    if (display_ != nullptr) {
      window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    }
  }
  ~XClient() {
    if (display_ != nullptr) XDestroyWindow(display_, window_);
  }
  // The clipboard as UTF-8; empty when nobody holds it.
  std::string Clipboard() {
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    const Atom into = XInternAtom(display_, "VELVIN_TEST_PASTE", False);
    if (XGetSelectionOwner(display_, clipboard) == None) return {};
    XConvertSelection(display_, clipboard, utf8, into, window_, CurrentTime);
    XFlush(display_);
    XEvent e{};
    const bool answered = WaitFor([&] {
      return XCheckTypedWindowEvent(display_, window_, SelectionNotify, &e) == True;
    });
    if (!answered || e.xselection.property == None) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display_, window_, into, 0, LONG_MAX / 4, True, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
      text.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    return text;
  }

 private:
  Display* const display_ = display();
  Window window_ = 0;
};

// The player in a window over the sample story's first scene, ended by a
// kill in the terminal.
class WindowedPlayer {
 public:
  WindowedPlayer(const std::string& display, const fs::path& home, const fs::path& pages,
                 const std::string& extra) {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      const std::string command = "SDL_AUDIODRIVER=dummy exec " + kBin + "/velvin --scale 1 --home " +
                                  home.string() + " --scene s01_start --text-out " +
                                  pages.string() + " " + extra + " >/dev/null 2>/dev/null";
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~WindowedPlayer() {
    if (pid_ > 0) End();
  }
  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  // Ends the run as Ctrl+C in the terminal does; its exit code.
  int End() {
    kill(pid_, SIGINT);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

TEST_F(TextOut, TheClipboardTakesEachNewPageOrTheOneCtrlCCopies) {
  OwnXServer server(1280, 1024, false);
  if (!server.ok()) GTEST_SKIP() << server.why();
  XClient x(server.name());
  if (!x.ok()) GTEST_SKIP() << "the X server has no test extension";
  const fs::path home = dir_ / "home";
  MakeHome(home);
  const fs::path pages = dir_ / "pages.txt";
  const fs::path input = dir_ / "input.txt";
  // Two taps: the reader stays on the third page.
  std::ofstream(input) << "100 tap 320 200\n101 release 320 200\n180 tap 320 200\n181 release 320 200\n";
  auto pagesRead = [&](size_t n) { return Lines(ReadText(pages)).size() >= n; };

  {
    SCOPED_TRACE("COPY_PAGES=1: every page as it starts");
    std::ofstream(home / "velvin.cfg") << "[VELVIN]\r\nCOPY_PAGES=1\r\n";
    WindowedPlayer player(server.name(), home, pages, "--input " + input.string());
    ASSERT_TRUE(WaitFor([&] { return pagesRead(3) || !player.Running(); }));
    ASSERT_TRUE(player.Running());
    EXPECT_EQ(x.Clipboard(), kFirstLines[2]);
    EXPECT_EQ(player.End(), 0);
    // The player wrote its settings back and kept the reader's own key.
    const std::string cfg = ReadText(home / "velvin.cfg");
    EXPECT_NE(cfg.find("[MESSAGE_CONFIG]"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("[VELVIN]\r\nCOPY_PAGES=1\r\n"), std::string::npos) << cfg;
  }

  fs::remove(pages);
  fs::remove_all(home / "data" / "save");
  {
    SCOPED_TRACE("Ctrl+C: the page the reader was on when Ctrl went down");
    std::ofstream(home / "velvin.cfg", std::ios::trunc) << "";
    WindowedPlayer player(server.name(), home, pages, "");
    ASSERT_TRUE(WaitFor([&] { return pagesRead(1) || !player.Running(); }));
    ASSERT_TRUE(player.Running());
    EXPECT_EQ(x.Clipboard(), "") << "nothing is copied without the setting";
    x.PointAtCentre();
    // Ctrl is the skip key: held, it reads on to the choice, where skipping
    // stops; C pressed with it then copies the first page.
    x.Key(XK_Control_L, true);
    EXPECT_TRUE(WaitFor([&] { return pagesRead(4); })) << ReadText(pages);
    x.Key(XK_c, true);
    x.Key(XK_c, false);
    std::string copied;
    EXPECT_TRUE(WaitFor([&] {
      copied = x.Clipboard();
      return !copied.empty();
    }));
    x.Key(XK_Control_L, false);
    EXPECT_EQ(copied, kFirstLines[0]);
    EXPECT_EQ(Lines(ReadText(pages)),
              std::vector<std::string>(kFirstLines.begin(), kFirstLines.begin() + 4));
    EXPECT_EQ(player.End(), 0);
  }
}

}  // namespace
