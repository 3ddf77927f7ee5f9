/*
 * Builds every data path from one data folder. The module folder comes first, then
 * ResolveDataFolder reads up to five configured folders, turns each into a host folder with
 * ResolveFolder, and keeps the first that holds the graphics pack, else the "data" folder beside
 * the program. SetDataPaths then derives the packs, the sound folders and the save folder,
 * creating the last when it is not there.
 */
#include "player/resources/data_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "common/file_io.h"
#include "common/folder_path.h"
#include "common/format_text.h"
#include "common/host_path.h"
#include "common/profile.h"

namespace {

constexpr size_t kConfiguredMax = 127;  // bytes of a DATA0n value

// Removes the last folder of a path that ends with '/', keeping the root.
void DropLastFolder(std::string& path) {
  // A path of one character, such as "/", is the root and stays.
  if (path.size() < 2) return;
  // The search starts before the trailing '/': "/a/b/" finds the '/' at index 2 and becomes "/a/".
  const size_t cut = path.rfind('/', path.size() - 2);
  if (cut != std::string::npos) path.resize(cut + 1);
}

}  // namespace

const char* GraphicsPackName(int targetWidth) {
  return targetWidth >= 640 ? "grpack_v.mlz" : "grpack.mlz";
}

std::string ModuleDirectory() {
  return ExecutableFolder();
}

DataPaths MakeDataPaths(const std::string& moduleDir) {
  DataPaths paths;
  paths.moduleDir = WithSlash(moduleDir);
  paths.configFile = paths.moduleDir + "velvin.cfg";
  return paths;
}

void SetDataPaths(DataPaths& paths, const std::string& dataFolder,
                  const std::string& graphicsPackName) {
  const std::string d = WithSlash(dataFolder);
  paths.dataFolder = d;
  paths.imagePack = d + graphicsPackName;
  paths.scriptPack = d + graphicsPackName;
  paths.voicePack = d + "voice.mlz";
  paths.musicFolder = d + "bgm/";
  paths.effectFolder = d + "se/";
  paths.dataRoot = d;
  // A folder copied from another system may be "SAVE"; use it when present.
  std::string save = ResolveHostPath(d + "save");
  if (!IsFolder(save)) {
    save = d + "save";
    CreateFolder(save);
  }
  paths.saveFolder = WithSlash(save);
}

int ResolveFolder(const DataPaths& paths, const char* configured, std::string* folder,
                  const std::string& graphicsPackName) {
  std::string result;
  const std::string raw = configured ? configured : "";
  // Separators are unified and a trailing '/' added before the form of the path is examined.
  const std::string text = WithSlash(DataPathToHost(raw));
  if (raw.empty()) {
    result = paths.moduleDir;
  } else if (text.size() >= 3 && text[1] == ':' &&
             std::isalpha(static_cast<unsigned char>(text[0]))) {
    // A drive letter names the device's root here: "E:\Card\data\" is
    // "/Card/data/".
    result = text.substr(2);
    // A drive letter without a separator after it, as "E:data/", still gives an absolute folder,
    // "/data/".
    if (result.front() != '/') result.insert(result.begin(), '/');
  } else if (text.front() == '/') {
    result = text;
  } else {
    result = paths.moduleDir;
    // Each "../" met drops one folder of the result: moduleDir "/opt/game/" with "../data/" gives
    // "/opt/" and then "/opt/data/".
    size_t at = text.compare(0, 2, "./") == 0 ? 2 : 0;
    while (at < text.size()) {
      if (text.compare(at, 3, "../") == 0) {
        DropLastFolder(result);
        at += 3;
      } else {
        result += text[at++];
      }
    }
  }
  *folder = result;
  // With no pack name any folder is accepted without a look at its contents.
  if (graphicsPackName.empty()) return 1;
  return FileExists(result + graphicsPackName) ? 1 : 0;
}

int ResolveDataFolder(DataPaths& paths, const std::string& configFile,
                      const std::string& graphicsPackName) {
  for (int i = 1; i <= 5; ++i) {
    char key[16];
    FormatText(key, sizeof key, "DATA%z2", i);
    char value[kConfiguredMax + 1];
    // The buffer is one byte longer than the length passed, leaving room for the terminating null.
    ProfileGetString("GAME_INST_FOLDER", key, "", value, kConfiguredMax, configFile.c_str());
    std::string folder;
    // An empty key or a folder without the graphics pack moves on to the next key.
    if (value[0] != '\0' && ResolveFolder(paths, value, &folder, graphicsPackName)) {
      SetDataPaths(paths, folder, graphicsPackName);
      return 1;
    }
  }
  // The default folder is taken without checking for the pack; a missing pack is left for
  // DataFolderFault to report.
  SetDataPaths(paths, paths.moduleDir + "data/", graphicsPackName);
  return 0;
}
