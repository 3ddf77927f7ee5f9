/*
 * Decides whether an SDL window's desktop will honour a full-screen request. On X11 it reads two
 * root-window properties through RootAtoms: the window-manager check, whose presence shows a
 * window manager runs, and the supported list, searched for the full-screen state atom. Any other
 * window system is taken to honour it.
 */
#include "player/platform/sdl/desktop_full_screen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace {

// The atoms a property on the root window holds (at most `limit`).
std::vector<Atom> RootAtoms(Display* display, const char* name, Atom type, long limit) {
  std::vector<Atom> atoms;
  // Passing True only looks the atom up; if it was never interned, no such property can exist and
  // the list comes back empty.
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return atoms;
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, limit, False, type,
                         &actualType, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib hands 32-bit items over as longs.
    const long* items = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i) atoms.push_back(static_cast<Atom>(items[i]));
  }
  if (data != nullptr) XFree(data);
  return atoms;
}

}  // namespace

bool DesktopDoesFullScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    // When SDL cannot name the window system, or it is not X11, the desktop counts as one that
    // does.
    return true;
  }
  Display* display = info.info.x11.display;
  if (RootAtoms(display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).empty()) return false;
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  if (fullScreen == None) return false;
  for (Atom a : RootAtoms(display, "_NET_SUPPORTED", XA_ATOM, 1024)) {
    if (a == fullScreen) return true;
  }
  return false;
}
