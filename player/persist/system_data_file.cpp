/*
 * Turns the global variable cells and the system-data records into one byte stream and back, and
 * guards the file on disk that holds it. Encoding appends the magic, the cells and three sections,
 * each opened by a Section that patches its own count and byte total when it is destroyed.
 * Decoding walks the stream with a bounds-checked Cursor, keeps whatever is valid and records only
 * the first fault. SystemDataFile::Read keeps an unreadable or damaged file's state, and Write
 * acts on it before writing anything: it refuses for an unreadable file and first copies a damaged
 * original aside.
 */
#include "player/persist/system_data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/file_io.h"
#include "common/format_text.h"

namespace {

// Little-endian, low byte first: 0x01020304 appends 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Same byte order as PutU32, but overwrites four bytes that must already exist at at.
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Count, total bytes, then the entries, the two numbers filled in at the end.
class Section {
 public:
  // at_ is where the count goes and at_ + 4 where the total goes. Anything appended to out_ until
  // the destructor runs counts toward the total.
  explicit Section(std::vector<uint8_t>& out) : out_(out), at_(out.size()) {
    PutU32(out_, 0);
    PutU32(out_, 0);
  }
  void Name(const char* name) {
    const size_t n = std::strlen(name);
    // Copies n + 1 bytes so that the NUL is stored too. Only Name counts an entry, so Bytes that
    // follow belong to that same entry.
    out_.insert(out_.end(), name, name + n + 1);
    ++count_;
  }
  void Bytes(const uint8_t* p, size_t n) { out_.insert(out_.end(), p, p + n); }
  ~Section() {
    SetU32(out_, at_, count_);
    // The total leaves out the 8 header bytes: the names "a" and "bc" give a count of 2 and a
    // total of 2 + 3 = 5.
    SetU32(out_, at_ + 4, static_cast<uint32_t>(out_.size() - at_ - 8));
  }

 private:
  std::vector<uint8_t>& out_;
  size_t at_;
  uint32_t count_ = 0;
};

class Cursor {
 public:
  Cursor(const uint8_t* p, size_t size, size_t at) : p_(p), size_(size), at_(at) {}
  bool U32(uint32_t* v) {
    // Written as a subtraction so that nothing can overflow; this needs at_ <= size_, which every
    // advance keeps.
    if (size_ - at_ < 4) return false;
    *v = p_[at_] | p_[at_ + 1] << 8 | p_[at_ + 2] << 16 | uint32_t{p_[at_ + 3]} << 24;
    at_ += 4;
    return true;
  }
  // A NUL-terminated name inside the file; nullptr when it runs off the end.
  const char* Name(size_t* length) {
    // The search stays inside the bytes left, so a name with no NUL before the end gives nullptr
    // instead of a read past the buffer. The length leaves out the NUL, which is skipped.
    const void* end = std::memchr(p_ + at_, 0, size_ - at_);
    if (!end) return nullptr;
    const char* name = reinterpret_cast<const char*>(p_ + at_);
    *length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (p_ + at_));
    at_ += *length + 1;
    return name;
  }
  const uint8_t* Take(size_t n) {
    // Returns a pointer into the caller's buffer. On failure at_ does not move.
    if (size_ - at_ < n) return nullptr;
    const uint8_t* p = p_ + at_;
    at_ += n;
    return p;
  }
  size_t at() const { return at_; }
  size_t left() const { return size_ - at_; }

 private:
  const uint8_t* p_;
  size_t size_;
  size_t at_;
};

}  // namespace

std::vector<uint8_t> EncodeSystemData(const ScriptVariables& vars, const SystemData& data) {
  // The largest file: every name and every record full, about 630 KB.
  std::vector<uint8_t> out;
  // Reserved once, so that appending never moves out_ while a Section holds a reference to it.
  out.reserve(kSystemListsAt + 24 + kNamePoolSize * kStoredNameSize +
              kReadRecordPoolSize * (kStoredNameSize + kReadFlagBytes));
  out.insert(out.end(), {'Y', 'M', 'S', '0'});
  for (int32_t c = kSceneVariableCount; c < kVariableCount; ++c) {
    // Only the low 16 bits of each global cell are stored, so -1 is written as FF FF.
    const auto v = static_cast<uint16_t>(vars.cells[c]);
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  for (SeenList list : {SeenList::kPictures, SeenList::kScripts}) {
    // The Section lives for one loop turn, so each list's header is patched before the next list
    // begins. The list order here is the order the decoder expects.
    Section section(out);
    for (const std::string& name : data.SeenNames(list)) section.Name(name.c_str());
  }
  {
    // The braces end the Section before out is returned, so its header is filled in.
    Section section(out);
    data.ForEachReadRecord([&section](const char* script, const uint8_t* flags) {
      section.Name(script);
      section.Bytes(flags, kReadFlagBytes);
    });
  }
  return out;
}

SystemDataReport DecodeSystemData(const uint8_t* bytes, size_t size, ScriptVariables& vars,
                                  SystemData& data) {
  SystemDataReport report;
  // Every fault marks the report, but only the first one names the reason. Decoding goes on past
  // faults that leave the stream aligned.
  auto damage = [&report](std::string why) {
    if (!report.damaged) report.why = std::move(why);
    report.damaged = true;
  };
  // Cleared before any check, so that even a rejected file leaves an empty state; the scene cells
  // below kSceneVariableCount are left untouched.
  data.Clear();
  std::fill(vars.cells.begin() + kSceneVariableCount, vars.cells.end(), 0);
  if (size < 4 || std::memcmp(bytes, "YMS0", 4) != 0) {
    damage("no system-data magic");
    return report;
  }
  // Size is at least 4 here. A short file still gives its whole cell pairs: a size of 9 gives
  // cellBytes 5, so two cells are read and the odd byte is ignored.
  const size_t cellBytes = std::min(size - kGlobalCellsAt, kGlobalCellsSize);
  for (size_t i = 0; i + 1 < cellBytes; i += 2) {
    const uint8_t* p = bytes + kGlobalCellsAt + i;
    vars.cells[kSceneVariableCount + i / 2] = static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
  }
  if (cellBytes < kGlobalCellsSize) {
    damage("cut short in the global variables");
    return report;
  }
  // Only reached when all the cells are present, so kSystemListsAt <= size, as the Cursor
  // requires.
  Cursor in(bytes, size, kSystemListsAt);
  for (SeenList list : {SeenList::kPictures, SeenList::kScripts}) {
    uint32_t count = 0, total = 0;
    if (!in.U32(&count) || !in.U32(&total)) {
      damage("cut short before a name list");
      return report;
    }
    const size_t start = in.at();
    // A huge count cannot run past the end, because each Name is bounded.
    for (uint32_t i = 0; i < count; ++i) {
      size_t length = 0;
      const char* name = in.Name(&length);
      if (!name) {
        damage("a name list cut short");
        return report;
      }
      // An over-long name is still stored. A name that does not fit the pool is still read, so the
      // stream stays aligned for the next list.
      if (length >= kStoredNameSize) damage("a name longer than 63 bytes");
      if (data.NamesUsed() >= kNamePoolSize) {
        damage("more names than the pool holds");
        continue;
      }
      data.AddSeenName(list, name);
    }
    // A mismatched total only marks damage; the names read are kept.
    if (in.at() - start != total) damage("a name list whose byte total does not match");
  }
  uint32_t count = 0, total = 0;
  if (!in.U32(&count) || !in.U32(&total)) {
    damage("cut short before the read flags");
    return report;
  }
  const size_t start = in.at();
  for (uint32_t i = 0; i < count; ++i) {
    size_t length = 0;
    const char* name = in.Name(&length);
    // The flags are only taken once the name was found, and running out of either one ends
    // decoding.
    const uint8_t* flags = name ? in.Take(kReadFlagBytes) : nullptr;
    if (!flags) {
      damage("the read flags cut short");
      return report;
    }
    if (length >= kStoredNameSize) damage("a script name longer than 63 bytes");
    if (data.RecordsUsed() >= kReadRecordPoolSize) {
      damage("more read-flag records than the pool holds");
      continue;
    }
    uint8_t* stored = data.ReadFlags(name, true);
    // When ReadFlags gives no storage, the record is dropped without a report.
    if (stored) std::memcpy(stored, flags, kReadFlagBytes);
  }
  if (in.at() - start != total) damage("read flags whose byte total does not match");
  if (in.left() != 0) damage("bytes after the read flags");
  return report;
}

void SystemDataFile::Read(const std::string& saveFolder, ScriptVariables& vars, SystemData& data) {
  // Each Read starts over. wasRead_ is set even when no file is found.
  damagedOriginal_.clear();
  keepAside_ = false;
  unreadable_ = false;
  wasRead_ = true;
  const std::string path = saveFolder + kSystemDataName;
  size_t size = 0;
  std::unique_ptr<uint8_t[]> bytes = LoadFile(path, &size);
  if (!bytes) {
    // A negative FileSize is taken to mean that no file exists, which leaves the empty state
    // without a report.
    if (FileSize(path) >= 0) {
      // Never replaced: a passing fault must not cost the reader the records.
      unreadable_ = true;
      std::fprintf(stderr,
                   "velvin: %s cannot be read: the game plays without its read marks and "
                   "records, and leaves the file as it is (this run's are not kept); check the "
                   "file and the disk\n",
                   path.c_str());
    }
    return;
  }
  const SystemDataReport report = DecodeSystemData(bytes.get(), size, vars, data);
  if (report.damaged) {
    // A copy an earlier damage left is never replaced: the next free name.
    asideName_ = kSystemDataDamagedName;
    // The name is picked here, at read time: "system.dat.damaged", then "system.dat.damaged2",
    // "system.dat.damaged3" and so on, until one is free.
    for (int n = 2; FileSize(saveFolder + asideName_) >= 0; ++n) {
      asideName_ = kSystemDataDamagedName + std::to_string(n);
    }
    std::fprintf(stderr,
                 "velvin: %s is damaged (%s): the game plays with what was valid, and the "
                 "original is kept as %s beside it\n",
                 path.c_str(), report.why.c_str(), asideName_.c_str());
    // The whole original stays in memory until Write copies it aside.
    damagedOriginal_.assign(bytes.get(), bytes.get() + size);
    keepAside_ = true;
  }
}

bool SystemDataFile::Fail(std::string text, std::string* why) {
  // A fault counts as repeated only when its text equals the one just before it. Fail always
  // returns false, so callers can return its result directly.
  faultRepeated_ = text == lastFault_;
  lastFault_ = text;
  if (why) *why = std::move(text);
  return false;
}

bool SystemDataFile::Write(const std::string& saveFolder, const ScriptVariables& vars,
                           const SystemData& data, std::string* why) {
  // Checked first, so in a run whose file could not be read, nothing is ever written.
  if (unreadable_) {
    return Fail(FormatString("%s%s was left as it was: it could not be read at start", saveFolder,
                             kSystemDataName),
                why);
  }
  if (keepAside_) {
    const std::string aside = saveFolder + asideName_;
    // When this copy fails, system.dat is not replaced either, and the next Write tries the copy
    // again.
    if (!WriteFileAtomic(aside, damagedOriginal_.data(), damagedOriginal_.size())) {
      return Fail(FormatString("could not keep the damaged system data as %s: %s", aside,
                               std::strerror(errno)),
                  why);
    }
    // Cleared only after the copy succeeds, so that later writes do not copy it again.
    damagedOriginal_.clear();
    keepAside_ = false;
  }
  const std::string path = saveFolder + kSystemDataName;
  const std::vector<uint8_t> bytes = EncodeSystemData(vars, data);
  if (!WriteFileAtomic(path, bytes.data(), bytes.size()))
    return Fail(WriteFailure(path, errno), why);
  // A success resets the comparison, so the next failure is never counted as a repeat.
  lastFault_.clear();
  faultRepeated_ = false;
  return true;
}
