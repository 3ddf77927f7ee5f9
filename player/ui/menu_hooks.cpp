/*
 * Connects the popup menu to the engine's hooks. BuildMenu creates the menu and its tree once and
 * reads the save files. OpenMenu relabels the character items and reads the saves again only when
 * the save folder's modification time has moved. It then enables the save submenu only in script
 * mode and opens the menu with a freshly gathered status line. While the menu is open, MenuFrame
 * steps it with the engine's input and posts any chosen command as a platform event, which later
 * reaches OnCommand. A status message waits in message_ until the next opening, unless the menu is
 * already open to show it at once.
 */
#include "player/ui/menu_hooks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "common/host_path.h"
#include "player/audio/sound_manager.h"
#include "player/core/engine.h"
#include "player/script/script_state.h"

// A negative percent counts as no battery reading. On battery, 40 shows 40 and 150 is capped to
// 100.
int32_t MenuBatteryPercent(const BatteryStatus& battery) {
  if (battery.onMains || battery.percent < 0) return 100;
  return std::min(battery.percent, 100);
}

namespace {

// Returns the modification time in nanoseconds, or -1 when stat fails. A missing folder therefore
// compares equal to the initial stamp of -1.
int64_t SaveFolderStamp(const std::string& folder) {
  struct stat info = {};
  if (::stat(folder.c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

MenuStatusInfo GatherMenuStatus(Engine& engine) {
  Platform& platform = engine.platform();
  MenuStatusInfo info;
  info.time = platform.GetLocalTime();
  info.batteryPercent = MenuBatteryPercent(platform.GetBatteryStatus());
  const MemoryStatus memory = platform.GetMemoryStatus();
  info.freeMemoryBytes = memory.freeBytes;
  // Used memory in percent. Free is clamped to total so the share cannot drop below 0. For
  // example, 8 GiB total with 2 GiB free gives 75.
  info.memoryLoad =
      memory.totalBytes > 0
          ? static_cast<int32_t>((memory.totalBytes - std::min(memory.freeBytes, memory.totalBytes)) *
                                 100 / memory.totalBytes)
          : 0;
  info.freeStorageBytes = platform.GetStorageStatus(engine.paths.saveFolder).freeBytes;
  // Without a sound system, the Ogg version text and the output rate keep their defaults.
  if (engine.sound != nullptr) {
    info.oggVersion = engine.sound->plugins().ogg().versionText;
    info.outputRate = engine.sound->outputRate();
  }
  return info;
}

bool MenuEngineHooks::OpenMenu(Engine& engine) {
  // Does nothing and reports failure if the menu is not built yet, is already open, or there is no
  // presenter to draw on.
  if (!menu_ || menu_->IsOpen() || !engine.presenter) return false;
  if (engine.script) LabelCharacterItems(*menu_, engine.script->gameData);
  // Not forced, so the save files are read only if the folder stamp differs from the one stored at
  // the last read.
  RefreshIfSavesChanged(engine, false);
  EnableSaveMenus(*menu_, engine.mode == kModeScript);
  MenuStatusInfo status = GatherMenuStatus(engine);
  status.message = message_;
  // The pending message is shown at one opening only.
  message_.clear();
  if (!menu_->Open(engine.presenter->display, status)) return false;
  // Only a menu that really opened reports the panel change to the platform.
  engine.platform().PanelChanged();
  return true;
}

void MenuEngineHooks::MenuFrame(Engine& engine) {
  if (!menu_) return;
  int32_t command = 0;
  menu_->Step(engine.input, &command);
  // The command is not run here. It goes through the engine's event queue and comes back to
  // OnCommand.
  if (command != 0) engine.PostEvent(PlatformEvent{PlatformEventType::kCommand, command, 0, 0});
  // The picture is shown once a frame tick; the frames count on while the
  // game stands still.
  if (engine.frameTimer.TickDue(engine.platform().Milliseconds())) engine.platform().FrameDone();
}

void MenuEngineHooks::BuildMenu(Engine& engine) {
  menu_ = std::make_unique<PopupMenu>(engine.platform().Fonts());
  BuildMenuTree(*menu_, *engine.fontList,
                engine.script ? engine.script->gameData : BuiltInGameData());
  // The save files are read here and after every save, never while the
  // reader moves through the menu.
  RefreshIfSavesChanged(engine, true);
  // The save submenu starts disabled; OpenMenu enables it again once a game is running.
  EnableSaveMenus(*menu_, false);
}

void MenuEngineHooks::RefreshIfSavesChanged(Engine& engine, bool force) {
  const int64_t stamp = SaveFolderStamp(engine.paths.saveFolder);
  if (!force && stamp == saveFolderStamp_) return;
  saveFolderStamp_ = stamp;
  RefreshSaveItems(*menu_, engine.paths.saveFolder);
}

void MenuEngineHooks::MarkSetting(Engine& engine, SettingKey key, int32_t value) {
  SetSettingAndMark(menu_.get(), engine.settings, key, value);
}

void MenuEngineHooks::OnCommand(Engine& engine, int32_t id) {
  if (!menu_) return;
  HandleMenuCommand(engine, *menu_, actions_, id,
                    [&](const std::string& text) { ShowStatus(engine, text.c_str()); });
  // A save command has read the items again itself.
  if (id >= menu_id::kSaveFirst && id < menu_id::kSaveFirst + kMenuSaveSlots) {
    // Storing the stamp after the save's own reread keeps the next OpenMenu from reading the files
    // a second time.
    saveFolderStamp_ = SaveFolderStamp(engine.paths.saveFolder);
  }
}

void MenuEngineHooks::ShowStatus(Engine&, const char* text) {
  // A null text counts as empty. Once converted to Shift-JIS, the text is shown now and cleared if
  // the menu is open; otherwise it is kept for OpenMenu.
  message_ = Utf8ToSjis(text != nullptr ? text : "");
  if (menu_ && menu_->IsOpen()) {
    menu_->ShowMessage(message_);
    message_.clear();
  }
}
