// Where the programs find their parts and keep a reader's files. A program
// run from the build tree keeps everything beside itself; an installed one
// (<prefix>/bin/ with its plug-ins in <prefix>/lib/velvin/) finds its
// plug-ins there and keeps the reader's files in the per-user data folder of
// the desktop's base-directory rules.
#pragma once

#include <string>

// The plug-in folder of an installed program whose own folder is
// programFolder ("<prefix>/bin/"): "<prefix>/lib/velvin/", with its '/'.
std::string InstalledLibraryFolder(const std::string& programFolder);

// True when programFolder is "<prefix>/bin/" and "<prefix>/lib/velvin/" is a
// folder: the layout an install makes, which a build tree never has.
bool IsInstalledLayout(const std::string& programFolder);

// The reader's own folder for an installed program: "$XDG_DATA_HOME/velvin/",
// where an unset, empty or relative XDG_DATA_HOME means "$HOME/.local/share".
// Empty when neither gives an absolute folder. The values are passed in
// (nullptr for unset) so that the rule can be checked without the
// environment.
std::string UserDataFolder(const char* xdgDataHome, const char* home);

// The folder the reader's files go in by default: UserDataFolder from the
// environment when the running program is installed (made if missing), else
// the program's own folder. Empty when an installed program finds no home.
std::string DefaultHomeFolder();
