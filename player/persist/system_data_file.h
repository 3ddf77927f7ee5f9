// "system.dat": the global variables (cells 12800-65535) and the system-data
// records, in the file layout
//   0       "YMS0"
//   4       cells 12800-65535, i16 each (105472 bytes)
//   105476  seen-picture names: u32 count, u32 total bytes, the names each
//           NUL-terminated, in list order
//   then    seen-script names, the same way
//   then    read-flag records: u32 count, u32 total bytes, per record the
//           script name NUL-terminated and its 64 flag bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/script/script_variables.h"
#include "player/script/system_data.h"

constexpr size_t kGlobalCellsAt = 4;
constexpr size_t kGlobalCellsSize = (kVariableCount - kSceneVariableCount) * 2;
constexpr size_t kSystemListsAt = kGlobalCellsAt + kGlobalCellsSize;  // 105476
constexpr const char* kSystemDataName = "system.dat";
constexpr const char* kSystemDataDamagedName = "system.dat.damaged";

std::vector<uint8_t> EncodeSystemData(const ScriptVariables& vars, const SystemData& data);

// What reading found beyond the records themselves.
struct SystemDataReport {
  bool damaged = false;  // short, malformed, or more than the pools hold
  std::string why;       // the first fault found
};

// Clears the global cells and the records, then takes from the bytes as much
// as is valid: the cells, the names and the records up to the first fault;
// names and records beyond the pools are dropped.
SystemDataReport DecodeSystemData(const uint8_t* bytes, size_t size, ScriptVariables& vars,
                                  SystemData& data);

// The file in the save folder with what reading it found, so that a damaged
// original is copied aside before the first write replaces it.
class SystemDataFile {
 public:
  // A missing file leaves the empty state and is no fault.
  void Read(const std::string& saveFolder, ScriptVariables& vars, SystemData& data);
  // Writes to a temporary name, flushes and renames. A damaged original read
  // at start is first kept as "system.dat.damaged" (numbered on, "...damaged2",
  // when an earlier copy holds that name); when that fails nothing is
  // replaced; an original that could not be read is never replaced. False
  // with *why when the data did not reach the disk.
  bool Write(const std::string& saveFolder, const ScriptVariables& vars, const SystemData& data,
             std::string* why);
  bool damaged() const { return keepAside_; }
  // Something was at the path that could not be read: it is never replaced,
  // and Write says so.
  bool unreadable() const { return unreadable_; }
  // Whether Read ran: before it, a write would replace the reader's records
  // with an empty state.
  bool wasRead() const { return wasRead_; }
  // The last Write failed for the same reason as the one before it.
  bool faultRepeated() const { return faultRepeated_; }

 private:
  bool Fail(std::string text, std::string* why);

  std::vector<uint8_t> damagedOriginal_;
  std::string asideName_;  // where the damaged original goes
  bool keepAside_ = false;
  bool unreadable_ = false;
  bool wasRead_ = false;
  std::string lastFault_;
  bool faultRepeated_ = false;
};
