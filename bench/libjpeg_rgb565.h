// The reference work for the payload and movie decoders: libjpeg-turbo
// decoding a baseline JPEG straight to RGB565.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// jpeglib.h needs FILE declared first.
#include <jpeglib.h>

// The decoders share each chroma sample among its 2 x 2 pixels and truncate
// to 565 without dithering; libjpeg-turbo is asked for the same work. Rows go
// `stride` pixels apart.
inline void LibjpegToRgb565(const std::vector<uint8_t>& jpeg, uint16_t* out, size_t stride) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), jpeg.size());
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB565;
  d.dct_method = JDCT_ISLOW;
  d.dither_mode = JDITHER_NONE;
  d.do_fancy_upsampling = FALSE;
  jpeg_start_decompress(&d);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(out + size_t{d.output_scanline} * stride);
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
}
