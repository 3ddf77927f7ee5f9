// The byte storage of the converter's pictures. Sizing it leaves the new
// bytes as they are instead of clearing them: every decoder and scaler writes
// each byte of what it sizes, and clearing a few megabytes per picture first
// costs a good part of a pass of real work.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace ferrule {

template <class T>
struct UnclearedAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = UnclearedAllocator<U>;
  };
  UnclearedAllocator() = default;
  template <class U>
  UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
  // Made without a value (resize): left as it comes. With one (assign,
  // insert, a count and a value): written as usual.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using PixelBytes = std::vector<uint8_t, UnclearedAllocator<uint8_t>>;

inline bool operator==(const PixelBytes& a, const std::vector<uint8_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace ferrule
