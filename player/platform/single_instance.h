// One player per program folder. The running player holds a lock on
// "velvin.lock" in its folder, with its process id written inside; a second
// start finds the lock taken, sends the holder a signal that asks it to come
// to the front, and ends.
#pragma once

#include <string>

class SingleInstance {
 public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock of the folder. When another process holds it, asks that
  // process to come to the front and returns false.
  bool Claim(const std::string& folder);
  // True once (and only once) for each front request that reached this
  // process since the last call.
  static bool TakeFrontRequest();

 private:
  int fd_ = -1;
  std::string path_;
};
