#include "common/image.h"

#include <cstring>
#include <new>

bool Image::Allocate(uint32_t w, uint32_t h, int32_t fmt) {
  Clear();
  MarkChanged();
  // The largest picture either program handles is a few screens high; refuse
  // sizes whose byte counts could overflow or exhaust memory.
  constexpr uint64_t kMaxPixels = 64u * 1024u * 1024u;
  uint64_t count = static_cast<uint64_t>(w) * h;
  if (w == 0 || h == 0 || count > kMaxPixels) return false;
  if (fmt != kImageRgb565 && fmt != kImageRgb565Alpha) return false;
  size_t bytes = static_cast<size_t>(count) * 2 + (fmt == kImageRgb565Alpha ? count : 0);
  storage.reset(new (std::nothrow) uint8_t[bytes]);
  if (!storage) return false;
  std::memset(storage.get(), 0, bytes);
  width = w;
  height = h;
  format = fmt;
  pixels = reinterpret_cast<uint16_t*>(storage.get());
  alpha = fmt == kImageRgb565Alpha ? storage.get() + count * 2 : nullptr;
  return true;
}

void Image::Clear() {
  storage.reset();
  pixels = nullptr;
  alpha = nullptr;
  width = height = 0;
  format = kImageEmpty;
}
