// A message window on a headless engine, stepped frame by frame the way the
// engine's frame step does it (the script's part, then the layer pass and
// composition into the back buffer, then the frame's input cleared), with
// the clock and the input set by the test.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <iconv.h>

#include "tests/core/test_engine.h"
#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/imaging/screen_units.h"
#include "player/platform/headless/headless_platform.h"
#include "player/scene/scene_hooks.h"
#include "player/text/message_window.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "scene/scene_only_hooks.h"

// What the window asked of the services.
struct ServiceLog {
  bool voicePlaying = false;
  bool read = false;
  int stops = 0;
  int fades = 0;
  int marks = 0;
  int quickOptions = 0;
  int quickSaves = 0;
  std::vector<std::pair<std::string, bool>> voices;  // name, forced
};

// A sheet of the window's size whose parts are plain colours, so that the
// layers show where they are without the sample game's pictures.
inline void FillPlainSheet(Scene& scene, uint32_t& errors) {
  CreateImageSlot(scene.images, kMessageSheetSlot, 800, 512, true, errors);
  Image* img = scene.images.Get(kMessageSheetSlot);
  for (size_t i = 0; i < size_t{img->width} * img->height; ++i) {
    img->pixels[i] = 0x2104;  // dark grey
    img->alpha[i] = 255;
  }
}

class RecordingServices : public MessageWindowServices {
 public:
  RecordingServices(ServiceLog* log, std::function<void(Scene&)> sheet)
      : log_(log), sheet_(std::move(sheet)) {}
  bool VoicePlaying(Engine&) override { return log_->voicePlaying; }
  void StopVoice(Engine&) override {
    ++log_->stops;
    log_->voicePlaying = false;
  }
  void FadeOutVoice(Engine&, int32_t ms) override {
    if (ms == 1500) ++log_->fades;
  }
  void RequestVoice(Engine&, const char* name, bool forced) override {
    log_->voices.emplace_back(name, forced);
  }
  bool IsRead(Engine&) override { return log_->read; }
  void MarkRead(Engine&) override { ++log_->marks; }
  void OpenQuickOptions(Engine&) override { ++log_->quickOptions; }
  void QuickSave(Engine&) override { ++log_->quickSaves; }
  void LoadSheet(Engine&, Scene& scene) override { sheet_(scene); }

 private:
  ServiceLog* log_;
  std::function<void(Scene&)> sheet_;
};

// Shift-JIS from UTF-8, for writing the cases readably.
inline std::string Sjis(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string in = utf8, out(utf8.size() * 2 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t left = in.size(), room = out.size();
  const size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  EXPECT_NE(r, static_cast<size_t>(-1)) << utf8;
  out.resize(out.size() - room);
  return out;
}

struct WindowHarness : TestEngine {
  ServiceLog log;
  uint32_t errors = 0;
  MessageWindow* w = nullptr;
  uint32_t now = 1000;

  explicit WindowHarness(std::function<void(Scene&)> sheet = nullptr)
      : TestEngine(EngineParts{.hooks = std::make_unique<SceneOnlyHooks>()}) {
    if (!sheet) sheet = [this](Scene& s) { FillPlainSheet(s, errors); };
    w = &game.messageWindow.Build(scene(),
                            std::make_unique<RecordingServices>(&log, std::move(sheet)));
    engine.frameTime = now;
  }

  Scene& scene() { return static_cast<SceneEngineHooks&>(engine.hooks()).scene(); }
  const uint16_t* back() const { return engine.presenter->backBuffer.get(); }
  uint16_t Pixel(int32_t x, int32_t y) const { return back()[y * 640 + x]; }

  // Speaker and Text as the script gives them: the window shown, the name
  // drawn, the text started.
  void Page(const std::string& nameUtf8, const std::string& textUtf8) {
    ShowMessageWindow(*w);
    ClearMessage(*w);
    if (!nameUtf8.empty()) DrawSpeakerName(*w, Sjis(nameUtf8).c_str());
    StartPageText(*w, Sjis(textUtf8).c_str());
  }

  // One frame at now + ms: input is set by `input`, then `step` runs (the
  // script's part), then the layer pass and composition, then the frame's
  // input is cleared.
  void Frame(uint32_t ms, const std::function<void(InputState&)>& input,
             const std::function<void()>& step) {
    now += ms;
    engine.frameTime = now;
    if (input) input(engine.input);
    if (step) step();
    Compose();
    engine.input.tap = 0;
    ClearFrameInput(engine);
  }
  void Compose() {
    engine.hooks().LayerPass(engine);
    engine.hooks().Compose(engine);
    engine.ClearRedrawList();
  }
  // Types the page out at once and composes it.
  void TypeAll() {
    Frame(0, nullptr, [this] {
      const bool instant = w->instant;
      w->instant = true;
      TypeText(*w, 100);
      w->instant = instant;
    });
  }
  // A page-wait frame with the given input; returns RunPageWait's result.
  int32_t Wait(uint32_t ms, int32_t repeat, const std::function<void(InputState&)>& input) {
    int32_t result = -1;
    Frame(ms, input, [&] { result = RunPageWait(*w, repeat); });
    return result;
  }
  void Tap(InputState& in, int32_t vx, int32_t vy) const {
    in.tap = 1;
    in.stylusX = ToTargetX(vx);
    in.stylusY = ToTargetY(vy);
  }
};
