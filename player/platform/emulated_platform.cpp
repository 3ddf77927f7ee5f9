/*
 * Holds what the desktop backends share. The panel is an in-memory RGB565 buffer, sized to the
 * orientation and mapped to and from the upright 640 x 480 picture. Events pass through PollEvent,
 * which holds quick stylus releases back a tick, and then PollUndeferred, which takes them in turn
 * from termination, queued follow-up keys, the input script, the frame limit and the backend's own
 * source. FrameDone counts frames; that count is the tick that times scripted events, stylus
 * deferral and screenshots. The rest reads the host's status through sysinfo, /proc, /sys and
 * statvfs, loads libraries with dlopen, and writes PNG screenshots.
 */
#include "player/platform/emulated_platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <png.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "player/platform/key_codes.h"
#include "player/platform/termination_signal.h"

namespace {

class PosixLibrary : public DynamicLibrary {
 public:
  explicit PosixLibrary(void* handle) : handle_(handle) {}
  // The handle is closed when the object goes, so symbols taken from it must not outlive it.
  ~PosixLibrary() override { dlclose(handle_); }
  void* Symbol(const char* name) override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

constexpr int32_t kPictureWidth = 640;
constexpr int32_t kPictureHeight = 480;

}  // namespace

// Portrait swaps the panel's sides: 480 wide and 640 high.
EmulatedPlatform::EmulatedPlatform(const PlatformOptions& options)
    : options_(options),
      panelWidth_(options.portrait ? kPictureHeight : kPictureWidth),
      panelHeight_(options.portrait ? kPictureWidth : kPictureHeight) {}

EmulatedPlatform::~EmulatedPlatform() = default;

bool EmulatedPlatform::LoadInputScript(std::string* error) {
  return ParseInputScript(options_.inputScriptText, &script_, error);
}

bool EmulatedPlatform::BringRunningInstanceToFront() {
  // True means another instance holds the lock, because this one failed to claim it.
  return !instance_.Claim(options_.home);
}

bool EmulatedPlatform::OpenDisplay() {
  // Zeroed, which is black in RGB565, each time the display opens.
  panel_.assign(static_cast<size_t>(panelWidth_) * panelHeight_, 0);
  displayOpen_ = true;
  return true;
}

void EmulatedPlatform::CloseDisplay() {
  displayOpen_ = false;
}

bool EmulatedPlatform::QueryFrameBuffer(FrameBufferInfo* info) {
  if (!displayOpen_) return false;
  info->pixelFormat = kPixelFormatRgb565;
  info->bitsPerPixel = 16;
  info->address = reinterpret_cast<uint8_t*>(panel_.data());
  info->xStride = 2;
  // Two bytes per pixel with rows packed end to end: a stride of 1280 in landscape and 960 in
  // portrait.
  info->yStride = panelWidth_ * 2;
  info->width = panelWidth_;
  info->height = panelHeight_;
  return true;
}

void EmulatedPlatform::GetDefaultKeys(DefaultKey* keys) {
  static constexpr uint16_t kCodes[kDefaultKeyCount] = {
      kKeyCodeUp,      kKeyCodeDown,    kKeyCodeLeft,    kKeyCodeRight,
      kKeyCodeButtonA, kKeyCodeButtonB, kKeyCodeButtonC, kKeyCodeButtonStart};
  for (int i = 0; i < kDefaultKeyCount; ++i) keys[i] = DefaultKey{kCodes[i], 0, 0};
}

// For example, picture (0, 0) goes to panel (0, 639), and picture (639, 479) goes to panel (479,
// 0).
void EmulatedPlatform::PictureToPanel(int32_t x, int32_t y, int32_t* px, int32_t* py) const {
  if (options_.portrait) {
    // Picture pixel (x, y) sits at panel column y, row 639 - x.
    *px = y;
    *py = kPictureWidth - 1 - x;
  } else {
    *px = x;
    *py = y;
  }
}

void EmulatedPlatform::PanelToPicture(int32_t px, int32_t py, int32_t* x, int32_t* y) const {
  // The inverse of PictureToPanel: panel (0, 639) gives picture (0, 0).
  if (options_.portrait) {
    *x = kPictureWidth - 1 - py;
    *y = px;
  } else {
    *x = px;
    *y = py;
  }
}

std::vector<uint16_t> EmulatedPlatform::UprightPicture() const {
  std::vector<uint16_t> picture(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
  // Before the display opens, the result is a black picture.
  if (panel_.empty()) return picture;
  for (int32_t y = 0; y < kPictureHeight; ++y) {
    for (int32_t x = 0; x < kPictureWidth; ++x) {
      int32_t px = 0, py = 0;
      PictureToPanel(x, y, &px, &py);
      picture[static_cast<size_t>(y) * kPictureWidth + x] =
          panel_[static_cast<size_t>(py) * panelWidth_ + px];
    }
  }
  return picture;
}

std::vector<uint16_t> EmulatedPlatform::ShownPicture() {
  std::vector<uint16_t> picture = UprightPicture();
  // The notice is drawn onto the copy and never onto panel_.
  notice_.DrawOver(picture, kPictureWidth, kPictureHeight, Milliseconds());
  return picture;
}

void EmulatedPlatform::ShowNotice(const char* textUtf8) {
  const std::string text = textUtf8 != nullptr ? textUtf8 : "";
  notices_.push_back(text);
  notice_.Show(text, Milliseconds());
}

void EmulatedPlatform::FrameDone() {
  ShowFrame();
  // Frames are numbered from 0, so a screenshot for frame N is taken right after the (N+1)th frame
  // is shown. Every request for that frame is written.
  const uint32_t frame = framesDone_++;
  for (const ScreenshotRequest& shot : options_.screenshots) {
    if (shot.frame == frame) WriteScreenshot(shot.path, ShownPicture());
  }
}

bool EmulatedPlatform::Finish() {
  // An earlier failed screenshot already makes the result false.
  bool all = failed_.empty();
  for (const ScreenshotRequest& shot : options_.screenshots) {
    if (shot.frame == kScreenshotAtEnd) {
      // The write comes before && so that it still runs after an earlier failure.
      all = WriteScreenshot(shot.path, ShownPicture()) && all;
    } else if (shot.frame >= framesDone_) {
      std::fprintf(stderr, "velvin: the run ended before frame %u; no screenshot %s\n", shot.frame,
                   shot.path.c_str());
      all = false;
    }
  }
  return all;
}

bool EmulatedPlatform::WriteScreenshot(const std::string& path,
                                       const std::vector<uint16_t>& picture) {
  if (WriteRgb565Png(path, picture.data(), kPictureWidth, kPictureHeight)) {
    written_.push_back(path);
    return true;
  }
  failed_.push_back(path);
  std::fprintf(stderr, "velvin: cannot write the screenshot %s\n", path.c_str());
  return false;
}

namespace {

bool IsStylus(PlatformEventType type) {
  return type == PlatformEventType::kStylusDown || type == PlatformEventType::kStylusMove ||
         type == PlatformEventType::kStylusUp;
}

}  // namespace

bool EmulatedPlatform::PollEvent(PlatformEvent* event) {
  if (SingleInstance::TakeFrontRequest()) OnFrontRequest();
  // The tick is the count of frames done. Example: press and release both polled at tick 5; the
  // press goes out and the release waits. At tick 6 the release goes out.
  const int64_t now = framesDone_;
  // Held-back stylus events go out in order once a tick has passed, unless
  // the next one is again the release of a press made in this tick.
  if (!deferred_.empty() && framesDone_ > deferredAt_) {
    const PlatformEvent next = deferred_.front();
    // A press delivered from this queue in the current tick makes the release behind it wait
    // again. For press, release, press, release all at tick 5: the first release goes out at tick
    // 6, the second press also at 6, and the second release at 7.
    if (next.type == PlatformEventType::kStylusUp && lastDownAt_ == now) {
      deferredAt_ = framesDone_;
    } else {
      deferred_.pop_front();
      if (next.type == PlatformEventType::kStylusDown) lastDownAt_ = now;
      *event = next;
      return true;
    }
  }
  PlatformEvent e;
  while (PollUndeferred(&e)) {
    const bool quickRelease = e.type == PlatformEventType::kStylusUp && lastDownAt_ == now;
    // Once anything is held back, every later stylus event queues behind it so that the order is
    // kept; other events still pass through.
    if (IsStylus(e.type) && (quickRelease || !deferred_.empty())) {
      if (deferred_.empty()) deferredAt_ = framesDone_;
      deferred_.push_back(e);
      continue;
    }
    if (e.type == PlatformEventType::kStylusDown) lastDownAt_ = now;
    *event = e;
    return true;
  }
  return false;
}

bool EmulatedPlatform::TranslateDesktopInput(int32_t input, bool down, PlatformEvent* event) {
  const PlatformEventType type = down ? PlatformEventType::kKeyDown : PlatformEventType::kKeyUp;
  switch (input) {
    case kDesktopRightButton:
      *event = PlatformEvent{type, kKeyCodeButtonA, 0, 0};
      return true;
    case kDesktopMiddleButton:
      *event = PlatformEvent{type, kKeyCodeButtonB, 0, 0};
      return true;
    case kDesktopCtrl:
      // Ctrl skips at once; the page the reader was on when it went down is
      // marked first, so that C pressed with it copies that page and not
      // the one the skip has moved on to.
      if (down) {
        // The key press follows on the next poll, because PollUndeferred drains habitEvents_
        // before anything else.
        habitEvents_.push_back(PlatformEvent{type, kKeyCodeLeft, 0, 0});
        *event = PlatformEvent{PlatformEventType::kCommand, kCommandMarkPage, 0, 0};
        return true;
      }
      *event = PlatformEvent{type, kKeyCodeLeft, 0, 0};
      return true;
    case kDesktopCopyPage:
      if (!down) return false;
      *event = PlatformEvent{PlatformEventType::kCommand, kCommandCopyPage, 0, 0};
      return true;
    case kDesktopWheelUp:
    case kDesktopWheelDown: {
      if (!down) return false;
      const int32_t code = input == kDesktopWheelUp ? kKeyCodeUp : kKeyCodeDown;
      // Each wheel notch becomes a full press and release of Up or Down.
      habitEvents_.push_back(PlatformEvent{PlatformEventType::kKeyUp, code, 0, 0});
      *event = PlatformEvent{PlatformEventType::kKeyDown, code, 0, 0};
      return true;
    }
    case kDesktopF11:
    case kDesktopAltEnter:
      // Acts only on the press and gives the player no event.
      if (down) ToggleFullscreen();
      return false;
    case kDesktopF12:
      if (down) {
        const std::string path = WriteNumberedScreenshot();
        if (!path.empty()) std::fprintf(stderr, "velvin: screenshot %s\n", path.c_str());
      }
      return false;
    default:
      return false;
  }
}

std::string EmulatedPlatform::WriteNumberedScreenshot() {
  std::string folder = options_.home;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  folder += "screenshots/";
  ::mkdir(folder.c_str(), 0777);
  // Taken once, without the notice over it.
  const std::vector<uint16_t> picture = UprightPicture();
  // %04d widens past 9999, so number 10000 becomes "screenshot-10000.png".
  for (int number = 1; number <= 99999; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "screenshot-%04d.png", number);
    const std::string path = folder + name;
    // Claimed before it is written, so that no file is ever replaced.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
      // A taken number moves on to the next one; any other error, like a failed PNG write, stops
      // the search.
      if (errno == EEXIST) continue;
      break;
    }
    ::close(fd);
    if (WriteRgb565Png(path, picture.data(), kPictureWidth, kPictureHeight)) {
      written_.push_back(path);
      return path;
    }
    break;
  }
  std::fprintf(stderr, "velvin: cannot write a screenshot into %s\n", folder.c_str());
  return {};
}

bool EmulatedPlatform::PollUndeferred(PlatformEvent* event) {
  // The order sets priority: termination first, then follow-up keys, the script, the frame limit,
  // and the window last.
  if (TakeTerminationRequest()) {
    *event = PlatformEvent{PlatformEventType::kClose, 0, 0, 0};
    return true;
  }
  if (!habitEvents_.empty()) {
    *event = habitEvents_.front();
    habitEvents_.pop_front();
    return true;
  }
  // Every scripted event due by this frame is taken. Those that give no event, such as foreground
  // switches or desktop inputs with no key, let the loop go on.
  while (nextScripted_ < script_.size() && script_[nextScripted_].frame <= framesDone_) {
    const ScriptedEvent& s = script_[nextScripted_++];
    int32_t px = 0, py = 0;
    // Script coordinates are upright picture points, turned here to panel points.
    PictureToPanel(s.x, s.y, &px, &py);
    switch (s.action) {
      case ScriptAction::kKeyDown:
      case ScriptAction::kKeyUp: {
        const bool down = s.action == ScriptAction::kKeyDown;
        // Codes from kDesktopRightButton up are taken as desktop inputs, not handheld keys.
        if (s.key >= kDesktopRightButton) {
          if (TranslateDesktopInput(s.key, down, event)) return true;
          break;
        }
        *event = PlatformEvent{down ? PlatformEventType::kKeyDown : PlatformEventType::kKeyUp,
                               s.key, 0, 0};
        return true;
      }
      case ScriptAction::kStylusDown:
        *event = PlatformEvent{PlatformEventType::kStylusDown, 0, px, py};
        return true;
      case ScriptAction::kStylusMove:
        *event = PlatformEvent{PlatformEventType::kStylusMove, 0, px, py};
        return true;
      case ScriptAction::kStylusUp:
        *event = PlatformEvent{PlatformEventType::kStylusUp, 0, px, py};
        return true;
      case ScriptAction::kDeactivate:
        SetForeground(false);
        break;
      case ScriptAction::kActivate:
        SetForeground(true);
        break;
      case ScriptAction::kClose:
        *event = PlatformEvent{PlatformEventType::kClose, 0, 0, 0};
        return true;
    }
  }
  // Sent only once. A negative limit turns it off.
  if (!closeSent_ && options_.frameLimit >= 0 &&
      static_cast<int64_t>(framesDone_) >= options_.frameLimit) {
    closeSent_ = true;
    *event = PlatformEvent{PlatformEventType::kClose, 0, 0, 0};
    return true;
  }
  return PollNativeEvent(event);
}

LocalTime EmulatedPlatform::GetLocalTime() {
  timespec now = {};
  tm parts = {};
  // A fixed time runs on from the fixed value by the backend's millisecond clock and is broken
  // down as UTC, so the result does not depend on the host's time zone. 2500 ms adds 2 s and gives
  // 500 ms.
  if (options_.fixedLocalTime != 0) {
    const uint32_t ms = Milliseconds();
    now.tv_sec = static_cast<time_t>(options_.fixedLocalTime + ms / 1000);
    now.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
    gmtime_r(&now.tv_sec, &parts);
  } else {
    clock_gettime(CLOCK_REALTIME, &now);
    localtime_r(&now.tv_sec, &parts);
  }
  LocalTime t;
  // tm counts years from 1900 and months from 0.
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.dayOfWeek = parts.tm_wday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.milliseconds = static_cast<int32_t>(now.tv_nsec / 1000000);
  return t;
}

BatteryStatus ReadPowerSupply(const std::string& root) {
  BatteryStatus status;
  bool mainsOnline = false;
  bool discharging = false;
  std::error_code ec;
  // With the error_code form, a missing root gives no entries, so the result is a machine on mains
  // with no battery.
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    const std::string folder = entry.path().string() + "/";
    std::string type;
    std::ifstream(folder + "type") >> type;
    if (type == "Mains" || type == "USB") {
      int online = 0;
      if (std::ifstream(folder + "online") >> online) mainsOnline = mainsOnline || online != 0;
    } else if (type == "Battery" && status.percent < 0) {
      int percent = -1;
      if (std::ifstream(folder + "capacity") >> percent) {
        status.percent = std::clamp(percent, 0, 100);
        std::string state;
        std::ifstream(folder + "status") >> state;
        discharging = state == "Discharging";
      }
    }
  }
  // Without a battery the machine runs on mains.
  status.onMains = status.percent < 0 || mainsOnline || !discharging;
  return status;
}

BatteryStatus EmulatedPlatform::GetBatteryStatus() {
  return ReadPowerSupply("/sys/class/power_supply");
}

MemoryStatus EmulatedPlatform::GetMemoryStatus() {
  MemoryStatus status;
  struct sysinfo info = {};
  if (sysinfo(&info) == 0) {
    // sysinfo counts in units of mem_unit bytes.
    status.totalBytes = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    status.freeBytes = static_cast<uint64_t>(info.freeram) * info.mem_unit;
  }
  // What programs can still have counts the page cache the kernel gives
  // back; the kernel reports it as MemAvailable.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kilobytes = 0;
  std::string unit;
  // MemAvailable, given in kB, replaces freeram when the line is found; otherwise the sysinfo
  // figure stays.
  while (meminfo >> key >> kilobytes >> unit) {
    if (key == "MemAvailable:") {
      status.freeBytes = kilobytes << 10;
      break;
    }
  }
  return status;
}

StorageStatus EmulatedPlatform::GetStorageStatus(const std::string& folder) {
  StorageStatus status;
  struct statvfs info = {};
  // An empty folder means the current directory. f_bavail counts the blocks an unprivileged user
  // may still use.
  if (statvfs(folder.empty() ? "." : folder.c_str(), &info) == 0) {
    status.totalBytes = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
    status.freeBytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  }
  return status;
}

std::unique_ptr<DynamicLibrary> EmulatedPlatform::LoadLibrary(const std::string& pathOrName) {
  // RTLD_NOW resolves every symbol at load, so a missing one fails here. RTLD_LOCAL keeps the
  // library's symbols out of later lookups.
  void* handle = dlopen(pathOrName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  return std::make_unique<PosixLibrary>(handle);
}

bool WriteRgb565Png(const std::string& path, const uint16_t* pixels, int32_t width,
                    int32_t height) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  bool ok = png != nullptr && info != nullptr;
  // On a libpng error, control returns here through longjmp, with ok false, and falls through to
  // the cleanup.
  if (ok && setjmp(png_jmpbuf(png)) != 0) ok = false;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint16_t p = pixels[static_cast<size_t>(y) * width + x];
        // Widen 5 and 6 bits to 8 by repeating the top bits, so white stays 255.
        const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        // Examples: red 31 gives 248 | 7 = 255, red 16 gives 128 | 4 = 132, and green 63 gives 252
        // | 3 = 255.
        row[x * 3 + 0] = static_cast<uint8_t>((r << 3) | (r >> 2));
        row[x * 3 + 1] = static_cast<uint8_t>((g << 2) | (g >> 4));
        row[x * 3 + 2] = static_cast<uint8_t>((b << 3) | (b >> 2));
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  // A struct that was never created is passed as null.
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  const bool closed = std::fclose(file) == 0;
  // On any failure the partial file is removed, so no broken PNG is left behind.
  if (!ok || !closed) std::remove(path.c_str());
  return ok && closed;
}
