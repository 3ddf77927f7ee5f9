// The picture commands of mlz, run as a user would: PNG to record, records
// into a pack with "mlz create", and back to PNG.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "jbp_test_util.h"

namespace {

namespace fs = std::filesystem;

// Wraps the argument in single quotes for the shell that std::system starts. Each embedded quote
// becomes '\'' (close the quote, an escaped quote, reopen), so a temporary path with spaces or
// quotes still reaches mlz as a single argument.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Pixels are always held as RGBA. The alpha flag says whether the file has, or should get, an
// alpha channel.
struct Png {
  uint32_t width = 0, height = 0;
  bool alpha = false;
  std::vector<uint8_t> rgba;  // 4 bytes a pixel whatever the file holds
};

// Writes with libpng's simplified API and returns true on success. Without alpha, each four-byte
// pixel is cut to its first three bytes and the file is written as RGB.
bool WritePng(const fs::path& path, const Png& p) {
  png_image img;
  std::memset(&img, 0, sizeof(img));
  img.version = PNG_IMAGE_VERSION;
  img.width = p.width;
  img.height = p.height;
  img.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> bytes = p.rgba;
  if (!p.alpha) {
    // An RGB file: drop the fourth byte.
    img.format = PNG_FORMAT_RGB;
    bytes.clear();
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
      bytes.insert(bytes.end(), p.rgba.begin() + static_cast<long>(i),
                   p.rgba.begin() + static_cast<long>(i) + 3);
    }
  }
  // A row stride of 0 lets libpng derive packed rows from the width and the format chosen above.
  return png_image_write_to_file(&img, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

// Returns false when the file cannot be opened or decoded. Otherwise any PNG is converted to four
// bytes per pixel.
bool ReadPng(const fs::path& path, Png* p) {
  png_image img;
  std::memset(&img, 0, sizeof(img));
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  // Must be read before the next line overwrites the format to ask libpng for RGBA output.
  p->alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  img.format = PNG_FORMAT_RGBA;
  p->width = img.width;
  p->height = img.height;
  // PNG_IMAGE_SIZE uses the format just set, so the buffer holds width x height x 4 bytes.
  p->rgba.resize(PNG_IMAGE_SIZE(img));
  return png_image_finish_read(&img, nullptr, p->rgba.data(), 0, nullptr) != 0;
}

// Each test works in a fresh directory named after the process id. It holds a root/bg tree that
// "mlz create" packs, and TearDown removes all of it.
class MlzPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing first keeps files left by an earlier run with the same process id from leaking into
    // this one.
    dir_ = fs::temp_directory_path() / ("mlz_picture_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "root" / "bg");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs mlz from the build's binary directory with every argument quoted and all output
  // discarded. Returns the exit status, or -1 when the process did not exit normally, for example
  // when a signal ended it.
  int Mlz(const std::vector<std::string>& args) {
    std::string cmd = Quote(std::string(VELVIN_BIN_DIR) + "/mlz");
    for (const std::string& a : args) cmd += " " + Quote(a);
    cmd += " >/dev/null 2>&1";
    int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::string At(const std::string& rel) const { return (dir_ / rel).string(); }

  fs::path dir_;
};

// Turns the helper's blue-green-red[-alpha] bytes into RGBA order. A 24-bit picture gets alpha 255
// and alpha=false, so WritePng writes an RGB file.
Png FromPicture(const jbptest::TestPicture& pic) {
  Png p;
  p.width = pic.width;
  p.height = pic.height;
  p.alpha = pic.bitsPerPixel == 32;
  const size_t bpp = static_cast<size_t>(pic.bitsPerPixel / 8);
  for (size_t i = 0; i < size_t{pic.width} * pic.height; ++i) {
    const uint8_t* s = pic.bytes.data() + i * bpp;
    p.rgba.insert(p.rgba.end(), {s[2], s[1], s[0], bpp == 4 ? s[3] : uint8_t{255}});
  }
  return p;
}

TEST_F(MlzPictures, PngToRecordToPackToPng) {
  // A photographic RGBA picture (compact record, type 32) and a tiny RGB one
  // (raw record, type 13).
  auto photo = jbptest::MakePicture(jbptest::Pattern::kPhoto, 40, 24, 32);
  auto tiny = jbptest::MakePicture(jbptest::Pattern::kNoise, 7, 5, 24);
  ASSERT_TRUE(WritePng(At("photo.png"), FromPicture(photo)));
  ASSERT_TRUE(WritePng(At("tiny.png"), FromPicture(tiny)));
  ASSERT_EQ(Mlz({"record", At("photo.png"), "-o", At("root/bg/photo.rbp"), "--quality", "100"}), 0);
  ASSERT_EQ(Mlz({"record", At("tiny.png"), "-o", At("root/bg/tiny.rbp")}), 0);
  ASSERT_EQ(Mlz({"create", At("pack.mlz"), At("root")}), 0);
  ASSERT_EQ(Mlz({"png", At("pack.mlz"), "bg/photo.rbp", "-o", At("photo2.png")}), 0);
  ASSERT_EQ(Mlz({"png", At("pack.mlz"), "bg/tiny.tqz", "-o", At("tiny2.png")}), 0);

  Png back;
  ASSERT_TRUE(ReadPng(At("photo2.png"), &back));
  ASSERT_TRUE(back.alpha);
  ASSERT_EQ(back.width, 40u);
  ASSERT_EQ(back.height, 24u);
  double err = 0;
  for (size_t i = 0; i < 40 * 24; ++i) {
    uint8_t a = photo.bytes[i * 4 + 3];
    // The test expects a non-zero alpha to come back with its two low bits set (for example 0x41
    // becomes 0x43) and a zero alpha to stay zero.
    ASSERT_EQ(back.rgba[i * 4 + 3], a ? (a | 3) : 0) << i;
    for (int c = 0; c < 3; ++c) {
      // The decoded bytes are in R, G, B order and the source is B, G, R, so channel c reads
      // source byte 2 - c.
      double d = back.rgba[i * 4 + c] - photo.bytes[i * 4 + 2 - c];
      err += d * d;
    }
  }
  // PSNR over all 40 x 24 x 3 samples must reach 30 dB. A zero error makes the ratio infinite,
  // which also passes.
  EXPECT_GE(10 * std::log10(255.0 * 255.0 * 40 * 24 * 3 / err), 30.0);

  // The raw record keeps each channel's top bits exactly.
  ASSERT_TRUE(ReadPng(At("tiny2.png"), &back));
  EXPECT_FALSE(back.alpha);
  for (size_t i = 0; i < 7 * 5; ++i) {
    // Red is compared to 5 bits and green to 6, the widths an RGB565 pixel keeps; back holds RGBA
    // and tiny holds BGR.
    ASSERT_EQ(back.rgba[i * 4] & 0xF8, tiny.bytes[i * 3 + 2] & 0xF8) << i;
    ASSERT_EQ(back.rgba[i * 4 + 1] & 0xFC, tiny.bytes[i * 3 + 1] & 0xFC) << i;
  }
}

// Refused commands exit with 1 for bad or missing inputs and 2 for missing required arguments, as
// the table lists.
TEST_F(MlzPictures, Refusals) {
  auto pic = jbptest::MakePicture(jbptest::Pattern::kFlat, 16, 16, 24);
  ASSERT_TRUE(WritePng(At("p.png"), FromPicture(pic)));
  ASSERT_EQ(Mlz({"record", At("p.png"), "-o", At("root/bg/p.rbp")}), 0);
  ASSERT_EQ(Mlz({"create", At("pack.mlz"), At("root")}), 0);
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"quality not offered", {"record", At("p.png"), "-o", At("x.rbp"), "--quality", "70"}, 1},
      {"not a PNG", {"record", At("pack.mlz"), "-o", At("x.rbp")}, 1},
      {"missing input", {"record", At("none.png"), "-o", At("x.rbp")}, 1},
      {"no output", {"record", At("p.png")}, 2},
      {"missing member", {"png", At("pack.mlz"), "bg/none", "-o", At("x.png")}, 1},
      {"missing pack", {"png", At("none.mlz"), "bg/p", "-o", At("x.png")}, 1},
      {"no name", {"png", At("pack.mlz"), "-o", At("x.png")}, 2},
  };
  // Every case writes to, or reads from, x.rbp or x.png. The two checks after the loop confirm
  // that no refused command left a file behind.
  for (const auto& c : cases) EXPECT_EQ(Mlz(c.args), c.status) << c.what;
  EXPECT_FALSE(fs::exists(At("x.rbp")));
  EXPECT_FALSE(fs::exists(At("x.png")));
}

}  // namespace
