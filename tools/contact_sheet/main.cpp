// contact_sheet OUT.png IN.png...: the pictures, each halved (2 x 2 pixels
// averaged), in rows of up to four on a dark page, in the order given. A
// picture that cannot be read leaves its place dark and is named on standard
// error; the exit code is then 1.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Tiles per row; with fewer pictures than this, the page is only as wide as the pictures given.
constexpr int kColumns = 4;
constexpr int kGap = 8;
// Grey level filled into every channel of the page before any tile is copied, so a picture that
// fails to read leaves its slot this colour.
constexpr uint8_t kPage = 0x20;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// Reads through libpng's simplified API, converting any PNG to 8-bit RGB packed three bytes a
// pixel with no row padding (stride 0), so a pixel at (x, y) sits at (y * width + x) * 3.
bool Read(const std::string& path, Picture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  picture->rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: contact_sheet OUT.png IN.png...\n", stderr);
    return 2;
  }
  std::vector<Picture> pictures(static_cast<size_t>(argc - 2));
  int failed = 0;
  int tileW = 0, tileH = 0;
  for (int i = 2; i < argc; ++i) {
    Picture& p = pictures[static_cast<size_t>(i - 2)];
    if (!Read(argv[i], &p)) {
      std::fprintf(stderr, "contact_sheet: cannot read %s\n", argv[i]);
      failed = 1;
      continue;
    }
    // Every slot takes the largest halved size so mixed sizes still line up on a grid; odd sizes
    // drop their last column or row, e.g. a width of 101 gives 50.
    tileW = std::max(tileW, p.width / 2);
    tileH = std::max(tileH, p.height / 2);
  }
  // No picture was read, or every one was under 2 pixels wide; nothing is written.
  if (tileW == 0) return 1;
  const int count = static_cast<int>(pictures.size());
  const int columns = std::min(count, kColumns);
  // Rounds up: 5 pictures give 2 rows, and the page is 4 columns wide.
  const int rows = (count + kColumns - 1) / kColumns;
  const int pageW = kGap + columns * (tileW + kGap);
  const int pageH = kGap + rows * (tileH + kGap);
  std::vector<uint8_t> page(static_cast<size_t>(pageW) * pageH * 3, kPage);
  for (int n = 0; n < count; ++n) {
    const Picture& p = pictures[static_cast<size_t>(n)];
    // With tileW 320, picture 5 is in column 1 of row 1: left = 8 + 1 * 328 = 336.
    const int left = kGap + (n % kColumns) * (tileW + kGap);
    const int top = kGap + (n / kColumns) * (tileH + kGap);
    for (int y = 0; y < p.height / 2; ++y) {
      for (int x = 0; x < p.width / 2; ++x) {
        uint8_t* out = &page[(static_cast<size_t>(top + y) * pageW + left + x) * 3];
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
              sum += p.rgb[(static_cast<size_t>(2 * y + dy) * p.width + 2 * x + dx) * 3 + c];
            }
          }
          // Adding 2 rounds the average of the four samples to nearest: a sum of 6 gives 2, not 1.
          out[c] = static_cast<uint8_t>((sum + 2) / 4);
        }
      }
    }
  }
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(pageW);
  out.height = static_cast<png_uint_32>(pageH);
  out.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&out, argv[1], 0, page.data(), 0, nullptr)) {
    std::fprintf(stderr, "contact_sheet: cannot write %s\n", argv[1]);
    return 1;
  }
  // Exits with 1 if any input failed, even though the page was still written.
  return failed;
}
