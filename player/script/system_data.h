// The player's own records that outlive every game: the seen-script and
// seen-picture lists and the read flags of every message, kept in one zeroed
// block of fixed pools (the global variables sit beside it in the script
// variables). The file that stores them is written and read elsewhere from
// these operations.
//
// Block layout (little-endian):
//   0        u32 name entries used
//   4        4096 name entries of 68 bytes: u32 link, name (64 bytes)
//   278532   u32 read-flag records used
//   278536   2048 records of 132 bytes: u32 link, script name (64), 64 flag bytes
// A link holds the next item's index + 1, 0 at the end of a list. Both name
// lists are threaded through the one pool; new items go to the end of their
// list. Flag n is bit n % 8 of byte n / 8 (least significant bit first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr size_t kSystemDataSize = 548872;
constexpr uint32_t kNamePoolSize = 4096;
constexpr size_t kNameEntrySize = 68;
constexpr size_t kNameEntriesAt = 4;
constexpr size_t kRecordCountAt = 278532;
constexpr uint32_t kReadRecordPoolSize = 2048;
constexpr size_t kReadRecordSize = 132;
constexpr size_t kReadRecordsAt = 278536;
constexpr size_t kStoredNameSize = 64;  // names of at most 63 bytes
constexpr int32_t kReadFlagsPerScript = 512;
constexpr size_t kReadFlagBytes = 64;

enum class SeenList { kPictures, kScripts };

class SystemData {
 public:
  SystemData();
  // Back to the empty state of a first start.
  void Clear();

  // Adds the name (cut to 63 bytes) to the end of the list unless the list
  // holds it already (EqualNoCase). False when it was there or the pool is full.
  bool AddSeenName(SeenList list, const char* name);
  bool IsSeen(SeenList list, const char* name) const;
  std::vector<std::string> SeenNames(SeenList list) const;

  // Sets flag number of the script's record, creating the record when absent.
  // Numbers outside 0-511 and a full table do nothing.
  void MarkRead(const char* script, int32_t number);
  // False for numbers outside 0-511 and scripts without a record.
  bool IsRead(const char* script, int32_t number) const;
  // The 64 flag bytes of the script's record; with create, a missing record
  // is made (nullptr when the table is full).
  uint8_t* ReadFlags(const char* script, bool create);
  // Every record in list order.
  void ForEachReadRecord(const std::function<void(const char* script, const uint8_t* flags)>& fn) const;

  uint32_t NamesUsed() const;
  uint32_t RecordsUsed() const;
  const uint8_t* block() const { return block_.data(); }

 private:
  struct ListEnds {
    uint32_t head = 0;  // index + 1, 0 when empty
    uint32_t tail = 0;
  };
  uint8_t* NameEntry(uint32_t index) { return &block_[kNameEntriesAt + index * kNameEntrySize]; }
  const uint8_t* NameEntry(uint32_t index) const {
    return &block_[kNameEntriesAt + index * kNameEntrySize];
  }
  uint8_t* Record(uint32_t index) { return &block_[kReadRecordsAt + index * kReadRecordSize]; }
  const uint8_t* Record(uint32_t index) const {
    return &block_[kReadRecordsAt + index * kReadRecordSize];
  }
  int64_t FindRecord(const char* script) const;

  std::vector<uint8_t> block_;
  ListEnds names_[2];
  ListEnds records_;
};

// The text after the last '\' of a script or picture name, or the whole name.
const char* BaseName(const char* name);
