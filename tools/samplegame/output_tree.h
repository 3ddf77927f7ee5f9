// Where the builder writes: files under one host folder, named by their path
// inside the game ("AdvData\GRP\system\logo.TQZ"), folders made as needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class OutputTree {
 public:
  explicit OutputTree(std::string root) : root_(std::move(root)) {}
  // Writes the file; false when it cannot be written.
  bool Write(const std::string& gamePath, const std::vector<uint8_t>& bytes);
  bool Write(const std::string& gamePath, const std::string& bytes);
  const std::string& root() const { return root_; }
  size_t filesWritten() const { return files_; }
  uint64_t bytesWritten() const { return bytes_; }
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  std::string root_;
  size_t files_ = 0;
  uint64_t bytes_ = 0;
  std::vector<std::string> failures_;
};
