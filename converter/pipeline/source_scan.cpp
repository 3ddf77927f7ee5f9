/*
 * Builds the list of source files by walking the game folder depth first. Each folder's entries
 * are sorted, then each name is converted to Shift-JIS and classified by extension. Each file gets
 * a node and the counts are updated.
 */
#include "converter/pipeline/source_scan.h"

#include <algorithm>
#include <filesystem>

#include "common/host_path.h"
#include "common/sjis_string.h"

namespace ferrule {

namespace {

std::string FoldCase(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void Walk(const std::filesystem::path& host, const std::string& relative, ScanResult& result,
          int depth) {
  if (depth > 64) return;  // a link loop
  std::error_code ec;
  std::vector<std::filesystem::directory_entry> entries;
  // An error ends the listing quietly; the entries read before it are still used.
  for (std::filesystem::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const std::string x = a.path().filename().string(), y = b.path().filename().string();
    const std::string fx = FoldCase(x), fy = FoldCase(y);
    // Case-folded names are compared first, then raw bytes break ties: "B.tqz", "a.tqz" and
    // "A.tqz" sort as "A.tqz", "a.tqz", "B.tqz".
    return fx != fy ? fx < fy : x < y;
  });
  for (const auto& entry : entries) {
    const std::string hostName = entry.path().filename().string();
    const std::string name = Utf8ToSjis(hostName);
    std::error_code typeError;
    // If the type cannot be read, is_directory returns false and the entry becomes a file node.
    if (entry.is_directory(typeError)) {
      // Folders whose converted name is empty are also left out.
      if (name.empty() || name[0] == '.') continue;
      Walk(entry.path(), relative.empty() ? name : relative + "\\" + name, result, depth + 1);
      continue;
    }
    ScanNode node;
    node.folder = relative;
    node.name = name;
    node.kind = ClassifyName(name.c_str());
    switch (node.kind) {
      case SourceKind::kPicture:
      case SourceKind::kMap:
        ++result.picturesAndMaps;
        break;
      case SourceKind::kScript:
        ++result.scripts;
        break;
      case SourceKind::kSound:
        ++result.sounds;
        break;
      default:
        break;
    }
    result.nodes.push_back(std::move(node));
  }
}

}  // namespace

SourceKind ClassifyName(const char* name) {
  const char* dot = FindLastChar(name, '.');
  if (!dot) return SourceKind::kOther;
  if (EqualNoCase(dot, ".tqz")) {
    // The whole name is compared, so "startup.tqz" in any folder gets this kind and is not
    // counted.
    return EqualNoCase(name, "startup.TQZ") ? SourceKind::kStartupPicture : SourceKind::kPicture;
  }
  if (EqualNoCase(dot, ".MAP")) return SourceKind::kMap;
  if (EqualNoCase(dot, ".mes")) return SourceKind::kScript;
  if (EqualNoCase(dot, ".pcm")) return SourceKind::kSound;
  return SourceKind::kOther;
}

ScanResult ScanSource(const std::string& hostFolder) {
  ScanResult result;
  Walk(std::filesystem::path(hostFolder), "", result, 0);
  return result;
}

}  // namespace ferrule
