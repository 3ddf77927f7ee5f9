// The record of the music and effect files a conversion has finished, so that
// a conversion stopped half way (a stop request, a closed window, a killed
// process) and started again does not encode them again.
//
// A line is appended, and flushed to the disk, after each file has been put
// in place; a file counts as finished only by its line, never by being there.
// The record opens with the settings the sounds were encoded with: other
// settings start a new record. A line holds the file's size and checksum and
// its source's size and time; a file or a source that is no longer as its
// line says is encoded again. A line cut short by a kill is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace ferrule {

struct SourceStamp {
  int64_t size = -1;
  int64_t modified = 0;  // nanoseconds since the epoch
  bool operator==(const SourceStamp&) const = default;
};

// The stamp of a host file; size -1 when it cannot be read.
SourceStamp StampOf(const std::string& hostPath);

class SoundRecord {
 public:
  SoundRecord() = default;
  ~SoundRecord();
  SoundRecord(const SoundRecord&) = delete;
  SoundRecord& operator=(const SoundRecord&) = delete;

  // Reads the record at recordPath when it was made with these settings,
  // keeping the lines whose file (found under outputRoot) is still as
  // recorded, and writes it back with only those, ready for new lines.
  // False when the record cannot be written; the conversion then goes on
  // without one.
  bool Begin(const std::string& recordPath, const std::string& outputRoot,
             const std::string& settings);
  // The output (a data path such as "data\bgm\001.mp3") was finished from a
  // source of this stamp.
  bool Finished(const std::string& output, const SourceStamp& source) const;
  // Records a file just put in place.
  void Add(const std::string& output, const uint8_t* data, size_t size, const SourceStamp& source);
  // Removes the record: the conversion is whole.
  void Remove();
  size_t size() const { return lines_.size(); }

 private:
  struct Line {
    uint64_t size = 0;
    uint32_t crc = 0;
    SourceStamp source;
  };
  static std::string Format(const std::string& output, const Line& line);

  std::string path_;
  int fd_ = -1;
  std::map<std::string, Line> lines_;
};

}  // namespace ferrule
