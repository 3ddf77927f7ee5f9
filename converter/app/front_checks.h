// The checks both front ends (the dialog and the command line) make before a
// conversion starts, with their messages.
#pragma once

#include <string>

namespace ferrule {

inline constexpr const char* kMp3MissingText = "<< GOGO.DLL >>が見つかりませんでした。";
inline constexpr const char* kMp3MissingCaption = "ＤＬＬ異常";
inline constexpr const char* kWrongFolderText = "『Quarto』のフォルダを指定して下さい。";
inline constexpr const char* kWrongFolderCaption = "フォルダ異常";

// The file that tells a game's folder.
inline constexpr const char* kGameProgramName = "QUARTO.EXE";

enum class StartCheck { kReady, kNoFolder, kMp3Missing, kWrongFolder };

// In order: an empty folder (nothing happens), the MP3 library (checked
// whichever encoder is chosen), the game's program in the folder.
StartCheck CheckBeforeStart(const std::string& sourceFolder, bool mp3Present);

// The folder as shown: one trailing separator removed.
std::string FolderForDisplay(const std::string& folder);

// folder + separator (only when it does not end in one) + name.
std::string JoinFolderAndName(const std::string& folder, const std::string& name);

}  // namespace ferrule
