// Reads string values from the user registry of a Wine prefix ("$WINEPREFIX",
// else "~/.wine"), which is where a PC game installed under Wine records its
// folder.
#pragma once

#include <string>

namespace ferrule {

// The prefix folder in use ("$WINEPREFIX", else "$HOME/.wine").
std::string WinePrefix();

// A string value of the user registry file text. key uses single '\'
// ("Software\\Corvane\\Quarto"); the comparison ignores ASCII case. Empty
// when the key or value is absent.
std::string FindRegistryString(const std::string& userRegText, const std::string& key,
                               const std::string& value);

// Maps a Windows path ("C:\\Games\\Quarto\\") to a host path through the
// prefix's drive links ("<prefix>/dosdevices/c:/Games/Quarto"). Empty for a
// path without a drive letter.
std::string MapWindowsPath(const std::string& prefix, const std::string& windowsPath);

// The value read from "<prefix>/user.reg" and mapped to a host path; empty
// when there is no prefix, key or value.
std::string ReadWineRegistryPath(const std::string& key, const std::string& value);

}  // namespace ferrule
