// The game's own screens installed together and wired to each other: the
// title, the configuration, the yes/no dialog, the save and load screens, the
// quick-option panel, the alarm, the mini-game and the map, and the saves
// connected to the script player and the popup menu. The screens come back so
// that a caller can replace a service after the wiring.
#pragma once

#include <memory>

class Engine;
class ScriptPlayer;
class PopupMenu;
struct Scene;
struct MenuServices;
class TitleScreen;
class ConfigScreen;
class YesNoDialog;
class SaveLoadScreen;
class QuickOptionPanel;
class AlarmScreen;
class MiniGameScreen;
class MapScreen;

struct GameScreens {
  std::shared_ptr<TitleScreen> title;
  std::shared_ptr<ConfigScreen> config;
  std::shared_ptr<YesNoDialog> dialog;
  std::shared_ptr<SaveLoadScreen> saveLoad;
  std::shared_ptr<QuickOptionPanel> quick;
  std::shared_ptr<AlarmScreen> alarm;
  std::shared_ptr<MiniGameScreen> miniGame;
  std::shared_ptr<MapScreen> map;
};

// Installs the screens over the installed script player, with the engine's
// sound. `menu` gets the script's sound records and weather switch; `menuOf`
// finds the engine's popup menu (null when it has none).
GameScreens InstallGameScreens(Engine& engine, Scene& scene, ScriptPlayer& player,
                               MenuServices& menu, PopupMenu* (*menuOf)(Engine&));
