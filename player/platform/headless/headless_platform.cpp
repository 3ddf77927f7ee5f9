/*
 * Keeps what a headless run's window receives, so it can be read back afterwards: the caption,
 * each message box's text (also echoed to standard error), and a count of requests from another
 * start to come forward.
 */
#include "player/platform/headless/headless_platform.h"

#include <cstdio>

bool HeadlessPlatform::CreateMainWindow(const char* captionUtf8) {
  caption_ = captionUtf8;
  windowAlive_ = true;
  return true;
}

void HeadlessPlatform::MessageBox(const char* textUtf8, const char* captionUtf8) {
  messageBoxes_.push_back(textUtf8);
  std::fprintf(stderr, "velvin: [%s] %s\n", captionUtf8, textUtf8);
}

void HeadlessPlatform::OnFrontRequest() {
  ++frontRequests_;
  foreground_ = true;
  minimised_ = false;
  std::fprintf(stderr, "velvin: another start asked for the window\n");
}
