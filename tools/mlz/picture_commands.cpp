// The picture commands of mlz: png (an image record of a pack as PNG) and
// record (a PNG made into an image record).
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/host_path.h"
#include "common/image.h"
#include "common/image_record.h"
#include "common/image_record_writer.h"
#include "common/pack_reader.h"
#include "tools/mlz/mlz_command.h"

namespace {

// A member name from the command line: UTF-8, '\' or '/' separators.
std::string MemberName(const std::string& utf8) {
  // Separators are turned to '\' before the conversion to Shift-JIS, e.g. "bg/sky" becomes
  // "bg\sky".
  std::string name = utf8;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return Utf8ToSjis(name);
}

// Splits "-o FILE" and "--OPTION VALUE" pairs from the positional arguments.
struct Args {
  std::vector<std::string> positional;
  std::string output;
  std::string quality;
  std::string virtualSize;
  bool ok = true;
};

// Options may come anywhere among the positionals, and a repeated option keeps its last value. An
// option with no value after it, or any other argument starting with '-' (a lone "-" included),
// clears ok. An empty argument counts as positional.
Args ParseArgs(const std::vector<std::string>& args) {
  Args out;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string* value = a == "-o"          ? &out.output
                         : a == "--quality" ? &out.quality
                         : a == "--virtual" ? &out.virtualSize
                                            : nullptr;
    if (value != nullptr) {
      if (i + 1 >= args.size()) {
        out.ok = false;
        // The option was the last argument, so nothing is left to parse.
        break;
      }
      *value = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      out.ok = false;
    } else {
      out.positional.push_back(a);
    }
  }
  return out;
}

// RGB565 widened back to 8 bits a channel, repeating the top bits so that
// white stays 255.
void Expand565(uint16_t c, uint8_t* rgb) {
  // Widens 5-6-5 to 8 bits a channel, e.g. 0xFFFF gives r = 31 and (31 << 3) | (31 >> 2) = 248 | 7
  // = 255, and g = 63 gives 252 | 3 = 255.
  unsigned r = c >> 11, g = (c >> 5) & 63, b = c & 31;
  rgb[0] = static_cast<uint8_t>(r << 3 | r >> 2);
  rgb[1] = static_cast<uint8_t>(g << 2 | g >> 4);
  rgb[2] = static_cast<uint8_t>(b << 3 | b >> 2);
}

// Pixels are taken row-major, width * height with no padding, and stride 0 lets libpng assume
// packed rows. Any format other than kImageRgb565Alpha is written as plain RGB. Encoding has two
// passes: first the encoded size is asked for, then the PNG is written into a buffer of that size.
bool WritePng(const std::string& path, const Image& img) {
  const bool withAlpha = img.format == kImageRgb565Alpha;
  const size_t channels = withAlpha ? 4 : 3;
  const size_t count = size_t{img.width} * img.height;
  std::vector<uint8_t> rgba(count * channels);
  for (size_t i = 0; i < count; ++i) {
    Expand565(img.pixels[i], &rgba[i * channels]);
    if (withAlpha) rgba[i * channels + 3] = img.alpha[i];
  }
  png_image png;
  std::memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  png.width = img.width;
  png.height = img.height;
  png.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(png, size, 0, rgba.data(), 0, nullptr)) return false;
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, rgba.data(), 0, nullptr)) {
    return false;
  }
  // The file is touched only after the whole PNG has been encoded in memory.
  return WriteFileAtomic(path, bytes.data(), size);
}

int RunPng(const std::vector<std::string>& args) {
  Args a = ParseArgs(args);
  if (!a.ok || a.positional.size() != 2 || a.output.empty()) return MlzUsage("png");
  const std::string& pack = a.positional[0];
  const std::string member = MemberName(a.positional[1]);
  PackReader reader;
  Image img;
  int16_t hTrim = 0, vTrim = 0;
  // hTrim and vTrim are filled in by the decoder. The summary below prints hTrim only.
  if (!DecodeImageRecord(img, member.c_str(), pack, reader, &hTrim, &vTrim)) {
    return MlzFail(pack + ": no readable image record for " + a.positional[1]);
  }
  // A record can decode yet carry no pixels, so this is checked separately from decoding.
  if (!img.HasPixels()) {
    return MlzFail(a.positional[1] + ": the record's type has no pixels this tool can show");
  }
  if (!WritePng(a.output, img)) return MlzFail(a.output + ": cannot write the PNG");
  std::printf("%s: %u x %u, virtual %d x %d, trim %d, %s\n", a.output.c_str(), img.width,
              img.height, img.virtualWidth, img.virtualHeight, hTrim,
              img.format == kImageRgb565Alpha ? "with alpha" : "opaque");
  return 0;
}

// Maps the option to the record type code: empty or "90" gives 2, "100" gives 1, "80" gives 3, and
// anything else gives 0, which RunRecord rejects.
int QualityType(const std::string& quality) {
  if (quality.empty() || quality == "90") return 2;
  if (quality == "100") return 1;
  if (quality == "80") return 3;
  return 0;
}

int RunRecord(const std::vector<std::string>& args) {
  Args a = ParseArgs(args);
  if (!a.ok || a.positional.size() != 1 || a.output.empty()) return MlzUsage("record");
  const int qualityType = QualityType(a.quality);
  if (qualityType == 0) return MlzFail("--quality takes 100, 90 or 80");
  const std::string& input = a.positional[0];

  size_t fileSize = 0;
  std::unique_ptr<uint8_t[]> file = LoadFile(input, &fileSize);
  if (!file) return MlzFail(input + ": cannot read");
  png_image png;
  std::memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, file.get(), fileSize)) {
    return MlzFail(input + ": not a PNG (" + png.message + ")");
  }
  // Pictures with an alpha channel (or a transparent palette entry) keep it.
  const bool withAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // libpng is asked to convert to BGR or BGRA bytes whatever the source layout, so the encoder
  // sees only 24- or 32-bit pixels.
  png.format = withAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  // Checked before the pixel buffer is allocated; keeps each side within 16 bits.
  if (png.width > 0xFFFF || png.height > 0xFFFF) {
    png_image_free(&png);
    return MlzFail(input + ": larger than 65535 pixels");
  }
  // PNG_IMAGE_SIZE uses the format set just above, so that assignment must come first.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    return MlzFail(input + ": damaged PNG (" + png.message + ")");
  }

  // The virtual size: given, or the picture's size on the 800 x 600 screen
  // when it was made for the 640 x 480 target.
  int vw = static_cast<int>(png.width * 800 / 640), vh = static_cast<int>(png.height * 600 / 480);
  // Default virtual size: 640 x 480 gives 800 x 600, and a 100-wide picture gives 125 (integer
  // division truncates). A given --virtual must parse both numbers.
  if (!a.virtualSize.empty() && std::sscanf(a.virtualSize.c_str(), "%dx%d", &vw, &vh) != 2) {
    return MlzFail("--virtual takes WIDTHxHEIGHT");
  }
  // The bound keeps both values within int16_t for the casts below.
  if (vw < 0 || vw > 0x7FFF || vh < 0 || vh > 0x7FFF) return MlzFail("virtual size out of range");

  // The bit depth, 32 or 24, matches the BGRA or BGR format libpng was asked for.
  PictureView view{pixels.data(), png.width, png.height, withAlpha ? 32 : 24};
  std::vector<uint8_t> record =
      MakeImageRecord(view, qualityType, 0, static_cast<int16_t>(vw), static_cast<int16_t>(vh));
  // MakeImageRecord reports an encoding failure as an empty record.
  if (record.empty()) return MlzFail(input + ": cannot encode");
  if (!WriteFileAtomic(a.output, record.data(), record.size())) {
    return MlzFail(a.output + ": cannot write");
  }
  // The byte at offset 4 of the record is reported as its type.
  std::printf("%s: %u x %u, type %d, %zu bytes\n", a.output.c_str(), png.width, png.height,
              record[4], record.size());
  return 0;
}

const MlzCommand kPictureCommands[] = {
    {"png", "png PACK NAME -o FILE.png",
     "writes the image record NAME of PACK as a PNG (alpha kept)", RunPng},
    {"record", "record FILE.png -o FILE.rbp [--quality 100|90|80] [--virtual WxH]",
     "makes a PNG into an image record (RGBA gives type 32; virtual size defaults to the "
     "640 x 480 picture's size on the 800 x 600 screen)",
     RunRecord},
};
// Constructed during static initialisation, which puts both commands in the registry before main
// runs.
const MlzCommandTable kPictureTable(kPictureCommands);

}  // namespace
