// The game's own screens, as the game room installs and keeps them: the
// title, the configuration, the yes/no dialog, the save and load screens, the
// quick-option panel, the alarm, the mini-game, the map and the gallery.
#pragma once

#include <memory>

class TitleScreen;
class ConfigScreen;
class YesNoDialog;
class SaveLoadScreen;
class QuickOptionPanel;
class AlarmScreen;
class MiniGameScreen;
class MapScreen;
class GalleryScreen;

struct GameScreens {
  std::shared_ptr<TitleScreen> title;
  std::shared_ptr<ConfigScreen> config;
  std::shared_ptr<YesNoDialog> dialog;
  std::shared_ptr<SaveLoadScreen> saveLoad;
  std::shared_ptr<QuickOptionPanel> quick;
  std::shared_ptr<AlarmScreen> alarm;
  std::shared_ptr<MiniGameScreen> miniGame;
  std::shared_ptr<MapScreen> map;
  std::shared_ptr<GalleryScreen> gallery;
};
