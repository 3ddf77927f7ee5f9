// The one boundary between names inside the data (Shift-JIS, '\' separators:
// pack members, script names, "data\bgm\001.mp3") and host paths (UTF-8, '/').
#pragma once

#include <string>

// Shift-JIS (code page 932) to UTF-8 and back. Bytes that do not convert are
// replaced: '?' towards Shift-JIS, U+FFFD towards UTF-8.
std::string SjisToUtf8(const std::string& sjis);
std::string Utf8ToSjis(const std::string& utf8);

// A data path turned into a host path: Shift-JIS converted to UTF-8 and every
// '\' made '/'. No case resolution.
std::string DataPathToHost(const std::string& dataPath);

// Joins a host folder and a relative data path ("bgm\001.mp3"), converting the
// data part at this boundary.
std::string JoinDataPath(const std::string& hostFolder, const std::string& dataRelative);

// Returns the path itself when it exists; otherwise each component that does not
// exist is looked up in its folder without regard to ASCII letter case
// ("advdata/music/001.pcm" finds "AdvData/MUSIC/001.PCM"). When a component
// cannot be found the rest is appended unchanged, so the result names the path
// that a new file would be created at.
std::string ResolveHostPath(const std::string& path);
