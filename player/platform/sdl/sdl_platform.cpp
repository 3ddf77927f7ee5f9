#include "player/platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <sys/prctl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "player/platform/key_codes.h"
#include "player/platform/sdl/desktop_full_screen.h"
#include "player/platform/sdl/sdl_message_box.h"

namespace {

constexpr int32_t kPictureWidth = 640;
constexpr int32_t kPictureHeight = 480;

// Keyboard keys with a role beyond their own code. Several keys share one
// handheld button so that the usual desktop habits all work.
struct KeyAlias {
  SDL_Keycode key;
  uint16_t code;
};

constexpr KeyAlias kKeyAliases[] = {
    {SDLK_UP, kKeyCodeUp},          {SDLK_DOWN, kKeyCodeDown},
    {SDLK_LEFT, kKeyCodeLeft},      {SDLK_RIGHT, kKeyCodeRight},
    {SDLK_RETURN, kRoleOfEnter},      {SDLK_KP_ENTER, kRoleOfEnter},
    {SDLK_SPACE, kRoleOfSpace},       {SDLK_z, kKeyCodeButtonC},
    {SDLK_ESCAPE, kRoleOfEscape},     {SDLK_BACKSPACE, kRoleOfBackspace},
    {SDLK_x, kKeyCodeButtonA},        {SDLK_TAB, kRoleOfTab},
    {SDLK_m, kKeyCodeButtonB},        {SDLK_HOME, kRoleOfHome},
    {SDLK_s, kKeyCodeButtonStart},    {SDLK_PAGEUP, kKeyCodePageUp},
    {SDLK_PAGEDOWN, kKeyCodePageDown},
};

// SDL starts the desktop's message bus (for input methods and the screen
// saver) and the X server's GL driver, libraries that keep blocks for the life
// of the process on purpose and are unloaded before the leak checker runs. The
// checker is told to look away inside the calls into SDL that reach them, and
// only there: the player's own blocks are still checked.
class LeakCheckPause {
 public:
#if defined(__SANITIZE_ADDRESS__)
  LeakCheckPause() {
    __lsan_disable();
  }
  ~LeakCheckPause() {
    __lsan_enable();
  }
#else
  LeakCheckPause() {}
  ~LeakCheckPause() {}
#endif
};

// The largest whole scale whose window, with the window manager's frame, fits
// the desktop's usable area (the screen less its panels); 1 when not even two
// fit.
int32_t LargestScaleThatFits(int32_t usableWidth, int32_t usableHeight) {
  // The window manager's frame around the picture: a title bar and thin
  // borders.
  constexpr int32_t kFrameWidth = 16;
  constexpr int32_t kFrameHeight = 40;
  int32_t scale = 1;
  while ((scale + 1) * kPictureWidth + kFrameWidth <= usableWidth &&
         (scale + 1) * kPictureHeight + kFrameHeight <= usableHeight) {
    ++scale;
  }
  return scale;
}

}  // namespace

uint16_t KeyCodeForSdlKey(int32_t key) {
  for (const KeyAlias& alias : kKeyAliases) {
    if (alias.key == key) return alias.code;
  }
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint16_t>('0' + (key - SDLK_0));
  return 0;
}

int32_t DesktopInputForSdlKey(int32_t key, uint16_t modifiers) {
  switch (key) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return kDesktopCtrl;
    case SDLK_F11:
      return kDesktopF11;
    case SDLK_F12:
      return kDesktopF12;
    case SDLK_c:
      // Ctrl itself is the skip key and stays so: C while it is held copies
      // the page; C alone is the C key.
      return (modifiers & KMOD_CTRL) != 0 ? kDesktopCopyPage : 0;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return (modifiers & KMOD_ALT) != 0 ? kDesktopAltEnter : 0;
    default:
      return 0;
  }
}

void SdlPlatform::ToggleFullscreen() {
  EmulatedPlatform::ToggleFullscreen();
  if (window_ == nullptr) return;
  LeakCheckPause pause;
  ApplyFullscreen();
}

void SdlPlatform::ApplyFullscreen() {
  const bool on = options_.fullscreen;
  if (!selfFullscreen_ && DesktopDoesFullScreen(window_)) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  // No window manager to ask: the window itself covers the screen, and goes
  // back to where it was and its size. SDL and the renderer follow the
  // window's real size.
  if (on) {
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) != 0) {
      return;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    selfFullscreen_ = true;
  } else if (selfFullscreen_) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    selfFullscreen_ = false;
  }
}

uint16_t KeyCodeForControllerButton(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return kKeyCodeUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return kKeyCodeDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return kKeyCodeLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return kKeyCodeRight;
    case SDL_CONTROLLER_BUTTON_A:
      return kKeyCodeButtonC;
    case SDL_CONTROLLER_BUTTON_B:
      return kKeyCodeButtonA;
    case SDL_CONTROLLER_BUTTON_X:
    case SDL_CONTROLLER_BUTTON_Y:
    case SDL_CONTROLLER_BUTTON_BACK:
      return kKeyCodeButtonB;
    case SDL_CONTROLLER_BUTTON_START:
      return kKeyCodeButtonStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return kKeyCodePageUp;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return kKeyCodePageDown;
    default:
      return 0;
  }
}

int StickDirection(int16_t value, int previous) {
  constexpr int kPress = 16000;    // about half way out
  constexpr int kRelease = 12000;  // back below this lets go
  const int threshold = previous != 0 ? kRelease : kPress;
  if (value >= threshold) return 1;
  if (value <= -threshold) return -1;
  return 0;
}

SdlPlatform::SdlPlatform(const PlatformOptions& options) : EmulatedPlatform(options) {}

SdlPlatform::~SdlPlatform() {
  LeakCheckPause pause;
  DestroyMainWindow();
  if (initialised_) SDL_Quit();
}

bool SdlPlatform::Initialise(std::string* error) {
  LeakCheckPause pause;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    *error = SDL_GetError();
    return false;
  }
  initialised_ = true;
  // A missing controller subsystem only means no gamepad.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "velvin: no game controller support: %s\n", SDL_GetError());
  }
  return true;
}

int32_t SdlPlatform::ChooseScale() const {
  if (options_.scale > 0) return options_.scale;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return LargestScaleThatFits(usable.w, usable.h);
}

bool SdlPlatform::CreateMainWindow(const char* captionUtf8) {
  if (!initialised_) return false;
  LeakCheckPause pause;
  scale_ = ChooseScale();
  window_ = SDL_CreateWindow(captionUtf8, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kPictureWidth * scale_, kPictureHeight * scale_,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) return false;
  selfFullscreen_ = false;
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  // The logical size keeps the 4:3 aspect with bars in any window and turns
  // mouse positions into picture pixels.
  SDL_RenderSetLogicalSize(renderer_, kPictureWidth, kPictureHeight);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                               kPictureWidth, kPictureHeight);
  if (texture_ == nullptr) {
    DestroyMainWindow();
    return false;
  }
  // The renderer may have made the window anew, so full screen comes now: a
  // window manager is asked for it before the window shows; without one the
  // shown window is moved and sized.
  const bool managed = DesktopDoesFullScreen(window_);
  if (options_.fullscreen && managed) ApplyFullscreen();
  SDL_ShowWindow(window_);
  if (options_.fullscreen && !managed) ApplyFullscreen();
  windowAlive_ = true;
  foreground_ = true;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return true;
}

void SdlPlatform::SetCaption(const char* captionUtf8) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_, captionUtf8);
}

void SdlPlatform::DestroyMainWindow() {
  LeakCheckPause pause;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  windowAlive_ = false;
}

bool SdlPlatform::IsForeground() {
  return foreground_;
}

void SdlPlatform::BringToFront() {
  if (window_ == nullptr) return;
  SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

void SdlPlatform::ShowWindow() {
  if (window_ == nullptr) return;
  SDL_ShowWindow(window_);
  SDL_RestoreWindow(window_);
}

void SdlPlatform::MinimiseWindow() {
  // On the handheld the player gives the whole screen back. A desktop window
  // only does so when it covers the screen; otherwise it stays where it is.
  if (window_ != nullptr && options_.fullscreen) SDL_MinimizeWindow(window_);
}

void SdlPlatform::MinimiseToBackground() {
  if (window_ != nullptr) SDL_MinimizeWindow(window_);
  foreground_ = false;
}

uint32_t SdlPlatform::Milliseconds() {
  if (options_.tickClock) return SDL_GetTicks();
  // The monotonic counter read directly, like a multimedia timer whose
  // period has been set to 1 ms.
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 counter = SDL_GetPerformanceCounter();
  // Split so that counter x 1000 cannot overflow on a machine that has been up long.
  return static_cast<uint32_t>(counter / frequency * 1000 + counter % frequency * 1000 / frequency);
}

void SdlPlatform::Sleep(uint32_t milliseconds) {
  SDL_Delay(milliseconds);
}

void SdlPlatform::BeginTimerPeriod() {
  const int slack = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  if (slack < 0) return;
  if (::prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0) == 0) savedTimerSlack_ = slack;
}

void SdlPlatform::EndTimerPeriod() {
  if (savedTimerSlack_ < 0) return;
  ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(savedTimerSlack_), 0, 0, 0);
  savedTimerSlack_ = -1;
}

void SdlPlatform::ResetIdleTimer() {
  // The screen saver stays off while the game runs.
  if (SDL_IsScreenSaverEnabled()) SDL_DisableScreenSaver();
}

void SdlPlatform::MessageBox(const char* textUtf8, const char* captionUtf8) {
  std::fprintf(stderr, "velvin: [%s] %s\n", captionUtf8, textUtf8);
  if (!initialised_) return;
  LeakCheckPause pause;
  // Without a font, SDL's own box shows what the system's fonts can.
  if (!ShowMessageBox(FreeTypeFonts(), window_, textUtf8, captionUtf8)) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, captionUtf8, textUtf8, window_);
  }
}

void SdlPlatform::SetClipboardText(const std::string& textUtf8) {
  if (!initialised_) return;
  LeakCheckPause pause;
  if (SDL_SetClipboardText(textUtf8.c_str()) != 0) {
    std::fprintf(stderr, "velvin: cannot set the clipboard (%s)\n", SDL_GetError());
  }
}

void SdlPlatform::ShowFrame() {
  if (texture_ == nullptr || renderer_ == nullptr) return;
  LeakCheckPause pause;
  if (options_.portrait || NoticeVisible()) {
    const std::vector<uint16_t> picture = ShownPicture();
    SDL_UpdateTexture(texture_, nullptr, picture.data(), kPictureWidth * 2);
  } else {
    SDL_UpdateTexture(texture_, nullptr, panel_.data(), panelWidth_ * 2);
  }
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

bool SdlPlatform::ReadBackWindow(std::vector<uint32_t>* pixels, int* width, int* height) {
  if (renderer_ == nullptr || texture_ == nullptr) return false;
  LeakCheckPause pause;
  if (SDL_GetRendererOutputSize(renderer_, width, height) != 0) return false;
  pixels->assign(static_cast<size_t>(*width) * *height, 0);
  // The contents of a presented frame are gone; draw it once more to read it.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_Rect all{0, 0, *width, *height};
  // Read with the logical scaling switched off, so the rectangle is in
  // window pixels.
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  SDL_RenderSetScale(renderer_, 1.0f, 1.0f);
  const int status =
      SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_ARGB8888, pixels->data(), *width * 4);
  SDL_RenderSetLogicalSize(renderer_, kPictureWidth, kPictureHeight);
  SDL_RenderPresent(renderer_);
  return status == 0;
}

bool SdlPlatform::TranslateEvent(const SDL_Event& e, PlatformEvent* out) {
  auto stylus = [&](PlatformEventType type, int32_t x, int32_t y) {
    // The logical size has turned window pixels into picture pixels; a point
    // on the bars is pulled onto the picture's edge.
    x = x < 0 ? 0 : x >= kPictureWidth ? kPictureWidth - 1 : x;
    y = y < 0 ? 0 : y >= kPictureHeight ? kPictureHeight - 1 : y;
    int32_t px = 0, py = 0;
    PictureToPanel(x, y, &px, &py);
    *out = PlatformEvent{type, 0, px, py};
    return true;
  };
  switch (e.type) {
    case SDL_QUIT:
      *out = PlatformEvent{PlatformEventType::kClose, 0, 0, 0};
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      const int32_t habit = DesktopInputForSdlKey(e.key.keysym.sym, e.key.keysym.mod);
      if (habit != 0) {
        // A held Ctrl is one press of the skip key, however long it is held.
        if (down && e.key.repeat != 0) return false;
        return TranslateDesktopInput(habit, down, out);
      }
      const uint16_t code = KeyCodeForSdlKey(e.key.keysym.sym);
      if (code == 0) return false;
      *out = PlatformEvent{
          e.type == SDL_KEYDOWN ? PlatformEventType::kKeyDown : PlatformEventType::kKeyUp, code, 0,
          0};
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const uint16_t code = KeyCodeForControllerButton(e.cbutton.button);
      if (code == 0) return false;
      *out = PlatformEvent{e.type == SDL_CONTROLLERBUTTONDOWN ? PlatformEventType::kKeyDown
                                                              : PlatformEventType::kKeyUp,
                           code, 0, 0};
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      int* held = nullptr;
      uint16_t negative = 0, positive = 0;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        held = &stickX_;
        negative = kKeyCodeLeft;
        positive = kKeyCodeRight;
      } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        held = &stickY_;
        negative = kKeyCodeUp;
        positive = kKeyCodeDown;
      } else {
        return false;
      }
      const int now = StickDirection(e.caxis.value, *held);
      if (now == *held) return false;
      if (*held != 0) {
        stickEvents_.push_back(
            PlatformEvent{PlatformEventType::kKeyUp, *held < 0 ? negative : positive, 0, 0});
      }
      if (now != 0) {
        stickEvents_.push_back(
            PlatformEvent{PlatformEventType::kKeyDown, now < 0 ? negative : positive, 0, 0});
      }
      *held = now;
      return false;  // the queued key events go out from PollNativeEvent
    }
    case SDL_CONTROLLERDEVICEADDED:
      SDL_GameControllerOpen(e.cdevice.which);
      return false;
    case SDL_MOUSEWHEEL: {
      int y = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y == 0) return false;
      return TranslateDesktopInput(y > 0 ? kDesktopWheelUp : kDesktopWheelDown, true, out);
    }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_RIGHT) {
        return TranslateDesktopInput(kDesktopRightButton, true, out);
      }
      if (e.button.button == SDL_BUTTON_MIDDLE) {
        return TranslateDesktopInput(kDesktopMiddleButton, true, out);
      }
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      stylusDown_ = true;
      return stylus(PlatformEventType::kStylusDown, e.button.x, e.button.y);
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_RIGHT) {
        return TranslateDesktopInput(kDesktopRightButton, false, out);
      }
      if (e.button.button == SDL_BUTTON_MIDDLE) {
        return TranslateDesktopInput(kDesktopMiddleButton, false, out);
      }
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      stylusDown_ = false;
      return stylus(PlatformEventType::kStylusUp, e.button.x, e.button.y);
    case SDL_MOUSEMOTION:
      // A stylus cannot hover: only a drag moves it.
      if (!stylusDown_) return false;
      return stylus(PlatformEventType::kStylusMove, e.motion.x, e.motion.y);
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          foreground_ = false;
          return false;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          foreground_ = true;
          return false;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          *out = PlatformEvent{PlatformEventType::kPaint, 0, 0, 0};
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

bool SdlPlatform::PollNativeEvent(PlatformEvent* event) {
  if (!initialised_) return false;
  LeakCheckPause pause;
  SDL_Event e;
  while (stickEvents_.empty() && SDL_PollEvent(&e) != 0) {
    if (TranslateEvent(e, event)) return true;
  }
  if (stickEvents_.empty()) return false;
  *event = stickEvents_.front();
  stickEvents_.erase(stickEvents_.begin());
  return true;
}
