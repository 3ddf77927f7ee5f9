// The walk of the installed game's folder tree: every file gets a node in walk
// order, and the pictures, maps, scripts and sounds are counted.
#pragma once

#include <string>
#include <vector>

namespace ferrule {

enum class SourceKind { kOther, kPicture, kMap, kScript, kSound, kStartupPicture };

struct ScanNode {
  std::string folder;        // relative to the source, '\' between parts, Shift-JIS
  std::string name;          // file name, Shift-JIS
  std::string outputFolder;  // always empty; kept for the layout of the list
  SourceKind kind = SourceKind::kOther;

  // folder '\' name, or the name alone at the top level.
  std::string RelativePath() const { return folder.empty() ? name : folder + "\\" + name; }
};

struct ScanResult {
  std::vector<ScanNode> nodes;
  int picturesAndMaps = 0;  // ".tqz" except "startup.TQZ", and ".MAP"
  int scripts = 0;          // ".mes"
  int sounds = 0;           // ".pcm"
};

// Classifies a Shift-JIS file name by its extension (from the last '.').
SourceKind ClassifyName(const char* name);

// Walks hostFolder. Entries of a folder are taken in name order (ASCII
// letters without case, then bytes), so that the walk and the pack it
// drives are the same on every file system; a sub-folder is walked at once,
// before the entries after it. Folders whose names begin with '.' are left
// out.
ScanResult ScanSource(const std::string& hostFolder);

}  // namespace ferrule
