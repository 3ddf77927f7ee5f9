// The one layer through which the player reaches the machine: the window and
// its messages, the raw frame buffer, keys and stylus, the millisecond clock,
// system status and dynamic libraries. The game logic sees only this class;
// the backends (sdl/, headless/) are its siblings and are chosen at start.
//
// Every call comes from the main thread, except Milliseconds(), which the
// audio device may also read from its own thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "player/platform/font_engine.h"

// The raw frame buffer as the panel reports it: signed byte distances between
// neighbouring pixels along a row (xStride) and between rows (yStride).
struct FrameBufferInfo {
  int32_t pixelFormat = 0;  // 16-bit format code; kPixelFormatRgb565 here
  int32_t bitsPerPixel = 0;
  uint8_t* address = nullptr;
  int32_t xStride = 0;
  int32_t yStride = 0;
  int32_t width = 0;   // pixels
  int32_t height = 0;  // pixels
};

constexpr int32_t kPixelFormatRgb565 = 0x0008;

// One entry of the default key list: a key code and the point on the screen
// where the key sits (0, 0 when the device does not say).
struct DefaultKey {
  uint16_t code = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// The eight entries, in the order up, down, left, right, A, B, C, start.
constexpr int kDefaultKeyCount = 8;

enum class PlatformEventType {
  kNone,
  kKeyDown,  // key = platform key code
  kKeyUp,
  kStylusDown,  // x, y = screen pixels of the panel
  kStylusMove,
  kStylusUp,
  kClose,    // the user or the system asks the program to end
  kPaint,    // the screen lost its contents and wants the whole picture
  kCommand,  // key = command identifier
};

// Commands the desktop backends send themselves, beside the popup menu's
// (which lie from 40000 up).
constexpr int32_t kCommandMarkPage = 0x7F01;  // Ctrl went down: the page to copy is this one
constexpr int32_t kCommandCopyPage = 0x7F02;  // C while Ctrl is held: copy that page

struct PlatformEvent {
  PlatformEventType type = PlatformEventType::kNone;
  int32_t key = 0;
  int32_t x = 0;
  int32_t y = 0;
};

struct LocalTime {
  int32_t year = 0, month = 0, day = 0, dayOfWeek = 0;  // month 1-12, dayOfWeek 0 = Sunday
  int32_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

struct BatteryStatus {
  bool onMains = true;
  int32_t percent = -1;  // -1 when unknown
};

struct MemoryStatus {
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
};

struct StorageStatus {
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
};

// A loaded shared library; released when the object goes.
class DynamicLibrary {
 public:
  virtual ~DynamicLibrary() = default;
  // The address of an export, nullptr when it does not exist.
  virtual void* Symbol(const char* name) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Single instance -----------------------------------------------------
  // True when another player runs on the same program folder; it has then
  // been asked to come to the front.
  virtual bool BringRunningInstanceToFront() = 0;

  // --- Window ----------------------------------------------------------------
  // Creates the one full-screen window; false when that fails.
  virtual bool CreateMainWindow(const char* captionUtf8) = 0;
  virtual void SetCaption(const char* captionUtf8) = 0;
  virtual void DestroyMainWindow() = 0;
  virtual bool IsForeground() = 0;
  virtual void BringToFront() = 0;
  virtual void ShowWindow() = 0;
  virtual void MinimiseWindow() = 0;
  // The reader paused the game: the window is minimised whatever its mode
  // and gives up the foreground until it is brought back.
  virtual void MinimiseToBackground() { MinimiseWindow(); }

  // --- Display and keys ------------------------------------------------------
  virtual bool OpenDisplay() = 0;
  virtual void CloseDisplay() = 0;
  virtual void OpenInput() = 0;
  virtual void CloseInput() = 0;
  virtual void SuspendDisplay() = 0;
  virtual void ResumeDisplay() = 0;
  // The raw frame buffer query; false when the display gives none. The memory
  // stays valid until CloseDisplay().
  virtual bool QueryFrameBuffer(FrameBufferInfo* info) = 0;
  // Pixels of the whole screen.
  virtual int32_t ScreenWidth() = 0;
  virtual int32_t ScreenHeight() = 0;
  // Fills kDefaultKeyCount entries for landscape use.
  virtual void GetDefaultKeys(DefaultKey* keys) = 0;
  // Called once the frame step has written its pixels into the frame buffer;
  // a desktop backend shows them, the headless one counts the frame.
  virtual void FrameDone() = 0;
  // The frame buffer changed outside a frame tick (a repaint): show it without
  // counting a frame.
  virtual void PanelChanged() = 0;

  // --- Messages --------------------------------------------------------------
  // Takes the next waiting event; false when none waits.
  virtual bool PollEvent(PlatformEvent* event) = 0;

  // --- Time --------------------------------------------------------------------
  // The millisecond clock (wraps after 49 days, like any 32-bit tick count).
  virtual uint32_t Milliseconds() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
  virtual void ResetIdleTimer() = 0;
  // The finest timer period, requested for the life of the program by the
  // build whose clock is the multimedia timer.
  virtual void BeginTimerPeriod() = 0;
  virtual void EndTimerPeriod() = 0;

  // --- Dialogues and status --------------------------------------------------
  // A plain OK box; returns when it is dismissed.
  virtual void MessageBox(const char* textUtf8, const char* captionUtf8) = 0;
  // A short notice over the picture for a moment (a save was written); it
  // asks nothing of the reader and is not part of the game's picture.
  virtual void ShowNotice(const char* textUtf8) = 0;
  // Puts UTF-8 text on the desktop's clipboard for other programs to paste.
  virtual void SetClipboardText(const std::string& textUtf8) = 0;
  virtual LocalTime GetLocalTime() = 0;
  virtual BatteryStatus GetBatteryStatus() = 0;
  virtual MemoryStatus GetMemoryStatus() = 0;
  virtual StorageStatus GetStorageStatus(const std::string& folder) = 0;

  // --- Files and libraries ---------------------------------------------------
  // The program's own folder (host path with its trailing '/').
  virtual std::string ProgramFolder() = 0;
  // Loads a shared library by host path, or by bare name through the system's
  // library search; nullptr when it cannot be loaded.
  virtual std::unique_ptr<DynamicLibrary> LoadLibrary(const std::string& pathOrName) = 0;

  // --- Fonts -------------------------------------------------------------------
  // The font engine; it lives as long as the platform.
  virtual FontEngine& Fonts() = 0;
};
