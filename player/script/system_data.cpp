/*
 * Keeps the seen-name lists and the per-script read flags inside one fixed byte block, as singly
 * linked lists threaded through fixed pools. The block holds the links and the used counts, while
 * each list's head and tail live outside it in names_ and records_. New items are appended by
 * writing the old tail's link. Lookups cut the searched name exactly as a stored name was cut and
 * compare without case, so a name longer than 63 bytes still finds its entry.
 */
#include "player/script/system_data.h"

#include <cstring>

#include "common/little_endian.h"
#include "common/sjis_string.h"

namespace {

// Writes the word little-endian, the byte order ReadU32 reads back.
void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The name as it is stored: cut at a character boundary to 63 bytes.
std::string StoredName(const char* name) {
  char cut[kStoredNameSize];
  StringCopyBounded(cut, sizeof cut, name);
  return cut;
}

const char* NameField(const uint8_t* item) {
  // In both name entries and read records, the name sits right after the 4-byte link.
  return reinterpret_cast<const char*>(item + 4);
}

}  // namespace

const char* BaseName(const char* name) {
  const char* slash = FindLastChar(name, '\\');
  return slash ? slash + 1 : name;
}

SystemData::SystemData() : block_(kSystemDataSize, 0) {}

void SystemData::Clear() {
  std::memset(block_.data(), 0, block_.size());
  // The list ends live outside the block, so they are reset beside it.
  names_[0] = names_[1] = ListEnds{};
  records_ = ListEnds{};
}

uint32_t SystemData::NamesUsed() const {
  return ReadU32(&block_[0]);
}

uint32_t SystemData::RecordsUsed() const {
  return ReadU32(&block_[kRecordCountAt]);
}

bool SystemData::IsSeen(SeenList list, const char* name) const {
  const std::string stored = StoredName(name);
  // A link holds index + 1, so 0 ends the walk and link - 1 is the entry's index.
  for (uint32_t link = names_[static_cast<int>(list)].head; link != 0;) {
    const uint8_t* entry = NameEntry(link - 1);
    if (EqualNoCase(NameField(entry), stored.c_str())) return true;
    link = ReadU32(entry);
  }
  return false;
}

bool SystemData::AddSeenName(SeenList list, const char* name) {
  if (IsSeen(list, name)) return false;
  const uint32_t used = NamesUsed();
  // Items are only ever appended, so the used count is also the index of the next free entry; with
  // 4096 used, nothing is added.
  if (used >= kNamePoolSize) return false;
  uint8_t* entry = NameEntry(used);
  PutU32(entry, 0);
  // The copy is cut to 64 bytes with the NUL, the same cut StoredName makes, so later lookups
  // match it.
  StringCopyBounded(reinterpret_cast<char*>(entry + 4), kStoredNameSize, name);
  ListEnds& ends = names_[static_cast<int>(list)];
  // Appending to an empty list sets its head; otherwise the old tail's link points to the new
  // entry. For example, the first name gets index 0 and leaves head = tail = 1.
  if (ends.tail != 0) {
    PutU32(NameEntry(ends.tail - 1), used + 1);
  } else {
    ends.head = used + 1;
  }
  ends.tail = used + 1;
  // The count covers both name lists, because they share one pool.
  PutU32(&block_[0], used + 1);
  return true;
}

std::vector<std::string> SystemData::SeenNames(SeenList list) const {
  std::vector<std::string> names;
  for (uint32_t link = names_[static_cast<int>(list)].head; link != 0;) {
    const uint8_t* entry = NameEntry(link - 1);
    names.emplace_back(NameField(entry));
    link = ReadU32(entry);
  }
  return names;
}

int64_t SystemData::FindRecord(const char* script) const {
  const std::string stored = StoredName(script);
  for (uint32_t link = records_.head; link != 0;) {
    const uint8_t* record = Record(link - 1);
    // Returns the record's index, not its link.
    if (EqualNoCase(NameField(record), stored.c_str())) return link - 1;
    link = ReadU32(record);
  }
  return -1;
}

uint8_t* SystemData::ReadFlags(const char* script, bool create) {
  const int64_t found = FindRecord(script);
  // The flags start after the 4-byte link and the 64-byte name, at byte 68 of the 132-byte record.
  if (found >= 0) return Record(static_cast<uint32_t>(found)) + 4 + kStoredNameSize;
  if (!create) return nullptr;
  const uint32_t used = RecordsUsed();
  if (used >= kReadRecordPoolSize) return nullptr;
  uint8_t* record = Record(used);
  // The whole record is zeroed first, so a new script starts with every flag clear and a link of
  // 0.
  std::memset(record, 0, kReadRecordSize);
  StringCopyBounded(reinterpret_cast<char*>(record + 4), kStoredNameSize, script);
  if (records_.tail != 0) {
    PutU32(Record(records_.tail - 1), used + 1);
  } else {
    records_.head = used + 1;
  }
  records_.tail = used + 1;
  PutU32(&block_[kRecordCountAt], used + 1);
  return record + 4 + kStoredNameSize;
}

void SystemData::MarkRead(const char* script, int32_t number) {
  if (number < 0 || number >= kReadFlagsPerScript) return;
  uint8_t* flags = ReadFlags(script, true);
  // For example, number 13 sets bit 5 of byte 1.
  if (flags) flags[number / 8] = static_cast<uint8_t>(flags[number / 8] | (1u << (number % 8)));
}

bool SystemData::IsRead(const char* script, int32_t number) const {
  if (number < 0 || number >= kReadFlagsPerScript) return false;
  const int64_t found = FindRecord(script);
  if (found < 0) return false;
  const uint8_t* flags = Record(static_cast<uint32_t>(found)) + 4 + kStoredNameSize;
  return (flags[number / 8] >> (number % 8)) & 1;
}

void SystemData::ForEachReadRecord(
    const std::function<void(const char*, const uint8_t*)>& fn) const {
  for (uint32_t link = records_.head; link != 0;) {
    const uint8_t* record = Record(link - 1);
    fn(NameField(record), record + 4 + kStoredNameSize);
    link = ReadU32(record);
  }
}
