// The archive commands of mlz: list, extract, extract-all, create, verify.
#include <fnmatch.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/file_io.h"
#include "common/host_path.h"
#include "common/pack_reader.h"
#include "common/pack_writer.h"
#include "common/sjis_string.h"
#include "tools/mlz/mlz_command.h"

namespace {

namespace fs = std::filesystem;

// Any method other than LZSS is shown as stored.
const char* MethodName(uint32_t method) {
  return method == kPackMethodLzss ? "lzss" : "stored";
}

// Reports the reader's Shift-JIS error in UTF-8; the caller only has to return 1.
bool OpenPack(PackReader& reader, const std::string& pack) {
  if (reader.Open(pack)) return true;
  MlzFail(pack + ": " + SjisToUtf8(reader.error()));
  return false;
}

// A member name from the command line: UTF-8, '\' or '/' separators.
std::string MemberName(const std::string& utf8) {
  // Pack names use '\' separators and Shift-JIS, so "img/a.png" typed on the command line is
  // looked up as img\a.png in Shift-JIS.
  std::string name = utf8;
  std::replace(name.begin(), name.end(), '/', '\\');
  return Utf8ToSjis(name);
}

// The member's path below an extraction folder, or empty when the name could
// step outside it (an absolute name, a drive, "." or ".." components).
std::string SafeRelativePath(const char* name) {
  const std::string rel = DataPathToHost(name);
  // Rejects outright an empty result, a leading '/' and any ':', such as a drive letter.
  if (rel.empty() || rel.front() == '/' || rel.find(':') != std::string::npos) return {};
  size_t start = 0;
  // Splits on '/' and also checks the piece after the last separator. An empty piece, from "a//b"
  // or a trailing '/', rejects the name, as do "." and "..". Example: "img/bg.png" passes,
  // "img/../x" does not.
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    const std::string part = rel.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return {};
    start = end + 1;
  }
  return rel;
}

int RunList(const std::vector<std::string>& args) {
  if (args.size() != 1) return MlzUsage("list");
  PackReader reader;
  if (!OpenPack(reader, args[0])) return 1;
  std::printf("%5s  %-6s  %10s  %10s  %10s  %s\n", "index", "method", "stored", "unpacked",
              "offset", "name");
  const auto& entries = reader.entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const PackEntry& e = entries[i];
    // An empty name marks an unused table slot.
    const std::string name = e.name[0] ? SjisToUtf8(e.name) : "(unused)";
    std::printf("%5zu  %-6s  %10" PRIu32 "  %10" PRIu32 "  %10" PRIu32 "  %s\n", i,
                MethodName(e.method), e.storedSize, e.unpackedSize, e.offset, name.c_str());
  }
  return 0;
}

int RunExtract(const std::vector<std::string>& args) {
  std::string pack, member, output;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    // -o may appear anywhere. A trailing -o with no file lands in rest and breaks the count, which
    // gives the usage message.
    if (args[i] == "-o" && i + 1 < args.size()) {
      output = args[++i];
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() != 2) return MlzUsage("extract");
  pack = rest[0];
  member = rest[1];
  PackReader reader;
  if (!OpenPack(reader, pack)) return 1;
  const PackEntry* entry = reader.Find(MemberName(member).c_str());
  if (!entry) return MlzFail(pack + ": no member \"" + member + "\"");
  auto bytes = PackReadEntry(reader, *entry);
  if (!bytes) return MlzFail(pack + ": " + SjisToUtf8(reader.error()));
  if (output.empty()) {
    // Exactly unpackedSize bytes are written; a short write or a failed flush counts as failure.
    if (std::fwrite(bytes.get(), 1, entry->unpackedSize, stdout) != entry->unpackedSize ||
        std::fflush(stdout) != 0) {
      return MlzFail("cannot write to standard output");
    }
    return 0;
  }
  if (!WriteFileAtomic(output, bytes.get(), entry->unpackedSize)) {
    return MlzFail("cannot write " + output);
  }
  return 0;
}

int RunExtractAll(const std::vector<std::string>& args) {
  if (args.size() != 2) return MlzUsage("extract-all");
  const std::string& pack = args[0];
  const fs::path dir = args[1];
  PackReader reader;
  if (!OpenPack(reader, pack)) return 1;
  const std::vector<PackEntry> entries = reader.entries();
  // A failure sets status but the loop goes on, so one bad member does not stop the rest; the
  // final count includes only members written.
  int status = 0;
  size_t written = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const PackEntry& e = entries[i];
    if (e.name[0] == '\0') continue;
    const std::string shown = SjisToUtf8(e.name);
    // The reader finds the first of equal names; a later one is shadowed and
    // would overwrite the first's file.
    bool shadowed = false;
    // Compares without regard to case against every earlier entry, so the cost is quadratic in the
    // number of entries.
    for (size_t j = 0; j < i && !shadowed; ++j) shadowed = EqualNoCase(entries[j].name, e.name);
    if (shadowed) {
      std::fprintf(stderr, "mlz: %s: skipping entry %zu \"%s\": an earlier entry has its name\n",
                   pack.c_str(), i, shown.c_str());
      continue;
    }
    const std::string rel = SafeRelativePath(e.name);
    if (rel.empty()) {
      status = MlzFail(pack + ": entry " + std::to_string(i) + " \"" + shown +
                       "\" does not name a path inside the folder; not extracted");
      continue;
    }
    auto bytes = PackReadEntry(reader, e);
    if (!bytes) {
      status = MlzFail(pack + ": " + SjisToUtf8(reader.error()));
      continue;
    }
    const fs::path target = dir / rel;
    std::error_code ec;
    // Missing parent folders are created first, and an error there is reported as a write failure
    // for that member.
    fs::create_directories(target.parent_path(), ec);
    if (ec || !WriteFileAtomic(target.string(), bytes.get(), e.unpackedSize)) {
      status = MlzFail("cannot write " + target.string());
      continue;
    }
    ++written;
  }
  std::printf("%zu members extracted to %s\n", written, dir.string().c_str());
  return status;
}

struct SourceFile {
  std::string relative;  // UTF-8, '/'
  fs::path path;
};

// FNM_CASEFOLD ignores case. Without FNM_PATHNAME, '*' also matches '/', so "*.mes" matches
// "scripts/a.mes".
bool Matches(const std::vector<std::string>& patterns, const std::string& relative) {
  for (const std::string& p : patterns) {
    if (::fnmatch(p.c_str(), relative.c_str(), FNM_CASEFOLD) == 0) return true;
  }
  return false;
}

int RunCreate(const std::vector<std::string>& args) {
  std::vector<std::string> patterns, rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--compress") {
      if (i + 1 == args.size()) return MlzUsage("create");
      std::string p = args[++i];
      // Backslashes become '/' so patterns compare against the generic-form relative paths.
      std::replace(p.begin(), p.end(), '\\', '/');
      patterns.push_back(p);
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() != 2) return MlzUsage("create");
  const std::string& pack = rest[0];
  const fs::path root = rest[1];
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return MlzFail(root.string() + " is not a folder");

  std::vector<SourceFile> files;
  // The walk stops at the first iteration error, which is reported below.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_regular_file(ec)) {
      // An earlier pack written into the tree itself is not packed again.
      std::error_code same;
      // While the pack does not exist yet, equivalent sets an error and returns false, so no file
      // is skipped.
      if (fs::equivalent(it->path(), pack, same)) continue;
      files.push_back({it->path().lexically_relative(root).generic_string(), it->path()});
    }
  }
  if (ec) return MlzFail("cannot read " + root.string() + ": " + ec.message());
  // Sorted, so that the same tree always gives the same pack.
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.relative < b.relative; });

  // Every name is checked before anything is written.
  std::vector<std::string> names;
  for (const SourceFile& f : files) {
    std::string name = Utf8ToSjis(f.relative);
    std::replace(name.begin(), name.end(), '/', '\\');
    // A name whose Shift-JIS form does not convert back to the same relative path is refused
    // before anything is written.
    if (DataPathToHost(name) != f.relative) {
      return MlzFail("\"" + f.relative + "\" cannot be written in Shift-JIS");
    }
    // A name must be shorter than kPackNameSize bytes.
    if (name.size() >= kPackNameSize) {
      return MlzFail("\"" + f.relative + "\" is " + std::to_string(name.size()) +
                     " bytes in Shift-JIS; a member name holds at most 63");
    }
    names.push_back(name);
  }
  // Keeps count × kPackEntrySize within 32 bits before the count is narrowed to uint32_t.
  if (files.size() > UINT32_MAX / kPackEntrySize) return MlzFail("too many files for one pack");

  auto writer = PackBegin(pack, static_cast<uint32_t>(files.size()));
  if (!writer) return MlzFail("cannot create " + pack);
  uint64_t unpacked = 0, stored = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    size_t size = 0;
    // Files are loaded one at a time, only after every name has passed.
    auto data = LoadFile(files[i].path.string(), &size);
    if (!data) return MlzFail("cannot read " + files[i].path.string());
    const bool compress = Matches(patterns, files[i].relative);
    if (!PackAdd(*writer, names[i].c_str(), data.get(), size, compress)) {
      return MlzFail("cannot add \"" + files[i].relative + "\" to " + pack +
                     " (a write failed or the pack would pass 4 GiB)");
    }
    // unpacked sums the input sizes; the stored total comes from the writer.
    unpacked += size;
  }
  stored = writer->total;
  if (!PackFinish(*writer)) return MlzFail("cannot write " + pack);
  std::printf("%zu members, %" PRIu64 " bytes stored for %" PRIu64 " unpacked, written to %s\n",
              files.size(), stored, unpacked, pack.c_str());
  return 0;
}

int RunVerify(const std::vector<std::string>& args) {
  if (args.size() != 1) return MlzUsage("verify");
  const std::string& pack = args[0];
  PackReader reader;
  if (!OpenPack(reader, pack)) return 1;
  size_t filled = 0, compressed = 0;
  uint64_t stored = 0, unpacked = 0;
  for (const PackEntry& e : reader.entries()) {
    // An unnamed slot must hold no data.
    if (e.name[0] == '\0') {
      if (e.storedSize != 0) {
        return MlzFail(pack + ": an unnamed entry holds " + std::to_string(e.storedSize) +
                       " bytes");
      }
      continue;
    }
    ++filled;
    stored += e.storedSize;
    unpacked += e.unpackedSize;
    // Only LZSS members are decoded here. The decoded bytes are dropped; only success counts.
    if (e.method != kPackMethodLzss) continue;
    ++compressed;
    if (!PackReadEntry(reader, e)) return MlzFail(pack + ": " + SjisToUtf8(reader.error()));
  }
  std::printf("%s: good: %zu entries (%zu named, %zu LZSS), %" PRIu64 " bytes stored, %" PRIu64
              " unpacked\n",
              pack.c_str(), reader.entries().size(), filled, compressed, stored, unpacked);
  return 0;
}

// Each row gives the command word, its usage line, its help text and its handler.
const MlzCommand kArchiveCommands[] = {
    {"list", "list PACK",
     "one line per entry: index, method, stored size, unpacked size, offset, name", RunList},
    {"extract", "extract PACK NAME [-o FILE]",
     "writes a member's unpacked bytes to FILE or to standard output", RunExtract},
    {"extract-all", "extract-all PACK DIR",
     "writes every member below DIR, member paths becoming folders", RunExtractAll},
    {"create", "create PACK [--compress PATTERN]... ROOT",
     "packs every file under ROOT, named by its relative path; files whose path matches a "
     "PATTERN (shell wildcards, e.g. '*.mes') are LZSS-compressed",
     RunCreate},
    {"verify", "verify PACK",
     "checks the header, the table, every member's bounds and every LZSS member's decoding",
     RunVerify},
};

// Built from kArchiveCommands during static initialization.
const MlzCommandTable kArchiveTable(kArchiveCommands);

}  // namespace
