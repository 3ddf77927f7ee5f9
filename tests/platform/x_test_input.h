// A test's own X client that moves the pointer, presses keys and buttons
// through the XTest extension, as a user would in a real window.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

class XTestInput {
 public:
  // The display named, or the one DISPLAY names when none is.
  explicit XTestInput(const char* display = nullptr) : display_(XOpenDisplay(display)) {}
  ~XTestInput() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XTestInput(const XTestInput&) = delete;
  XTestInput& operator=(const XTestInput&) = delete;

  bool ok() const {
    int event = 0, error = 0, major = 0, minor = 0;
    return display_ != nullptr &&
           XTestQueryExtension(display_, &event, &error, &major, &minor) == True;
  }
  void PointAtCentre() {
    const int screen = DefaultScreen(display_);
    XTestFakeMotionEvent(display_, screen, DisplayWidth(display_, screen) / 2,
                         DisplayHeight(display_, screen) / 2, CurrentTime);
    XSync(display_, False);
  }
  void Button(unsigned int button, bool down) {
    XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
    XSync(display_, False);
  }
  void Key(KeySym sym, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down ? True : False, CurrentTime);
    XSync(display_, False);
  }

 protected:
  Display* display() const { return display_; }

 private:
  Display* display_;
};
