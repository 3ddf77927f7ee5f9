#include "converter/pipeline/zlib_stream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace ferrule {

namespace {

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// zlib's streaming inflate: what a stream longer than the buffer, or one
// libdeflate refuses, comes to.
InflateResult InflateStreaming(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize,
                               size_t* produced) {
  z_stream z{};
  *produced = 0;
  if (inflateInit(&z) != Z_OK) return InflateResult::kDamaged;
  // zlib counts in 32 bits: larger buffers are handed over a piece at a time.
  constexpr size_t kPiece = size_t{1} << 30;
  z.next_in = const_cast<Bytef*>(in);
  z.next_out = out;
  size_t inLeft = inSize, outLeft = outSize;
  InflateResult result = InflateResult::kDamaged;
  for (;;) {
    const auto inPiece = static_cast<uInt>(std::min(inLeft, kPiece));
    const auto outPiece = static_cast<uInt>(std::min(outLeft, kPiece));
    z.avail_in = inPiece;
    z.avail_out = outPiece;
    const int r = inflate(&z, Z_FINISH);
    const size_t took = inPiece - z.avail_in, gave = outPiece - z.avail_out;
    inLeft -= took;
    outLeft -= gave;
    if (r == Z_STREAM_END) {
      result = InflateResult::kEnded;
      break;
    }
    if (r != Z_OK && r != Z_BUF_ERROR) break;
    if (outLeft == 0) {
      result = InflateResult::kFilled;
      break;
    }
    // The stream stops short of its end.
    if (inLeft == 0 || (took == 0 && gave == 0)) break;
  }
  inflateEnd(&z);
  *produced = outSize - outLeft;
  return result;
}

}  // namespace

InflateResult InflateInto(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize,
                          size_t* produced) {
  // libdeflate inflates a whole stream two to three times as fast as zlib;
  // one decompressor per worker thread, made on its first stream.
  thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> whole(
      libdeflate_alloc_decompressor());
  *produced = 0;
  size_t used = 0;
  if (whole && libdeflate_zlib_decompress_ex(whole.get(), in, inSize, out, outSize, &used,
                                             produced) == LIBDEFLATE_SUCCESS) {
    return InflateResult::kEnded;
  }
  return InflateStreaming(in, inSize, out, outSize, produced);
}

}  // namespace ferrule
