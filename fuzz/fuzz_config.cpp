// Hand-edited configuration: any bytes as "velvin.cfg" and as "gamedata.cfg".
// The profile reader keeps its values within their bounds; the game data
// reads back from its own text to the same tables; the player's configuration
// pass loads the file into a headless engine with its menu and sound, and the
// settings are then used where they are used while playing (pages typed and
// waited on, the automatic advance, the window's opacity, the volumes, the
// keys), so that a value no screen offers still plays. Written back, the
// file holds what was read from it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/file_io.h"
#include "common/game_data.h"
#include "common/profile.h"
#include "player/audio/sound_requests.h"
#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/game/player_audio.h"
#include "player/game/player_hooks.h"
#include "player/persist/configuration.h"
#include "player/platform/headless/headless_platform.h"
#include "player/text/message_window.h"
#include "player/game/game_room.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "tests/text/silent_window_services.h"

namespace {

// A folder of the process's own for the two files and the (empty) saves.
const std::string& Folder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_config.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern + "/";
  }();
  return folder;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

bool SameBytes(const std::string& path, const uint8_t* data, size_t size) {
  size_t now = 0;
  const auto bytes = LoadFile(path.c_str(), &now);
  if (!bytes) return size == 0 && FileSize(path.c_str()) == 0;
  return now == size && (size == 0 || std::memcmp(bytes.get(), data, size) == 0);
}

// The window's sheet as one plain picture, so that no pack is needed.
class PlainSheet : public SilentWindowServices {
 public:
  void OpenQuickOptions(Engine&) override {}
  void QuickSave(Engine&) override {}
  void LoadSheet(Engine&, Scene& scene) override {
    uint32_t errors = 0;
    CreateImageSlot(scene.images, kMessageSheetSlot, 800, 512, true, errors);
  }
};

void CheckProfileReader(const char* path) {
  char text[129];
  for (const char* key : {"MESSAGE_FONT_NAME", "KEY_A", "PUT_LIST_00", "DATA01"}) {
    for (size_t max : {size_t{0}, size_t{1}, size_t{30}, size_t{127}}) {
      std::memset(text, 0x55, sizeof text);
      const size_t n = ProfileGetString("SYSTEM_CONFIG", key, "dflt", text, max, path);
      if (n > max || text[n] != '\0' || text[max + 1] != 0x55) std::abort();
    }
  }
}

void CheckGameData(const std::string& folder) {
  const GameData data = LoadGameData(folder);
  for (const MapCharacter& c : data.mapCharacters) {
    if (c.frameCount < 1 || c.frameCount > kMapMaxFrames) std::abort();
    if (c.portrait < 0 || c.portrait >= kMapCharacterCount) std::abort();
  }
  for (const SceneEntry& s : data.scenes) {
    if (s.script.empty() || s.script.size() > kSceneNameMax || s.title.size() > kSceneNameMax) {
      std::abort();
    }
  }
  // The tables as a file read back to the same tables.
  const std::string text = GameDataProfileText(data);
  const std::string again = folder + "again.cfg";
  Write(again, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  GameData reread = BuiltInGameData();
  ApplyGameDataOverrides(again, &reread);
  if (!(reread == data)) std::abort();
}

// What the configuration pass keeps of the file, as the next start reads it.
Settings ReadBack(const char* path) {
  ProfileDiscard();
  Settings s;
  ReadSettingsKeys(s, path);
  ProfileDiscard();
  return s;
}

bool SameKept(const Settings& a, const Settings& b) {
  // The output rate is what really opened, the font a name from the list.
  Settings x = a, y = b;
  x.saoundQuality = y.saoundQuality = 0;
  x.messageFontIndex = y.messageFontIndex = 0;
  std::memset(x.messageFontName, 0, sizeof x.messageFontName);
  std::memset(y.messageFontName, 0, sizeof y.messageFontName);
  return std::memcmp(&x, &y, sizeof x) == 0;
}

// Pages typed and waited on with the settings as loaded, then with the
// automatic advance on.
void PlayPages(Engine& engine, MessageWindowSlot& slot, Scene& scene) {
  MessageWindow& w = slot.Build(scene, std::make_unique<PlainSheet>());
  engine.frameTime = 1000;
  for (int round = 0; round < 2; ++round) {
    if (round == 1) engine.settings.messageAuto = 1;
    ShowMessageWindow(w);
    ClearMessage(w);
    StartPageText(w, "A page typed at the speed that the file sets, long enough to wrap.");
    int frames = 0;
    while (TypeText(w, 100) == 0 && frames < 200) {
      engine.frameTime += 16;
      ++frames;
    }
    for (int repeat = 0; repeat < 8; ++repeat) {
      RunPageWait(w, repeat);
      engine.frameTime += 500;
      ClearFrameInput(engine);
    }
  }
  ApplyWindowTransparency(w);
  slot.Release();
}

void ApplyVolumes(Engine& engine) {
  if (engine.sound == nullptr) return;
  SoundRequests requests(*engine.sound);
  const SoundSettings s = SoundSettingsOf(engine.settings);
  for (int kind = kVolumeMaster; kind <= kVolumeMovie; ++kind) {
    requests.ApplyVolumeChange(kind, 50, s);
  }
}

// Every key pressed and released as the reader's keyboard would.
void PressKeys(Engine& engine) {
  for (int32_t k = 0; k < kLogicalKeyCount; ++k) {
    const int32_t code = engine.keyMap.codes[k];
    OnKey(engine, code, 1);
    OnKey(engine, code, 1);
    OnKey(engine, code, 0);
    ClearFrameInput(engine);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = Folder();
  const std::string path = folder + "velvin.cfg";
  Write(path, data, size);
  Write(folder + kGameDataFileName, data, size);

  ProfileDiscard();
  CheckProfileReader(path.c_str());
  ProfileDiscard();
  CheckGameData(folder);
  const Settings read = ReadBack(path.c_str());

  {
    HeadlessPlatform platform{PlatformOptions{}};
    PlayerAudio audio(platform, nullptr, "");
    // The room is not installed: no screen or menu command runs here.
    GameRoom room;
    PageText pageText{nullptr};
    auto owned = std::make_unique<PlayerHooks>(audio, room, pageText);
    PlayerHooks& hooks = *owned;
    Engine engine(platform, std::move(owned), std::make_unique<FilePersistence>());
    RunningGame game{engine};
    engine.paths.configFile = path;
    engine.paths.saveFolder = folder;
    hooks.InitialiseSubsystems(engine);
    LoadSettings(engine);
    if (!SameKept(engine.settings, read)) std::abort();

    // Written back at the end of the run, the file holds what was read; a
    // damaged one is left as it was.
    SaveSettings(engine);
    const bool damaged = !ProfileFault(path.c_str()).empty();
    const bool flushed = ProfileFlush();
    if (!damaged && !flushed) std::abort();
    if (damaged && !SameBytes(path, data, size)) std::abort();
    if (!SameKept(ReadBack(path.c_str()), read)) std::abort();

    PlayPages(engine, game.messageWindow, hooks.scene());
    ApplyVolumes(engine);
    PressKeys(engine);
    audio.Close();
  }
  ProfileDiscard();
  return 0;
}
