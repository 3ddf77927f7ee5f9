// An X server of the test's own: a virtual screen of a chosen size, with or
// without a window manager on it (openbox, as on a desktop), and a look at
// what the screen shows.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class OwnXServer {
 public:
  // Starts Xvfb with one screen of width x height and, when asked, openbox,
  // and waits until they serve. ok() tells whether they do.
  OwnXServer(int width, int height, bool windowManager);
  ~OwnXServer();
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;

  bool ok() const { return ok_; }
  // Why the server is not there (a missing program skips the test).
  const std::string& why() const { return why_; }
  // The display's name (":N"), for DISPLAY.
  const std::string& name() const { return name_; }

  // The whole screen as 0xRRGGBB values, rows top to bottom; empty when it
  // cannot be read.
  std::vector<uint32_t> Screen() const;
  // Whether a window with this title is mapped and viewable, and its place
  // and size on the screen.
  bool FindWindow(const std::string& title, int* x, int* y, int* width, int* height) const;

 private:
  bool WaitForWindowManager();

  int width_;
  int height_;
  pid_t server_ = -1;
  pid_t manager_ = -1;
  bool ok_ = false;
  std::string why_;
  std::string name_;
};

// Sets an environment variable for the life of the guard and puts the old
// value back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value);
  ~ScopedEnvironment();

 private:
  std::string name_;
  bool had_;
  std::string old_;
};
