// Temporary files that a write left behind when the program was killed in
// the middle of it: "<name>.tmp-XXXXXX" beside one of the save folder's own
// files (a save slot, "system.dat", "system.dat.damaged").
#pragma once

#include <cstdint>
#include <string>

// Removes those of the folder not modified for minAgeSeconds and returns how
// many went. Anything else in the folder is left alone: other names, other
// suffixes, folders, links, and fresh temporaries, which another player whose
// home shares this data folder may be writing now.
int32_t RemoveStaleTemporaries(const std::string& saveFolder, int64_t minAgeSeconds = 60);

// Whether the file name is a temporary of one of the save folder's files.
bool IsSaveFolderTemporary(const std::string& fileName);
