// The popup menu inside the engine: the menu's seams of EngineHooks filled
// (opening with the status of the machine, the frames while it is open, the
// tree built by the configuration pass, the marks, the commands posted to
// the window and the reader's status messages).
#pragma once

#include <memory>
#include <string>

#include "player/scene/scene_hooks.h"
#include "player/ui/menu_commands.h"
#include "player/ui/popup_menu.h"

class MenuEngineHooks : public SceneEngineHooks {
 public:
  // The menu's commands act through the game's actions.
  explicit MenuEngineHooks(GameActions& actions) : actions_(actions) {}
  bool MenuOpen(Engine&) override { return menu_ && menu_->IsOpen(); }
  bool OpenMenu(Engine& engine) override;
  void MenuFrame(Engine& engine) override;
  void BuildMenu(Engine& engine) override;
  void MarkSetting(Engine& engine, SettingKey key, int32_t value) override;
  void OnCommand(Engine& engine, int32_t id) override;
  void ShowStatus(Engine& engine, const char* text) override;

  // The menu, once the configuration pass has built it.
  PopupMenu* menu() { return menu_.get(); }
  // What the status line shows at the next opening (a save that failed).
  const std::string& pendingMessage() const { return message_; }

 protected:
  GameActions& actions() { return actions_; }

 private:
  std::unique_ptr<PopupMenu> menu_;
  GameActions& actions_;
  std::string message_;  // Shift-JIS
  // The save folder's modification time when the save items were last read:
  // a save made elsewhere (the window's quick save, the centre key) renames
  // a file into it, and the items are read again at the next opening.
  int64_t saveFolderStamp_ = -1;
  void RefreshIfSavesChanged(Engine& engine, bool force);
};

// The status line's figures from the platform and the sound system.
MenuStatusInfo GatherMenuStatus(Engine& engine);
// The battery charge the status line shows: the charge while running on the
// battery, 100 on mains or without a battery.
int32_t MenuBatteryPercent(const BatteryStatus& battery);
