// Feeds arbitrary bytes to the system-data reader: the pools never overflow,
// and what it keeps writes out as a file that reads back undamaged to the
// same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "player/persist/system_data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto vars = std::make_unique<ScriptVariables>();
  static auto records = std::make_unique<SystemData>();
  DecodeSystemData(data, size, *vars, *records);
  if (records->NamesUsed() > kNamePoolSize || records->RecordsUsed() > kReadRecordPoolSize) {
    std::abort();
  }
  const std::vector<uint8_t> kept = EncodeSystemData(*vars, *records);
  if (DecodeSystemData(kept.data(), kept.size(), *vars, *records).damaged) std::abort();
  if (EncodeSystemData(*vars, *records) != kept) std::abort();
  return 0;
}
