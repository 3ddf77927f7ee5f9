// The desktop platform over SDL2: one window showing the emulated panel
// upright at an integer scale (or full screen with the right aspect), the
// keyboard and a game controller as the handheld's keys, the mouse as the
// stylus, focus loss as the loss of the foreground.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/platform/emulated_platform.h"

// SDL's own types, declared here so that users of this header need none of
// SDL's headers.
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

class SdlPlatform : public EmulatedPlatform {
 public:
  explicit SdlPlatform(const PlatformOptions& options);
  ~SdlPlatform() override;

  // SDL's video and controller start; false with the reason when it fails.
  bool Initialise(std::string* error);

  bool CreateMainWindow(const char* captionUtf8) override;
  void SetCaption(const char* captionUtf8) override;
  void DestroyMainWindow() override;
  bool IsForeground() override;
  void BringToFront() override;
  void ShowWindow() override;
  void MinimiseWindow() override;
  void MinimiseToBackground() override;

  uint32_t Milliseconds() override;
  void Sleep(uint32_t milliseconds) override;
  void ResetIdleTimer() override;
  // The fine-clock build asks for sleeps that end within a millisecond: the
  // thread's timer slack goes down to 1 us and back to what it was.
  void BeginTimerPeriod() override;
  void EndTimerPeriod() override;

  void MessageBox(const char* textUtf8, const char* captionUtf8) override;
  // SDL's clipboard: the desktop's own, held by this program while it runs.
  void SetClipboardText(const std::string& textUtf8) override;

  // The window's scale when it is not full screen, as chosen at creation.
  int32_t WindowScale() const { return scale_; }
  // What the window shows, as 0xAARRGGBB values of its drawable area; false
  // when there is no window or the renderer cannot read back.
  bool ReadBackWindow(std::vector<uint32_t>* pixels, int* width, int* height);

 protected:
  bool PollNativeEvent(PlatformEvent* event) override;
  void ShowFrame() override;
  void OnFrontRequest() override { BringToFront(); }
  void ToggleFullscreen() override;

 private:
  long savedTimerSlack_ = -1;
  int32_t ChooseScale() const;
  // Puts the window into full screen or takes it out, as the options say.
  void ApplyFullscreen();
  bool TranslateEvent(const SDL_Event& e, PlatformEvent* out);

  bool initialised_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int32_t scale_ = 1;
  // Full screen made by the player itself (no window manager does it), and
  // the window's place and size to go back to.
  bool selfFullscreen_ = false;
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } windowed_;
  bool stylusDown_ = false;
  // The direction the left stick points along each axis: -1, 0 or 1.
  int stickX_ = 0;
  int stickY_ = 0;
  // Key events of a stick move waiting to go out (a move can end one
  // direction and start the opposite one).
  std::vector<PlatformEvent> stickEvents_;
};

// The platform key code of a keyboard key (0 for a key with no role), and of a
// game-controller button.
uint16_t KeyCodeForSdlKey(int32_t key);  // an SDL_Keycode
// The desktop input (DesktopInput) of a keyboard key with its modifiers, 0
// for a key that is not one: Ctrl, F11, F12, Alt+Enter.
int32_t DesktopInputForSdlKey(int32_t key, uint16_t modifiers);
uint16_t KeyCodeForControllerButton(uint8_t button);
// The direction of a stick axis value: -1, 0 or 1, with a dead zone around
// the centre and hysteresis so that a stick resting near the edge of the dead
// zone does not chatter.
int StickDirection(int16_t value, int previous);
