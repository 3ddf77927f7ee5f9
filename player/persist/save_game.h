// Saving and loading a game. The scene state is copied into the save image at
// fixed points of the script (the first frame of a message or a choice, the
// end of a day); a save writes that image, not the live state, so a load
// always restarts the message, choice or day end that was current.
//
// The live state lives with its owners, and the running game's connections
// reach it (the game room answers them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/persist/page_history.h"
#include "player/persist/save_file.h"

class Engine;
class SceneCommands;
class SoundRequests;

// What a save and a load reach in the running game beyond the script's own
// state. The game room answers every one.
class SaveConnections {
 public:
  virtual ~SaveConnections() = default;

  // The figure slots and the background, and their restoring on load; null
  // when the game shows no scene.
  virtual SceneCommands* ScriptScene(Engine&) = 0;
  // The music and effect numbers and their requests; null without sound.
  virtual SoundRequests* Sound(Engine&) = 0;
  // The current voice name and the speaker name on the page.
  virtual std::string VoiceName(Engine&) = 0;
  virtual std::string SpeakerName(Engine&) = 0;
  // The weather kind and strength value recorded now.
  virtual void Weather(Engine&, int32_t* kind, int32_t* strength) = 0;

  // Loading: stop a movie, every sound channel, release every image, the
  // transition effect and the message window, and stop the weather. The
  // pictures of the graphics pack wait aside unchanged until EndRestore, so
  // that those the restored scene shows again are not decoded again.
  virtual void ReleaseScene(Engine&) = 0;
  // The restore is over, done or failed: the pictures waiting aside go.
  virtual void EndRestore(Engine&) = 0;
  // A fresh message window, shown when shown is set, with the speaker name
  // drawn when it is not empty.
  virtual void RestoreMessageWindow(Engine&, bool shown, const char* speaker) = 0;
  // The weather as the Weather command starts it (when the kind is not 0 and
  // effects are on), or only recorded.
  virtual void RestoreWeather(Engine&, int32_t kind, int32_t strength) = 0;
  // An unforced voice request that makes the name current; an empty name
  // empties the current voice name.
  virtual void RestoreVoice(Engine&, const char* name) = 0;
  // The menus' save and load items after a save or a load.
  virtual void RefreshMenus(Engine&) = 0;
};

class SaveGames {
 public:
  // Every snapshot, save and load goes through the running game's parts,
  // connected once they exist.
  void Connect(SaveConnections& connections) { connections_ = &connections; }

  // Fills the image from the live state (all but the save time and the icon).
  void TakeSnapshot(Engine& engine);
  // Writes the save file of the slot (0-499, 500-502) and then the system
  // data. A failure is reported on standard error and through the engine's
  // status seam and returned as false.
  // With why, the failure is handed back there for the caller to report.
  bool SaveGame(Engine& engine, int32_t slot, std::string* why = nullptr);
  // Whether there is a game to save: a scene's script is loaded and it has
  // taken a snapshot. The one rule for every way of saving; the menu and the
  // quick save add that the scene is what runs now.
  bool CanSave(const Engine& engine) const;
  // Into the quick slot after the newest one on disk.
  bool QuickSave(Engine& engine);
  // Restores the saved scene and resumes the script there. A file that is
  // missing or fails the checks, or whose scene the game's data cannot give
  // (a script position that is not an instruction of its script, a picture
  // the graphics pack lacks, values beyond what a scene holds) is refused
  // with a message before anything of the running game is released.
  bool LoadGame(Engine& engine, int32_t slot);
  // Loads the newest quick save; false when there is none.
  bool QuickLoad(Engine& engine);

  // Rolling back (step -1) to the page before the one shown, or forward
  // (step 1) again through the pages rolled back over: the page is restored
  // as a load of its snapshot restores it, and its text is shown whole.
  // False when there is no page that way. The system data is not touched.
  bool TurnPage(Engine& engine, int32_t step);
  const PageHistory& history() const { return history_; }

  // A thumbnail of the back buffer as it is now, used by the next save.
  void PrepareThumbnail(Engine& engine);
  void DropThumbnail() { prepared_.clear(); }
  bool HasPreparedThumbnail() const { return !prepared_.empty(); }

  // A new game: the image back to nothing.
  void Clear();
  const SaveImage& image() const { return image_; }

 private:
  std::vector<uint8_t> Thumbnail(Engine& engine) const;
  // Why the saved scene cannot be restored over the game's data; empty when
  // it can.
  std::string RestoreFault(Engine& engine, const SaveImage& image);
  // Releases the running scene and brings the saved one back; false when its
  // script cannot be read (the scene then stops, named).
  bool Restore(Engine& engine, const SaveImage& page);
  void Report(Engine& engine, const std::string& text);

  SaveConnections& connections() const;

  SaveConnections* connections_ = nullptr;
  SaveImage image_;
  std::vector<uint8_t> prepared_;
  PageHistory history_;
};

// The heading a save shows for the script, from the game's scene table.
std::string SceneHeading(const GameData& data, const char* script, int32_t targetWidth);
// The script's in-game date from the scene table, "MM月DD日" (Shift-JIS), or
// "？月？日" when the table has none for it (no row, or month 0).
std::string InGameDate(const GameData& data, const char* script);

// The thumbnail size for a target: 128 x 96 on 640 x 480.
constexpr int32_t ThumbnailWidth(int32_t targetWidth) { return 160 * targetWidth / 800; }
constexpr int32_t ThumbnailHeight(int32_t targetHeight) { return 120 * targetHeight / 600; }
