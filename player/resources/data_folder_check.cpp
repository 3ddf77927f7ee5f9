/*
 * Builds the start-up texts about the data folder. DataFolderFault tests in order: the graphics
 * pack is missing (telling apart a folder that holds only the small-screen pack), it will not
 * open, or its pictures were scaled for 320 x 240, which it finds by reading image records and
 * comparing widths. UnwritableFolderNotice tries each folder by making and removing a temporary
 * file and joins the failures into one sentence.
 */
#include "player/resources/data_folder_check.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/file_io.h"
#include "common/host_path.h"
#include "common/image_record.h"
#include "common/little_endian.h"
#include "common/pack_reader.h"
#include "common/sjis_string.h"

const char* const kConvertAgainAdvice =
    "convert the game again with ferrule (see \"Playing\" in the README)";

const char* const kPictureFaultEnd =
    ". The data folder is incomplete or damaged: convert the game again with ferrule (see "
    "\"Playing\" in the README). The player ends.";

namespace {

constexpr const char* kSmallPackName = "grpack.mlz";

bool EndsWithNoCase(const char* name, const char* tail) {
  const size_t n = std::strlen(name), t = std::strlen(tail);
  return n >= t && EqualNoCase(name + n - t, tail);
}

// Whether the pack's pictures were scaled for the 320 x 240 screen: a record
// holds its width in target pixels beside its width on the 800-pixel virtual
// screen, 4/5 of it at 640 x 480 and 2/5 at 320 x 240. The first picture
// wide enough to tell decides.
bool PicturesForTheSmallScreen(PackReader& reader) {
  for (const PackEntry& entry : reader.entries()) {
    // Only records large enough to hold the header fields read below are opened; others cannot
    // tell the scale.
    if (!EndsWithNoCase(entry.name, ".rbp") || entry.unpackedSize < kImageRecordHeaderSize) continue;
    std::unique_ptr<uint8_t[]> record = PackReadEntry(reader, entry);
    if (!record || record[3] == '1') continue;  // the converter's chip keeps its own size
    const int64_t width = ReadU32(record.get() + 8);
    const int64_t virtualWidth = ReadS16(record.get() + 20);
    const int64_t trim = ReadS16(record.get() + 24);
    // The sum is width plus twice trim, and the test is sum < 3/5 of the virtual width. With a
    // virtual width of 800 the bound is 480: a sum of 640 is not below it (640 x 480 pack), a sum
    // of 320 is (320 x 240 pack). Virtual widths below 40 are passed over.
    if (virtualWidth < 40) continue;
    // Halfway between 4/5 and 2/5 of the virtual width.
    return (width + 2 * trim) * 10 < virtualWidth * 6;
  }
  // A pack with no picture that can tell counts as made for this screen.
  return false;
}

std::string SmallScreenFault(const std::string& what) {
  return what +
         " was converted for the 320 x 240 screen; this player shows 640 x 480 and reads "
         "grpack_v.mlz: convert the game again with ferrule for the 640 x 480 screen (the "
         "dialog's default, --screen 1 on the command line)";
}

// Makes and removes a file in folder; empty when it worked, else why not.
std::string ProbeFolder(const std::string& folder) {
  std::string name = ResolveHostPath(folder);
  if (name.empty() || name.back() != '/') name += '/';
  name += ".velvin-probe-XXXXXX";
  // mkstemp replaces the trailing XXXXXX in the buffer itself and creates the file, so name then
  // holds the real path to remove.
  const int fd = ::mkstemp(name.data());
  // errno still holds mkstemp's reason here, before any other call can change it.
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  ::unlink(name.c_str());
  return {};
}

}  // namespace

std::string DataFolderFault(const DataPaths& paths, const std::string& missingPrefix) {
  if (!FileExists(paths.imagePack)) {
    // A folder holding only the 320 x 240 pack gets the small-screen message instead of the one
    // for a missing pack.
    const std::string small = paths.dataFolder + kSmallPackName;
    if (FileExists(small)) return SmallScreenFault("The data folder " + paths.dataFolder + " holds only " + small + ", which");
    return missingPrefix + paths.dataFolder +
           " (it holds no grpack_v.mlz). Convert the game with ferrule into this player's folder "
           "(ferrule convert --source GAME_FOLDER --output " +
           paths.moduleDir +
           "), or name the data folder in velvin.cfg under [GAME_INST_FOLDER] as DATA01=...";
  }
  PackReader reader;
  if (!reader.Open(paths.imagePack)) {
    return "The graphics pack " + paths.imagePack + " is damaged (" + reader.error() + "): " +
           kConvertAgainAdvice;
  }
  // Only a pack that opened is read for the scale of its pictures.
  if (PicturesForTheSmallScreen(reader)) return SmallScreenFault("The graphics pack " + paths.imagePack);
  return {};
}

std::string UnwritableFolderNotice(const DataPaths& paths) {
  // References to the strings of paths, used only within this call.
  struct Folder {
    const std::string& path;
    const char* keeps;
  } const folders[] = {
      {paths.saveFolder, "saves and system data"},
      {paths.moduleDir, "settings (velvin.cfg) and screenshots"},
  };
  std::string notice;
  for (const Folder& f : folders) {
    // A folder with no path set is not probed.
    if (f.path.empty()) continue;
    const std::string why = ProbeFolder(f.path);
    if (why.empty()) continue;
    if (!notice.empty()) notice += "; ";
    notice += f.path + " cannot be written (" + why + "): its " + f.keeps + " will not be kept";
  }
  // Every folder took a file: nothing to report.
  if (notice.empty()) return notice;
  return notice + ". The game plays on; free the folder (a file in the way, a full or read-only "
                  "disk) or start with another --home to keep them";
}
