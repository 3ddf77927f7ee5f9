/*
 * Runs a private X display for tests. The constructor starts Xvfb as a child process, learns the
 * display number it chose through a pipe and, when asked, starts openbox on it and waits until
 * openbox manages the root window. Screen and FindWindow each open their own connection to that
 * display, read the root window's pixels or walk its window tree, and close it again. The
 * destructor ends openbox before Xvfb. ScopedEnvironment sets a variable and restores or removes
 * it when the guard is destroyed.
 */
#include "own_x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Windows come and go while the test looks at them; a window gone between
// two requests is no failure.
int IgnoreErrors(Display*, XErrorEvent*) {
  // This handler is installed only around FindWindow's search. Returning 0 lets Xlib carry on
  // instead of running its default handler, which ends the program.
  return 0;
}

bool OnPath(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  // command -v exits with 0 only when the shell finds the program.
  return std::system(command.c_str()) == 0;
}

void Stop(pid_t pid) {
  // This skips -1, the pid of a child never started; kill with 0 or -1 would signal the test's own
  // process group or every process it may signal. waitpid then reaps the child.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// The title of a window, from the desktop's UTF-8 name or the old one.
std::string Title(Display* display, Window window) {
  std::string title;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // This asks for up to 256 32-bit units of _NET_WM_NAME as UTF8_STRING, and the returned item
  // count is taken as the byte length.
  if (XGetWindowProperty(display, window, netName, 0, 256, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  // A window without _NET_WM_NAME falls back to WM_NAME through XFetchName.
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

bool Search(Display* display, Window window, const std::string& title, Window* found) {
  XWindowAttributes attributes;
  // A window counts only when its title matches and it is viewable, so an unmapped window with the
  // same title is passed over.
  if (Title(display, window) == title && XGetWindowAttributes(display, window, &attributes) != 0 &&
      attributes.map_state == IsViewable) {
    *found = window;
    return true;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // A window gone before XQueryTree yields no children and no hit.
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return false;
  bool hit = false;
  // The walk is depth first and stops at the first hit.
  for (unsigned int i = 0; i < count && !hit; ++i) hit = Search(display, children[i], title, found);
  if (children != nullptr) XFree(children);
  return hit;
}

}  // namespace

OwnXServer::OwnXServer(int width, int height, bool windowManager) : width_(width), height_(height) {
  if (!OnPath("Xvfb") || (windowManager && !OnPath("openbox"))) {
    why_ = windowManager ? "Xvfb and openbox are needed (scripts/install-deps)"
                         : "Xvfb is needed (scripts/install-deps)";
    return;
  }
  // Xvfb picks a free display number and writes it into the pipe once it
  // serves.
  int ready[2];
  if (pipe(ready) != 0) return;
  server_ = fork();
  if (server_ == 0) {
    close(ready[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    // The write end stays open across exec. Its number goes to -displayfd, where Xvfb writes the
    // display number and a newline once it serves.
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    // This is reached only when exec fails; _exit skips the exit handlers inherited from the test
    // process.
    _exit(127);
  }
  // The parent closes its own write end so read sees end of file if Xvfb exits without writing;
  // otherwise the loop below would block for good. After a failed fork nothing is read either, and
  // number stays empty.
  close(ready[1]);
  std::string number;
  char c = 0;
  while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  if (server_ < 0 || number.empty()) {
    why_ = "Xvfb did not start";
    return;
  }
  // For example, "99" read from the pipe names the display ":99".
  name_ = ":" + number;
  if (windowManager) {
    manager_ = fork();
    if (manager_ == 0) {
      setenv("DISPLAY", name_.c_str(), 1);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      execlp("openbox", "openbox", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (manager_ < 0 || !WaitForWindowManager()) {
      why_ = "openbox did not start";
      return;
    }
  }
  ok_ = true;
}

OwnXServer::~OwnXServer() {
  Stop(manager_);
  Stop(server_);
}

bool OwnXServer::WaitForWindowManager() {
  Display* display = XOpenDisplay(name_.c_str());
  if (display == nullptr) return false;
  // A window manager names itself on the root window once it manages it.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  bool up = false;
  // Polls every 20 ms for up to 60 seconds, giving up early once waitpid sees openbox has exited.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!up && std::chrono::steady_clock::now() < deadline &&
         waitpid(manager_, nullptr, WNOHANG) == 0) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success) {
      // One window id in the property means the manager has announced itself.
      up = count == 1;
    }
    if (data != nullptr) XFree(data);
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XCloseDisplay(display);
  return up;
}

std::vector<uint32_t> OwnXServer::Screen() const {
  std::vector<uint32_t> pixels;
  Display* display = XOpenDisplay(name_.c_str());
  if (display == nullptr) return pixels;
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), 0, 0, width_, height_, AllPlanes, ZPixmap);
  if (image != nullptr) {
    // The size is computed in size_t, and each pixel is masked to its low 24 bits, giving
    // 0xRRGGBB.
    pixels.resize(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        pixels[static_cast<size_t>(y) * width_ + x] =
            static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return pixels;
}

bool OwnXServer::FindWindow(const std::string& title, int* x, int* y, int* width,
                            int* height) const {
  Display* display = XOpenDisplay(name_.c_str());
  if (display == nullptr) return false;
  XErrorHandler previous = XSetErrorHandler(IgnoreErrors);
  Window found = 0;
  bool hit = Search(display, DefaultRootWindow(display), title, &found);
  if (hit) {
    XWindowAttributes attributes;
    Window child = 0;
    // XTranslateCoordinates gives the window's top-left corner in root coordinates. Width and
    // height are written only when both calls succeed.
    hit = XGetWindowAttributes(display, found, &attributes) != 0 &&
          XTranslateCoordinates(display, found, DefaultRootWindow(display), 0, 0, x, y, &child);
    if (hit) {
      *width = attributes.width;
      *height = attributes.height;
    }
  }
  // XSync makes the server report errors from the requests above while IgnoreErrors is still
  // installed, before the previous handler comes back.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return hit;
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
  // Remembers whether the variable was set and its old value, so the destructor can choose between
  // restoring it and removing it.
  const char* old = std::getenv(name);
  had_ = old != nullptr;
  if (had_) old_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (had_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}
