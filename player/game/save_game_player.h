// Saving and loading connected to the player as its entry assembles it: the
// script player's scene commands, sound records, weather and message window,
// and the popup menu's save and load items refreshed after each.
#pragma once

class Engine;
class ScriptPlayer;
class PopupMenu;

// menu may be null until the menu is built; it is looked up through the
// callback at each save.
void ConnectSaveGames(Engine& engine, ScriptPlayer& player, PopupMenu* (*menuOf)(Engine&));
