#include "player/persist/save_game.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/file_io.h"
#include "common/format_text.h"
#include "common/game_data.h"
#include "common/sjis_string.h"
#include "player/audio/sound_requests.h"
#include "player/core/engine.h"
#include "player/imaging/image_ops.h"
#include "player/imaging/screen_units.h"
#include "player/persist/configuration.h"
#include "player/core/presenter.h"
#include "player/script/interpreter.h"
#include "player/script/scene_commands.h"
#include "player/script/script_state.h"

namespace {

template <size_t N>
void CopyName(char (&dst)[N], const char* src) {
  std::memset(dst, 0, N);
  StringCopyBounded(dst, N, src);
}

}  // namespace

std::string SceneHeading(const GameData& data, const char* script, int32_t targetWidth) {
  const SceneEntry* row = FindScene(data, script);
  const int32_t month = row ? row->month : 0;
  const int32_t day = row ? row->day : 0;
  const std::string title = row ? row->title : std::string();
  // Put together by hand: the formatter takes a '-' after a directive as
  // its flag.
  if (targetWidth < 640) return "-" + title + "-";
  // Shift-JIS: 月 8C8E, 日 93FA, プロローグ, エピローグ, full-width ？ 8148.
  if (month != 0) return FormatString("-%d\x8c\x8e%d\x93\xfa[%s]-", month, day, title);
  if (day == 1) return FormatString("-\x83\x76\x83\x8d\x83\x8d\x81\x5b\x83\x4f[%s]-", title);
  if (day == 2) return FormatString("-\x83\x47\x83\x73\x83\x8d\x81\x5b\x83\x4f[%s]-", title);
  return FormatString("-\x81\x48\x8c\x8e\x81\x48\x93\xfa[%s]-", title);
}

std::string InGameDate(const GameData& data, const char* script) {
  const SceneEntry* row = FindScene(data, script);
  if (row == nullptr || row->month == 0) return "\x81\x48\x8c\x8e\x81\x48\x93\xfa";
  return FormatString("%z2\x8c\x8e%z2\x93\xfa", int32_t{row->month}, int32_t{row->day});
}

void SaveGames::Clear() {
  image_ = SaveImage();
  history_.Clear();
  // A thumbnail taken over the last game's screen is not this game's.
  prepared_.clear();
}

SaveConnections& SaveGames::connections() const {
  // The game room connects the saves before the first frame: a save or a
  // load before that is a fault of the wiring, not of the reader's files.
  if (connections_ == nullptr) {
    std::fprintf(stderr, "velvin: a save or load came before the saves were connected\n");
    std::abort();
  }
  return *connections_;
}

void SaveGames::TakeSnapshot(Engine& engine) {
  ScriptState& s = *engine.script;
  SaveImage& m = image_;
  std::memcpy(m.magic, "YMN0", 4);
  m.thumbnailOffset = kSaveImageSize;
  CopyName(m.heading, SceneHeading(s.gameData, s.name, kTargetWidth).c_str());
  CopyName(m.script, s.name);
  SaveConnections& c = connections();
  CopyName(m.voice, c.VoiceName(engine).c_str());
  CopyName(m.speaker, c.SpeakerName(engine).c_str());
  std::copy(s.variables.cells.begin(), s.variables.cells.begin() + kSceneVariableCount,
            m.cells.begin());
  SoundRequests* sound = c.Sound(engine);
  m.musicTrack = sound ? sound->musicTrack : -1;
  m.musicLoop = sound ? sound->musicLoop : 0;
  m.effect = sound ? sound->effect : -1;
  m.effectLoop = sound ? sound->effectLoop : 0;
  SceneCommands* scene = c.ScriptScene(engine);
  for (int i = 0; i < kSavedFigureCount; ++i) {
    SavedFigure& f = m.figures[i];
    f = SavedFigure();
    f.zoom = 100;
    if (!scene) continue;
    const FigureSlot& live = scene->figures[i];
    f.shown = live.shown;
    CopyName(f.main, live.mainName);
    CopyName(f.overlay, live.overlayName);
    f.x = live.currentX;
    f.y = live.currentY;
    f.mainTrimX = live.mainTrimX;
    f.mainTrimY = live.mainTrimY;
    f.overlayTrimX = live.overlayTrimX;
    f.overlayTrimY = live.overlayTrimY;
    f.zoom = live.zoom;
    f.centreX = live.centreX;
    f.centreY = live.centreY;
    f.baseX = live.baseX;
    f.baseY = live.baseY;
    f.tall = live.tall;
  }
  CopyName(m.background, scene ? scene->background.name : "");
  m.backgroundX = scene ? scene->background.x : 0;
  m.backgroundY = scene ? scene->background.y : 0;
  m.choice = s.choice;
  m.weatherKind = 0;
  m.weatherStrength = 0;
  c.Weather(engine, &m.weatherKind, &m.weatherStrength);
  m.conditionFlag = s.conditionFlag;
  m.windowShown = s.windowShown;
  m.position = s.position;
  m.repeatCount = s.repeatCount;
  m.dayPhase = s.dayPhase;
  m.messageNumber = s.messageNumber;
  m.clickMark = s.clickMarkShown;
  history_.Record(m);
}

bool SaveGames::TurnPage(Engine& engine, int32_t step) {
  // The history hands out its own page, which the restore's snapshot of the
  // same page then writes over: restore from a copy.
  const SaveImage* kept = step < 0 ? history_.Back() : history_.Forward();
  if (kept == nullptr) return false;
  const SaveImage page = *kept;
  if (!Restore(engine, page)) return false;
  // The reader has read this page: its text comes whole, not typed again.
  engine.script->showPageWhole = true;
  return true;
}

std::vector<uint8_t> SaveGames::Thumbnail(Engine& engine) const {
  if (!prepared_.empty()) return prepared_;
  const int32_t w = ThumbnailWidth(kBackBufferWidth), h = ThumbnailHeight(kBackBufferHeight);
  if (engine.presenter && engine.presenter->backBuffer) {
    size_t size = 0;
    std::unique_ptr<uint8_t[]> bmp =
        MakeThumbnail(engine.presenter->backBuffer.get(), kBackBufferWidth, kBackBufferHeight, w, h, &size);
    if (bmp) return std::vector<uint8_t>(bmp.get(), bmp.get() + size);
  }
  // No screen to take it from: a black picture keeps the file's layout.
  const std::vector<uint16_t> black(static_cast<size_t>(w) * h, 0);
  return EncodeThumbnail(black.data(), w, h);
}

void SaveGames::PrepareThumbnail(Engine& engine) {
  prepared_.clear();
  prepared_ = Thumbnail(engine);
}

void SaveGames::Report(Engine& engine, const std::string& text) {
  std::fprintf(stderr, "velvin: %s\n", text.c_str());
  engine.hooks().ShowStatus(engine, text.c_str());
}

namespace {

// A file in the slot that does not check as a save is copied aside as
// "saveNNN.dat.damaged" (numbered on when that name is taken) before a new
// save replaces it: the reader may still want it repaired. False with *why
// when it could not be kept, and then nothing may replace it.
bool KeepDamagedSave(const std::string& path, std::string* why) {
  size_t size = 0;
  std::unique_ptr<uint8_t[]> bytes = LoadFile(path, &size);
  if (!bytes) {
    if (FileSize(path) < 0) return true;  // nothing there
    *why = FormatString("%s is there but cannot be read, so it was left as it was", path);
    return false;
  }
  std::string fault;
  if (CheckSaveFile(bytes.get(), size, nullptr, &fault)) return true;
  std::string aside = path + ".damaged";
  for (int n = 2; FileSize(aside) >= 0; ++n) aside = path + ".damaged" + std::to_string(n);
  if (WriteFileAtomic(aside, bytes.get(), size)) {
    std::fprintf(stderr, "velvin: %s was damaged (%s); it is kept as %s\n", path.c_str(),
                 fault.c_str(), aside.c_str());
    return true;
  }
  *why = FormatString("the damaged %s could not be kept as %s: %s", path, aside, std::strerror(errno));
  return false;
}

}  // namespace

bool SaveGames::SaveGame(Engine& engine, int32_t slot, std::string* whyOut) {
  auto fail = [&](const std::string& text) {
    if (whyOut) {
      *whyOut = text;
    } else {
      Report(engine, text);
    }
  };
  if (slot < 0 || slot >= kQuickSaveSlot + kQuickSaveCount) {
    fail(FormatString("The game was not saved: there is no save slot %d", slot));
    return false;
  }
  const LocalTime t = engine.platform().GetLocalTime();
  char time[kSaveTimeSize] = {};
  FormatText(time, sizeof time, "%z4-%z2-%z2 %z2:%z2:%z2", t.year, t.month, t.day, t.hour, t.minute,
             t.second);
  std::memcpy(image_.time, time, sizeof time);
  image_.mascotIcon = static_cast<uint32_t>(engine.settings.saveMascotIcon);
  // A quick save written now is the newest, whichever slot it goes to.
  image_.quickSequence =
      slot >= kQuickSaveSlot ? NextQuickSave(engine.paths.saveFolder).sequence : int16_t{0};
  std::string why;
  const std::string path = engine.paths.saveFolder + SaveFileName(slot);
  const bool saved =
      KeepDamagedSave(path, &why) && WriteSaveFile(path, image_, Thumbnail(engine), &why);
  if (saved) {
    engine.platform().ShowNotice(
        slot >= kQuickSaveSlot ? "Quick saved"
                               : FormatString("Saved to slot %d", slot + 1).c_str());
  } else {
    const std::string text = "The game was not saved: " + why;
    fail(text);
    engine.platform().ShowNotice(text.c_str());
  }
  connections().RefreshMenus(engine);
  // The system data goes with every save; it reports its own failure.
  engine.persistence().WriteSystemData(engine);
  return saved;
}

bool SaveGames::CanSave(const Engine& engine) const {
  return engine.script && engine.script->stream != nullptr && image_.script[0] != '\0';
}

bool SaveGames::QuickSave(Engine& engine) {
  return SaveGame(engine, NextQuickSave(engine.paths.saveFolder).slot);
}

bool SaveGames::QuickLoad(Engine& engine) {
  const int32_t newest = NewestQuickSave(engine.paths.saveFolder);
  if (newest >= 0) return LoadGame(engine, kQuickSaveSlot + newest);
  // No quick save checks: a damaged one is named rather than passed over
  // without a word.
  for (int32_t i = 0; i < kQuickSaveCount; ++i) {
    if (FileSize(engine.paths.saveFolder + SaveFileName(kQuickSaveSlot + i)) >= 0) {
      return LoadGame(engine, kQuickSaveSlot + i);
    }
  }
  return false;
}

std::string SaveGames::RestoreFault(Engine& engine, const SaveImage& m) {
  std::string why = SavedSceneFault(m);
  if (!why.empty()) return why;
  why = ResumeFault(engine, m.script, m.position);
  if (!why.empty()) return why;
  SceneCommands* scene = connections().ScriptScene(engine);
  if (scene == nullptr) return {};
  auto missing = [&engine, scene](const char* name) {
    return name[0] != '\0' && std::strcmp(name, "-") != 0 && !scene->HasPicture(engine, name);
  };
  auto fault = [](const char* what, const char* name) {
    return FormatString("its %s %s is not in the graphics pack", what, QuotedName(name));
  };
  if (missing(m.background)) return fault("background", m.background);
  for (const SavedFigure& f : m.figures) {
    if (!f.shown) continue;
    if (missing(f.main)) return fault("figure", f.main);
    if (missing(f.overlay)) return fault("figure overlay", f.overlay);
  }
  return {};
}

bool SaveGames::LoadGame(Engine& engine, int32_t slot) {
  // 1. The whole file, checked before anything is released: its form, and
  // that the game's data holds the scene it describes.
  const std::string path = engine.paths.saveFolder + SaveFileName(slot);
  size_t size = 0;
  std::unique_ptr<uint8_t[]> bytes = LoadFile(path, &size);
  std::string why = "missing or unreadable";
  SaveImage loaded;
  if (bytes && CheckSaveFile(bytes.get(), size, nullptr, &why)) {
    DecodeSaveImage(bytes.get(), &loaded);
    why = RestoreFault(engine, loaded);
  }
  if (!why.empty()) {
    Report(engine, FormatString("The game was not loaded: %s: %s. The file is left as it is; "
                                "load another save", path, why));
    return false;
  }
  // Pages before the load belong to another reading.
  history_.Clear();
  if (!Restore(engine, loaded)) return false;
  // Turning a page leaves the save files as they are; a load refreshes the
  // menus' save and load items as a save does.
  connections().RefreshMenus(engine);
  return true;
}

bool SaveGames::Restore(Engine& engine, const SaveImage& page) {
  image_ = page;
  const SaveImage& m = image_;
  ScriptState& s = *engine.script;

  // 2. The running scene goes. The pictures it shares with the restored
  // one come back as they were; the others go once the restore is over.
  struct EndOfRestore {
    SaveConnections& connections;
    Engine& engine;
    ~EndOfRestore() { connections.EndRestore(engine); }
  } endOfRestore{connections(), engine};
  connections().ReleaseScene(engine);
  // The thumbnail the quick-option panel took shows the released scene; a
  // later save must take its own.
  prepared_.clear();
  s.windowShown = 0;
  s.clickMarkShown = 0;
  SceneCommands* scene = connections().ScriptScene(engine);
  if (scene) scene->Release(engine);
  SoundRequests* sound = connections().Sound(engine);
  // No track and no effect recorded (-1): a 0 here would be saved again as
  // track 0 by the next snapshot and played by the load after it.
  if (sound) {
    sound->musicTrack = sound->effect = -1;
    sound->musicLoop = sound->effectLoop = 0;
  }
  s.choice = ChoiceState();

  // 3. The script, where it stood.
  if (!LoadScript(engine, m.script)) {
    // Nothing to resume: the script step stops the scene, naming why, and
    // returns to the title.
    Report(engine, FormatString("The game was not loaded: its script cannot be read (%s)", s.loadError));
    engine.mode = kModeScript;
    engine.subState = 0;
    return false;
  }
  s.position = m.position;
  s.dayPhase = m.dayPhase;
  s.conditionFlag = m.conditionFlag;
  s.repeatCount = 0;

  // 4. The message window with the speaker already named.
  s.windowShown = m.windowShown;
  connections().RestoreMessageWindow(engine, m.windowShown != 0, m.speaker);

  // 5. Variables of the game.
  s.clickMarkShown = m.clickMark;
  s.messageNumber = m.messageNumber;
  s.messageNumbered = true;
  std::copy(m.cells.begin(), m.cells.end(), s.variables.cells.begin());

  if (scene) {
    // 6. The background where it was.
    if (m.background[0] != '\0') {
      scene->ShowBackground(engine, m.background);
      // Where a move had left it: the record alone would leave the picture
      // at 0, 0 and the next move would start with a jump.
      scene->PlaceBackground(engine, m.backgroundX, m.backgroundY);
    }
    // 7. Figures at their base: a move under way is not resumed.
    for (int32_t i = 0; i < kSavedFigureCount; ++i) {
      const SavedFigure& f = m.figures[i];
      FigureSlot& live = scene->figures[i];
      live.baseX = f.baseX;
      live.baseY = f.baseY;
      live.zoom = f.zoom;
      live.centreX = f.centreX;
      live.centreY = f.centreY;
      if (!f.shown) continue;
      scene->ShowFigure(engine, i, f.main);
      if (f.overlay[0] != '\0') scene->ShowFigureOverlay(engine, i, f.overlay);
    }
  }

  // 8. Weather.
  connections().RestoreWeather(engine, m.weatherKind, m.weatherStrength);

  // 9. Music restarts looping; only a looping effect comes back.
  if (sound) {
    const SoundSettings settings = SoundSettingsOf(engine.settings);
    // Numbers a script can give (a byte, 255 stopping); any other is none.
    auto playable = [](int32_t n) { return n >= 0 && n < 255; };
    if (playable(m.musicTrack)) sound->RequestMusic(m.musicTrack, settings);
    if (playable(m.effect) && m.effectLoop != 0) sound->RequestEffect(m.effect, 1, settings);
  }

  // 10. The voice of the page again.
  connections().RestoreVoice(engine, m.voice);

  // 11. The choice over the page.
  s.choice = m.choice;

  // 12. The whole screen anew, script mode.
  engine.RequestRedraw(0, 0, kVirtualWidth, kVirtualHeight);
  engine.shakeX = engine.shakeY = 0;
  engine.mode = kModeScript;
  engine.subState = 0;
  DropThumbnail();
  return true;
}
