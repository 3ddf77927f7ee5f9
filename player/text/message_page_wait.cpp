// The page wait: what ends a page (a tap, a key, the automatic advance or
// skipping), hiding the window by the reader, and paging through the log.
#include <algorithm>

#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/text/message_window.h"

namespace {

constexpr int32_t kVoiceFadeMs = 1500;
constexpr uint32_t kVoiceLockWaitMs = 100;

void RequestWindowRedraw(MessageWindow& w) {
  w.engine.RequestRedraw(kWindowX, kWindowY, kWindowW, kWindowH);
}

// The log's pages are drawn in the same place as the page, name line
// included, so every change of the page shown redraws the whole window.
void OpenLog(MessageWindow& w) {
  HighlightButton(w, -1);
  w.logOpen = true;
  w.logIndex = 0;
  RequestWindowRedraw(w);
  SetClickMark(w, false);
}

void CloseLog(MessageWindow& w) {
  w.logOpen = false;
  w.logIndex = -1;
  RequestWindowRedraw(w);
  SetClickMark(w, true);
}

void HideByReader(MessageWindow& w) {
  HideMessageWindow(w);
  w.hiddenByReader = true;
}

bool ConfirmPressed(const InputState& in) {
  return in.counts[kCountC] == 1 || in.counts[kCountRight] == 1;
}

void ClearTapAndConfirm(InputState& in) {
  in.tap = 0;
  if (in.counts[kCountC] == 1) in.counts[kCountC] = 0;
  if (in.counts[kCountRight] == 1) in.counts[kCountRight] = 0;
}

// While the log is open: paging, replaying a page's voice, closing.
void RunLogView(MessageWindow& w) {
  Engine& e = w.engine;
  InputState& in = e.input;
  if (in.counts[kCountUp] == 1) {
    in.counts[kCountUp] = 0;
    if (w.log.Page(w.logIndex + 1) != nullptr) {
      ++w.logIndex;
      RequestWindowRedraw(w);
    }
  } else if (in.counts[kCountDown] == 1) {
    in.counts[kCountDown] = 0;
    if (w.logIndex <= 0) {
      CloseLog(w);
    } else {
      --w.logIndex;
      RequestWindowRedraw(w);
    }
  } else if (in.tap || ConfirmPressed(in)) {
    const bool inText = !in.tap || TapInRect(e, kTextAreaX, kTextAreaY, kTextAreaW, kTextAreaH);
    ClearTapAndConfirm(in);
    if (!inText) {
      CloseLog(w);
    } else if (const char* voice = w.log.LogPageVoice(w.logIndex)) {
      w.services->RequestVoice(e, voice, true);
    }
  } else if (in.counts[kCountA] == 1 || in.counts[kCountLeft] == 1) {
    in.counts[kCountA] = 0;
    in.counts[kCountLeft] = 0;
    CloseLog(w);
  }
}

}  // namespace

int32_t RunPageWait(MessageWindow& w, int32_t repeat) {
  Engine& e = w.engine;
  InputState& in = e.input;
  const Settings& s = e.settings;

  // 1-2: the buttons, and the voice: the automatic wait counts from its end.
  bool voice = false;
  if (!w.hiddenByReader && !w.logOpen) {
    voice = w.services->VoicePlaying(e);
    if (HandleWindowButtons(w) >= 0) return 0;
  }
  w.voicePlaying = voice;
  if (voice) {
    w.autoClock = e.frameTime;
    w.voicePlayed = true;
  }
  // 3
  if (repeat == 0) SetClickMark(w, true);
  // 4: with READ_SKIP, skipping ends at a page not read before.
  bool read = true;
  if (s.readSkip) {
    read = w.services->IsRead(e);
    if (!read) SetSkipMode(e, false);
  }
  // 5: the log by the up key.
  if (!w.hiddenByReader && !w.logOpen && s.mesLogStart == 0 && repeat > 2 &&
      in.counts[kCountUp] == 1 && w.log.PageCount() > 0) {
    OpenLog(w);
    in.counts[kCountUp] = 0;
  }
  // 6: the window hidden by the reader.
  if (w.hiddenByReader) {
    const bool tapOrConfirm = in.tap || ConfirmPressed(in);
    const bool cancel = in.counts[kCountA] == 1;
    if (s.mesLogStart == 1) {
      if (tapOrConfirm) {
        ClearTapAndConfirm(in);
        ShowMessageWindow(w);
      } else if (cancel) {
        in.counts[kCountA] = 0;
        if (w.log.PageCount() > 0) {
          ShowMessageWindow(w);
          OpenLog(w);
        }
      }
    } else if (tapOrConfirm || cancel) {
      ClearTapAndConfirm(in);
      in.counts[kCountA] = 0;
      ShowMessageWindow(w);
    }
    return 0;
  }
  // 7
  if (w.logOpen) {
    RunLogView(w);
    return 0;
  }
  // 8: the advance test.
  bool advance = false;
  const bool skipping = read && (SkipModeOn(e) || in.counts[kCountLeft] != 0);
  if (in.tap || ConfirmPressed(in) || skipping) {
    ClearTapAndConfirm(in);
    advance = true;
  } else if (s.messageAuto && !voice) {
    const uint32_t wait =
        s.voiceAutolock && w.voicePlayed
            ? kVoiceLockWaitMs
            : static_cast<uint32_t>(std::max(
                  0, (AutoOneInUse(s) * w.cellCount + AutoBaseInUse(s) * 20 + 20) * 10));
    if (e.frameTime - w.autoClock >= wait) advance = true;
  }
  // 9: no advance; the centre and cancel keys may hide the window or open
  // the log.
  if (!advance) {
    const int32_t centre = s.keyCenCtrl;
    if ((centre == 2 || centre == 3) && in.counts[kCountStart] == 1) {
      in.counts[kCountStart] = 0;
      if (centre == 3) {
        if (w.log.PageCount() > 0) OpenLog(w);
        return 0;
      }
      HighlightButton(w, -1);
      HideByReader(w);
      return 0;
    }
    if (in.counts[kCountA] == 1) {
      in.counts[kCountA] = 0;
      HighlightButton(w, -1);
      HideByReader(w);
    }
    return 0;
  }
  // 10: the advance.
  w.log.FilePage(w.voiceName.c_str(), w.cells.data(), w.cellCount);
  if (s.voiceCutMode == 0) {
    w.services->StopVoice(e);
  } else if (s.voiceCutMode == 2) {
    w.services->FadeOutVoice(e, kVoiceFadeMs);
  }
  w.speakerName.clear();
  w.voiceName.clear();
  w.services->MarkRead(e);
  HighlightButton(w, -1);
  SetClickMark(w, false);
  ClearMessage(w);
  RequestWindowRedraw(w);
  return 1;
}
