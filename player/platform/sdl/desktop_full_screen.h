// Whether the desktop puts windows into full screen. SDL asks the window
// manager for it and takes for granted that it happened; on an X server with
// no window manager nothing happens, while SDL and its renderer take the
// window for the size of the screen.
#pragma once

struct SDL_Window;

// True when the window's desktop has a window manager that makes windows full
// screen: on X11, one that has named itself on the root window and lists the
// full-screen state among what it supports. A desktop other than X11 (Wayland)
// always does.
bool DesktopDoesFullScreen(SDL_Window* window);
