// The message window's sheet and layers, showing and hiding, the click mark
// and the window buttons.
#include "player/text/message_window.h"

#include <algorithm>

#include "common/pack_reader.h"
#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/imaging/screen_units.h"
#include "player/resources/data_folder_check.h"
#include "player/text/font.h"

namespace {

// A part of the window cut from the sheet: source rectangle, position and
// depth, in virtual units.
struct SheetPart {
  int32_t layer, srcX, srcY, w, h, x, y, depth;
};
// HighlightButton reads button j from kParts[1 + j], so entries 2 to 5 must stay buttons 1 to 4 in
// order.
constexpr SheetPart kParts[] = {
    {kLayerWindowFrame, 0, 0, 736, 208, 6, 380, 4},
    {kLayerWindowBody, 0, 208, 736, 170, 6, 418, 5},
    {kLayerWindowButton1 + 0, 742, 4, 58, 32, 742, 424, 3},
    {kLayerWindowButton1 + 1, 742, 36, 58, 32, 742, 460, 3},
    {kLayerWindowButton1 + 2, 742, 68, 58, 32, 742, 496, 3},
    {kLayerWindowButton1 + 3, 742, 100, 58, 32, 742, 532, 3},
    {kLayerWindowDecoration1, 744, 283, 24, 24, 716, 448, 3},
    {kLayerWindowDecoration2, 744, 307, 24, 24, 716, 482, 3},
    {kLayerWindowHideButton, 747, 261, 18, 18, 720, 422, 3},
};
constexpr int32_t kHighlightOffsetY = 128;  // a button's highlighted picture lies below it
constexpr int32_t kHideSourceX = 747, kHideHighlightSourceX = 772, kHideSourceY = 261;
constexpr int32_t kHintSourceX = 481, kHintSourceY = 415, kHintW = 152, kHintH = 24;
constexpr int32_t kHintX = 648, kHintY = 386, kHintDepth = 3;
// The click mark's seven frames lie side by side: frame i starts at kMarkSourceX + 36 * i.
constexpr int32_t kMarkSourceX = 482, kMarkSourceY = 378, kMarkSize = 36, kMarkFrames = 7;
constexpr int32_t kMarkX = 670, kMarkY = 540, kMarkDepth = 2;
constexpr uint32_t kMarkFrameMs = 200;

// The hide button (0) and buttons 1-4, where the reader taps them.
struct ButtonArea {
  int32_t x, y, w, h;
};
// Indices match the numbers HighlightButton and HandleWindowButtons use for each button.
constexpr ButtonArea kButtonAreas[5] = {
    {720, 422, 18, 18}, {742, 424, 58, 32}, {742, 460, 58, 32}, {742, 496, 58, 32},
    {742, 532, 58, 32}};

void ForEachWindowLayer(MessageWindow& w, bool visible) {
  // Walks every layer id from the frame to the button hint; ids with no layer are passed over.
  for (int32_t i = kLayerWindowFrame; i <= kLayerButtonHint; ++i) {
    if (Layer* layer = w.scene.GetLayer(i)) SetLayerVisible(*layer, visible);
  }
}

void RequestWindowRedraw(MessageWindow& w) {
  w.engine.RequestRedraw(kWindowX, kWindowY, kWindowW, kWindowH);
}

}  // namespace

void MessageWindowServices::OpenQuickOptions(Engine& engine) {
  engine.OpenScreen(kModeQuickOptions);
}

void MessageWindowServices::QuickSave(Engine& engine) {
  engine.hooks().QuickSave(engine);
}

void MessageWindowServices::LoadSheet(Engine& engine, Scene& scene) {
  PackReader reader;
  if (LoadImageSlot(scene.images, kMessageSheetSlot, kMessageSheetName, reader,
                    engine.paths.imagePack, engine.errorFlags, nullptr, nullptr)) {
    return;
  }
  // The error flags end the player at the next frame; the reader learns why.
  const std::string text = std::string("The message window picture \"") + kMessageSheetName +
                           "\" cannot be read from the graphics pack " +
                           engine.paths.imagePack + kPictureFaultEnd;
  engine.platform().MessageBox(text.c_str(), "Error");
}

MessageWindow::MessageWindow(Engine& e, Scene& s, std::unique_ptr<MessageWindowServices> svc)
    : engine(e),
      scene(s),
      services(std::move(svc)),
      font(e.messageFont),
      bitmap(std::make_unique<GlyphBitmap>()) {
  // The position is kept in thousandths of a target pixel and divided down only after a text
  // origin is added.
  windowX1000 = ToTargetMilliX(kWindowX);
  windowY1000 = ToTargetMilliY(kWindowY);
  windowWidth = ToTargetX(kWindowW);
  windowHeight = ToTargetY(kWindowH);
  // The text origin until the first page sets its own.
  originX = static_cast<int32_t>((windowX1000 + ToTargetMilliX(kTextOriginX)) / 1000);
  originY = static_cast<int32_t>((windowY1000 + ToTargetMilliY(kTextOriginY)) / 1000);
  penX = originX;
  penY = originY;
}

MessageWindow::~MessageWindow() {
  // The scene's overlay is cleared only while it still points here.
  if (scene.overlay == this) scene.overlay = nullptr;
}

MessageWindowSlot::~MessageWindowSlot() {
  if (engine_.messageWindow == window_.get()) engine_.messageWindow = nullptr;
}

MessageWindow& MessageWindowSlot::Build(Scene& scene,
                                        std::unique_ptr<MessageWindowServices> services) {
  // Any earlier window's layers and sheet are freed before the new window is built on the same
  // layer ids.
  Release();
  auto w = std::make_unique<MessageWindow>(engine_, scene, std::move(services));
  // The sheet has to be loaded before the parts are cut from it; each part starts hidden until
  // ShowMessageWindow.
  w->services->LoadSheet(engine_, scene);
  for (const SheetPart& p : kParts) {
    if (Layer* layer = CreateImageLayer(scene, p.layer, kMessageSheetSlot, p.srcX, p.srcY, p.w,
                                        p.h, p.x, p.y, 0, 0, p.depth)) {
      SetLayerVisible(*layer, false);
    }
  }
  ApplyWindowTransparency(*w);
  scene.overlay = w.get();
  window_ = std::move(w);
  engine_.messageWindow = window_.get();
  return *window_;
}

void MessageWindowSlot::Release() {
  if (!window_) return;
  MessageWindow& w = *window_;
  for (int32_t i = kLayerWindowFrame; i <= kLayerButtonHint; ++i) FreeLayer(w.scene, i, true);
  FreeImageSlot(w.scene.images, kMessageSheetSlot);
  if (engine_.messageWindow == window_.get()) engine_.messageWindow = nullptr;
  window_.reset();
}

void ApplyWindowTransparency(MessageWindow& w) {
  const Settings& s = w.engine.settings;
  // Alpha runs to 256: setting 7 gives 7 * 256 / 10 = 179, and with transparency off the body gets
  // 256, as setting 10 would give.
  const int32_t alpha = s.transparency ? WindowTransInUse(s) * 256 / 10 : 256;
  if (Layer* body = w.scene.GetLayer(kLayerWindowBody)) SetLayerAlpha(*body, alpha);
}

void ShowMessageWindow(MessageWindow& w) {
  RequestWindowRedraw(w);
  // The redraw is asked for even when the window is already shown; only the state change is
  // skipped.
  if (w.textShown) return;
  w.textShown = true;
  int32_t count = 0;
  GlyphCell* cells = ShownCells(w, &count);
  for (int32_t i = 0; i < count; ++i) {
    // Cells at state 2 or above keep it; the rest are marked to draw in the next frame.
    if (cells[i].drawState < 2) cells[i].drawState = 1;
  }
  ForEachWindowLayer(w, true);
  w.windowShown = true;
  w.hiddenByReader = false;
}

void HideMessageWindow(MessageWindow& w) {
  RequestWindowRedraw(w);
  if (!w.textShown) return;
  w.textShown = false;
  ForEachWindowLayer(w, false);
  w.windowShown = false;
  w.hiddenByReader = false;
}

void SetClickMark(MessageWindow& w, bool on) {
  if (!on) {
    // Turning off frees the layer whether or not a mark was made.
    FreeLayer(w.scene, kLayerClickMark, true);
    w.clickMark = false;
    return;
  }
  if (w.clickMark) return;
  Layer* mark = CreateImageLayer(w.scene, kLayerClickMark, kMessageSheetSlot, kMarkSourceX,
                                 kMarkSourceY, kMarkSize, kMarkSize, kMarkX, kMarkY, 0, 0,
                                 kMarkDepth);
  if (mark == nullptr) return;
  for (int32_t i = 0; i < kMarkFrames; ++i) {
    // Each frame leads to the next and frame 6 back to 0, 200 ms apart, so the mark loops.
    DefineLayerFrame(*mark, i, (i + 1) % kMarkFrames, kMarkFrameMs, kMessageSheetSlot,
                     kMarkSourceX + kMarkSize * i, kMarkSourceY, kMarkSize, kMarkSize, 0, 0,
                     i == 0 ? 0 : -1);
  }
  StartLayerAnimation(*mark, 0, w.engine.frameTime);
  // The mark is shown only while the window's text is.
  SetLayerVisible(*mark, w.textShown);
  w.clickMark = true;
}

void HighlightButton(MessageWindow& w, int32_t k) {
  // A repeat of the current k does nothing once buttonsUpToDate is set; k of -1 shows every button
  // plain.
  if (k == w.highlight && w.buttonsUpToDate) return;
  if (Layer* hide = w.scene.GetLayer(kLayerWindowHideButton)) {
    SetLayerSource(*hide, kMessageSheetSlot, k == 0 ? kHideHighlightSourceX : kHideSourceX,
                   kHideSourceY, 18, 18);
  }
  for (int32_t j = 1; j <= 4; ++j) {
    const SheetPart& p = kParts[1 + j];
    if (Layer* button = w.scene.GetLayer(p.layer)) {
      SetLayerSource(*button, kMessageSheetSlot, p.srcX, p.srcY + (j == k ? kHighlightOffsetY : 0),
                     p.w, p.h);
    }
  }
  // The hint is always removed and made again only for buttons 1 to 4; the hide button has none.
  FreeLayer(w.scene, kLayerButtonHint, true);
  if (k >= 1 && k <= 4) {
    if (Layer* hint = CreateImageLayer(w.scene, kLayerButtonHint, kMessageSheetSlot, kHintSourceX,
                                       kHintSourceY + kHintH * (k - 1), kHintW, kHintH, kHintX,
                                       kHintY, 0, 0, kHintDepth)) {
      SetLayerVisible(*hint, w.textShown);
    }
  }
  w.highlight = k;
  w.buttonsUpToDate = true;
}

int32_t HandleWindowButtons(MessageWindow& w) {
  if (w.hiddenByReader || w.logOpen) return -1;
  Engine& e = w.engine;
  InputState& in = e.input;
  int32_t k = w.highlight;
  bool activate = false;
  // The down key steps the highlight through -1, 0, 1, 2, 3, 4 and back to -1.
  if (in.counts[kCountDown] == 1) k = k >= 4 ? -1 : k + 1;
  if (in.tap) {
    int32_t hit = -1;
    // The first area hit wins.
    for (int32_t b = 0; b < 5 && hit < 0; ++b) {
      const ButtonArea& a = kButtonAreas[b];
      if (TapInRect(e, a.x, a.y, a.w, a.h)) hit = b;
    }
    if (hit < 0) {
      k = -1;  // and the tap goes on to the page
    } else if (hit == w.highlight) {
      activate = true;
    } else {
      // A tap that only picks a button is the reader's answer to the button,
      // not to the page: it must not also advance it.
      k = hit;
      in.tap = 0;
    }
  }
  // Confirm activates only the button highlighted before this call, and only when the down key did
  // not move it; with k at -1 the key passes on to the page.
  if (!activate && k >= 0 && k == w.highlight &&
      (in.counts[kCountC] == 1 || in.counts[kCountRight] == 1)) {
    activate = true;
  }
  if (k != w.highlight) HighlightButton(w, k);
  if (!activate) return -1;
  // Activation uses up the tap and both confirm counts, so the same input cannot also end the
  // page.
  in.tap = 0;
  in.counts[kCountC] = 0;
  in.counts[kCountRight] = 0;
  switch (k) {
    case 0:
      HideMessageWindow(w);
      w.hiddenByReader = true;
      break;
    case 1:
      w.services->OpenQuickOptions(e);
      break;
    case 2:
      // Button 2 flips the automatic advance between 0 and 1.
      e.settings.messageAuto = e.settings.messageAuto ? 0 : 1;
      break;
    case 3:
      SetSkipMode(e, !SkipModeOn(e));
      break;
    case 4:
      w.services->QuickSave(e);
      break;
    default:
      break;
  }
  // The highlight is dropped after any action, and a returned k of 0 or more tells the caller a
  // button acted.
  HighlightButton(w, -1);
  return k;
}

bool SkipModeOn(const Engine& engine) {
  return engine.inputSettings.skipMode != 0;
}

void SetSkipMode(Engine& engine, bool on) {
  // Both skip fields are set together; SkipModeOn reads only the one in the input settings.
  engine.inputSettings.skipMode = on ? 1 : 0;
  engine.settings.skipMode = on ? 1 : 0;
}
