// Feeds arbitrary bytes to the pack reader (as an archive file) and to the
// LZSS decoder, and checks that the encoder's output decodes back to its input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/lzss.h"
#include "common/pack_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_pack_" + std::to_string(::getpid()) + ".mlz";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    PackReader reader;
    if (reader.Open(path)) {
      const auto entries = reader.entries();
      for (const PackEntry& e : entries) {
        size_t n = 0;
        auto bytes = PackRead(reader, path, e.name, &n);
        uint8_t buffer[256];
        bool borrowed = false;
        std::unique_ptr<uint8_t[]> owned;
        PackReadInto(reader, path, e.name, &n, buffer, sizeof buffer, &borrowed, &owned);
      }
    }
    std::remove(path.c_str());
  }

  // Any byte string is an LZSS stream; decode it into a bounded buffer.
  const size_t capacity = size * 2 + 17;
  auto out = std::make_unique<uint8_t[]>(capacity);
  LzssDecodeChecked(out.get(), capacity, data, size);

  auto packed = std::make_unique<uint8_t[]>(LzssEncodeBound(size));
  const size_t n = LzssEncode(packed.get(), data, size);
  if (n > LzssEncodeBound(size)) std::abort();
  auto back = std::make_unique<uint8_t[]>(size + 1);
  LzssDecodeResult r = LzssDecodeChecked(back.get(), size, packed.get(), n);
  if (r.written != size || r.overrun || r.truncated || std::memcmp(back.get(), data, size) != 0) {
    std::abort();
  }
  return 0;
}
