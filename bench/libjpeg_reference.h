// The reference work for the payload and movie decoders: libjpeg-turbo
// encoding a baseline JPEG of the same picture and quality, and decoding it
// straight to RGB565.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// jpeglib.h needs FILE declared first.
#include <jpeglib.h>

// A baseline JPEG of packed BGR rows (3 bytes a pixel) at the quality given.
inline std::vector<uint8_t> BaselineJpeg(const uint8_t* bgr, uint32_t width, uint32_t height,
                                         int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(bgr) + size_t{c.next_scanline} * width * 3;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> jpeg(out, out + size);
  std::free(out);
  return jpeg;
}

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
