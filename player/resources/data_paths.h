// Where the player's data lives: the data folder is found once at start-up
// (configured in "velvin.cfg" or beside the program) and every pack, sound
// folder and the save folder are derived from it. All paths here are host
// paths (UTF-8, '/'); folders end with '/'.
#pragma once

#include <string>

struct DataPaths {
  std::string moduleDir;     // the program's folder
  std::string configFile;    // moduleDir + "velvin.cfg"
  std::string dataFolder;    // the data folder D
  std::string imagePack;     // D + graphics pack name
  std::string scriptPack;    // the same file: scripts travel in the graphics pack
  std::string voicePack;     // D + "voice.mlz"
  std::string musicFolder;   // D + "bgm/"
  std::string effectFolder;  // D + "se/"
  std::string dataRoot;      // D, where movies are found
  std::string saveFolder;    // D + "save/"
};

// "grpack_v.mlz" for a target 640 pixels wide or more, "grpack.mlz" below.
const char* GraphicsPackName(int targetWidth);

// The folder of the running program, with its trailing '/'; empty when it
// cannot be found.
std::string ModuleDirectory();

// Paths that hold only the module directory and the configuration file.
DataPaths MakeDataPaths(const std::string& moduleDir);

// Sets the pack and folder paths from the data folder and creates the save
// folder (one level) when it does not exist. A failure to create it is left
// for saving to report.
void SetDataPaths(DataPaths& paths, const std::string& dataFolder,
                  const std::string& graphicsPackName);

// Turns a configured folder (Shift-JIS, '\' or '/' separators) into a host
// folder: empty means the program's folder; a leading separator or a drive
// letter ("E:\...", the drive dropped) is absolute; anything else is relative
// to the program's folder, where a leading ".\" is dropped and each "..\"
// removes the last folder. Returns 1 when the folder holds the graphics pack
// (or no pack name is given), 0 when it does not.
int ResolveFolder(const DataPaths& paths, const char* configured, std::string* folder,
                  const std::string& graphicsPackName);

// Takes the first of DATA01 to DATA05 in section "GAME_INST_FOLDER" of the
// configuration file that names a folder holding the graphics pack, or else
// moduleDir + "data/". Sets every path; returns 1 when a configured folder was
// taken, 0 for the default.
int ResolveDataFolder(DataPaths& paths, const std::string& configFile,
                      const std::string& graphicsPackName);
