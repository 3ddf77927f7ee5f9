/*
 * Lays out a save as a fixed-size image of little-endian fields, followed by a 16-bit bitmap
 * thumbnail, and converts between that layout and SaveImage. One field list, ImageFields, is
 * walked by an encoder, a decoder and a terminator checker, so each offset is named once.
 * CheckSaveFile tests the size, the magic, the text terminators and the thumbnail's bounds.
 * ParseSaveSummary and ReadQuickStamp run it before they read raw bytes. Quick saves rotate over a
 * run of slots, and the next one is chosen from the newest by save time and sequence.
 */
#include "player/persist/save_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/file_io.h"
#include "common/format_text.h"
#include "common/little_endian.h"

namespace {

class Writer {
 public:
  explicit Writer(uint8_t* out) : out_(out) {}
  // Least significant byte first: 0x01020304 lands as 04 03 02 01 from at onward.
  void U32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  void I32(size_t at, int32_t v) { U32(at, static_cast<uint32_t>(v)); }
  // The cast keeps the bit pattern, so -1 is written as FF FF.
  void I16(size_t at, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    out_[at] = static_cast<uint8_t>(u);
    out_[at + 1] = static_cast<uint8_t>(u >> 8);
  }
  void Bytes(size_t at, const void* src, size_t n) { std::memcpy(out_ + at, src, n); }

 private:
  uint8_t* out_;
};

// Reader has no bounds of its own. Callers must make sure each field lies inside the buffer, as
// CheckSaveFile does by size before any offset is read.
class Reader {
 public:
  explicit Reader(const uint8_t* in) : in_(in) {}
  uint32_t U32(size_t at) const { return ReadU32(in_ + at); }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  int16_t I16(size_t at) const { return ReadS16(in_ + at); }
  void Bytes(size_t at, void* dst, size_t n) const { std::memcpy(dst, in_ + at, n); }

 private:
  const uint8_t* in_;
};

// Field layout of a figure record and of the choice record, shared by both
// directions so that they cannot drift apart.
template <class Io, class Figure>
void FigureFields(Io& io, size_t at, Figure& f) {
  io.Int(at + 0, f.shown);
  io.Text(at + 4, f.main, sizeof f.main);
  io.Text(at + 36, f.overlay, sizeof f.overlay);
  io.Int(at + 68, f.x);
  io.Int(at + 72, f.y);
  io.Int(at + 76, f.mainTrimX);
  io.Int(at + 80, f.mainTrimY);
  io.Int(at + 84, f.overlayTrimX);
  io.Int(at + 88, f.overlayTrimY);
  io.Int(at + 92, f.zoom);
  io.Int(at + 96, f.centreX);
  io.Int(at + 100, f.centreY);
  io.Int(at + 104, f.baseX);
  io.Int(at + 108, f.baseY);
  io.Int(at + 112, f.tall);
}

template <class Io, class Choice>
void ChoiceFields(Io& io, size_t at, Choice& c) {
  io.Int(at + 0, c.active);
  io.Int(at + 4, c.count);
  io.Int(at + 8, c.selected);
  io.Int(at + 12, c.left);
  io.Int(at + 16, c.top);
  io.Int(at + 20, c.layoutWord);
  io.Int(at + 24, c.spacing);
  // Texts and labels share the loop but go into two separate runs of slots, each from its own
  // base.
  for (int i = 0; i < kChoiceOptionMax; ++i) {
    io.Text(at + 28 + i * kChoiceTextSize, c.texts[i], kChoiceTextSize);
    io.Text(at + 220 + i * kChoiceLabelSize, c.labels[i], kChoiceLabelSize);
  }
  io.Text(at + 316, c.lastText, sizeof c.lastText);
  io.Text(at + 572, c.lastSpeaker, sizeof c.lastSpeaker);
}

template <class Io, class Image>
void ImageFields(Io& io, Image& s) {
  using namespace save_at;
  // Each accessor gets an offset and a reference. EncodeIo reads the references and DecodeIo
  // writes them, so encoding and checking instantiate ImageFields with a const image.
  io.Text(kMagic, s.magic, sizeof s.magic);
  io.Uint(kThumbnailOffset, s.thumbnailOffset);
  io.Text(kTime, s.time, sizeof s.time);
  io.Text(kHeading, s.heading, sizeof s.heading);
  io.Uint(kMascotIcon, s.mascotIcon);
  io.Uint(kPosition, s.position);
  io.Uint(kRepeat, s.repeatCount);
  io.Short(kDayPhase, s.dayPhase);
  io.Text(kScript, s.script, sizeof s.script);
  io.Text(kVoice, s.voice, sizeof s.voice);
  io.Text(kSpeaker, s.speaker, sizeof s.speaker);
  // Scene variables are consecutive 16-bit values, two bytes apart from kCells.
  for (int32_t i = 0; i < kSceneVariableCount; ++i) io.Short(kCells + 2 * i, s.cells[i]);
  io.Short(kQuickSequence, s.quickSequence);
  io.Int(kMessageNumber, s.messageNumber);
  io.Int(kWeatherKind, s.weatherKind);
  io.Int(kWeatherStrength, s.weatherStrength);
  io.Int(kCondition, s.conditionFlag);
  io.Int(kWindowShown, s.windowShown);
  io.Int(kClickMark, s.clickMark);
  io.Int(kMusicTrack, s.musicTrack);
  io.Int(kMusicLoop, s.musicLoop);
  io.Int(kEffect, s.effect);
  io.Int(kEffectLoop, s.effectLoop);
  for (int i = 0; i < kSavedFigureCount; ++i) FigureFields(io, kFigures + kFigureSize * i, s.figures[i]);
  io.Text(kBackground, s.background, sizeof s.background);
  io.Int(kBackgroundX, s.backgroundX);
  io.Int(kBackgroundY, s.backgroundY);
  ChoiceFields(io, kChoice, s.choice);
}

struct EncodeIo {
  Writer w;
  void Int(size_t at, const int32_t& v) { w.I32(at, v); }
  void Uint(size_t at, const uint32_t& v) { w.U32(at, v); }
  void Short(size_t at, const int16_t& v) { w.I16(at, v); }
  void Text(size_t at, const char* s, size_t n) { w.Bytes(at, s, n); }
};

struct DecodeIo {
  Reader r;
  void Int(size_t at, int32_t& v) { v = r.I32(at); }
  void Uint(size_t at, uint32_t& v) { v = r.U32(at); }
  void Short(size_t at, int16_t& v) { v = r.I16(at); }
  void Text(size_t at, char* s, size_t n) { r.Bytes(at, s, n); }
};

// Visits every text field with its offset and size, to check terminators.
struct TextCheckIo {
  const uint8_t* data;
  const char* missing = nullptr;
  size_t missingAt = 0;
  void Int(size_t, const int32_t&) {}
  void Uint(size_t, const uint32_t&) {}
  void Short(size_t, const int16_t&) {}
  void Text(size_t at, const char*, size_t n) {
    // The magic is tested by its bytes beforehand and need not end in zero. After the first
    // missing terminator the rest is skipped, so the reported offset is the earliest in field
    // order.
    if (at == save_at::kMagic || missing) return;
    if (!std::memchr(data + at, 0, n)) {
      missing = "a name without its terminating zero";
      missingAt = at;
    }
  }
};

// Reads at most count decimal digits from text[from] and stops at the first non-digit with the
// value so far. "7:" over two characters gives 7, and a blank field gives 0.
int32_t Digits(const char* text, size_t from, size_t count) {
  int32_t v = 0;
  for (size_t i = from; i < from + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return v;
    v = v * 10 + (c - '0');
  }
  return v;
}

struct QuickSaveStamp {
  char time[kSaveTimeSize] = {};
  int16_t sequence = 0;
  int64_t modified = 0;  // nanoseconds
};

// Whether a was written after b. The save time decides; within one second the
// sequences do (they wrap, and three saves are never far apart), and the
// modification times only when a save has no sequence. Those can tie: the
// kernel stamps files from a clock that advances in ticks of milliseconds.
bool Newer(const QuickSaveStamp& a, const QuickSaveStamp& b) {
  const int order = std::strncmp(a.time, b.time, kSaveTimeSize);
  if (order != 0) return order > 0;
  if (a.sequence != 0 && b.sequence != 0) {
    // With a at 1 and b at -1 (stored as 0xFFFF), 1 - 0xFFFF wraps to 2, so a counts as newer. A
    // difference of 0x8000 or more means b is ahead.
    const auto ahead = static_cast<uint16_t>(static_cast<uint16_t>(a.sequence) -
                                             static_cast<uint16_t>(b.sequence));
    return ahead != 0 && ahead < 0x8000;
  }
  return a.modified > b.modified;
}

bool ReadQuickStamp(const std::string& path, QuickSaveStamp* stamp) {
  size_t size = 0;
  std::unique_ptr<uint8_t[]> data = LoadFile(path, &size);
  // Only files that pass CheckSaveFile count, so NewestQuickSave passes over a missing or broken
  // slot.
  if (!data || !CheckSaveFile(data.get(), size, nullptr, nullptr)) return false;
  std::memcpy(stamp->time, data.get() + save_at::kTime, kSaveTimeSize);
  stamp->sequence = Reader(data.get()).I16(save_at::kQuickSequence);
  struct stat st;
  // If stat fails, the modification time stays 0, and this save then loses any comparison decided
  // by modification time.
  if (::stat(path.c_str(), &st) == 0) {
    stamp->modified = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  }
  return true;
}

}  // namespace

void EncodeSaveImage(const SaveImage& image, uint8_t* out) {
  // Zeroing first leaves every byte between fields, and after the last one, at 0.
  std::memset(out, 0, kSaveImageSize);
  EncodeIo io{Writer(out)};
  ImageFields(io, image);
}

// No bounds or text checks are made here. in must hold kSaveImageSize bytes, and names come back
// as stored.
void DecodeSaveImage(const uint8_t* in, SaveImage* image) {
  DecodeIo io{Reader(in)};
  ImageFields(io, *image);
}

bool CheckSaveFile(const uint8_t* data, size_t size, ThumbnailPlace* thumbnail, std::string* why) {
  auto fail = [why](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  // The whole fixed image must fit before any field offset is read.
  if (size < kSaveImageSize) {
    return fail(FormatString("shorter than a save (%d of %d bytes)", static_cast<int>(size),
                             static_cast<int>(kSaveImageSize)));
  }
  // The magic is three letters followed by one decimal digit.
  if (std::memcmp(data, "YMN", 3) != 0 || data[3] < '0' || data[3] > '9') {
    return fail("not a save (no save magic)");
  }
  TextCheckIo texts{data};
  // A default image only lends ImageFields its offsets and sizes; its values are never read.
  const SaveImage shape;
  ImageFields(texts, shape);
  if (texts.missing) {
    return fail(FormatString("%s at offset %d", texts.missing, static_cast<int>(texts.missingAt)));
  }
  const Reader r(data);
  // Widened to 64 bits, so that an offset near 0xFFFFFFFF plus the header size cannot wrap past
  // the size check.
  const uint64_t at = r.U32(save_at::kThumbnailOffset);
  if (at + kBitmapHeaderSize > size) return fail("thumbnail offset outside the file");
  const uint8_t* bmp = data + at;
  const Reader b(bmp);
  // Width, height, bit count and compression sit at the standard BMP header offsets 18, 22, 28 and
  // 30. Only uncompressed 16-bit pictures with positive sides up to kThumbnailSideMax pass.
  const int32_t w = b.I32(18);
  const int32_t h = b.I32(22);
  if (bmp[0] != 'B' || bmp[1] != 'M' || b.I16(28) != 16 || b.U32(30) != 0 || w <= 0 || h <= 0 ||
      w > kThumbnailSideMax || h > kThumbnailSideMax) {
    return fail("no 16-bit thumbnail at its offset");
  }
  // Offset 10 holds where the pixels start, relative to the bitmap. It must not point back into
  // the header, and all 2·w·h bytes must fit, with rows taken as unpadded: a 3 by 2 picture needs
  // 12 bytes.
  const uint64_t pixelsAt = at + b.U32(10);
  if (pixelsAt < at + kBitmapHeaderSize || pixelsAt + uint64_t{2} * w * h > size) {
    return fail("thumbnail reaching outside the file");
  }
  if (thumbnail) {
    thumbnail->offset = static_cast<size_t>(at);
    thumbnail->width = w;
    thumbnail->height = h;
  }
  return true;
}

std::string SavedSceneFault(const SaveImage& image) {
  // Returns one sentence about the first field that fails. An empty string means none of these
  // checks failed.
  auto outside = [](int32_t v, int32_t low, int32_t high) { return v < low || v > high; };
  // A position must fit a signed 16-bit value, from -32768 to 32767.
  auto position = [&outside](int32_t v) { return outside(v, INT16_MIN, INT16_MAX); };
  // Signed numbers in full: the formatter's %d leaves the sign out.
  auto n = [](int32_t v) { return std::to_string(v); };
  const ChoiceState& c = image.choice;
  if (outside(c.count, 0, kChoiceOptionMax)) {
    return "its choice has " + n(c.count) + " options, and a choice has at most " +
           n(kChoiceOptionMax);
  }
  if (position(image.backgroundX) || position(image.backgroundY)) {
    return "its background lies at " + n(image.backgroundX) + ", " + n(image.backgroundY) +
           ", beyond where a scene can place it";
  }
  for (int32_t i = 0; i < kSavedFigureCount; ++i) {
    const SavedFigure& f = image.figures[i];
    if (position(f.baseX) || position(f.baseY) || position(f.centreX) || position(f.centreY)) {
      return "its figure " + n(i) + " lies at " + n(f.baseX) + ", " + n(f.baseY) + " around " +
             n(f.centreX) + ", " + n(f.centreY) + ", beyond where a scene can place it";
    }
    // A zoom must fit 0 to 65535.
    if (outside(f.zoom, 0, UINT16_MAX)) {
      return "its figure " + n(i) + " has a zoom of " + n(f.zoom) + ", beyond what a scene can set";
    }
  }
  return {};
}

std::vector<uint8_t> EncodeThumbnail(const uint16_t* pixels, int32_t width, int32_t height) {
  // Two bytes per pixel with no row padding: a 4 by 3 picture gives 24 image bytes and a vector of
  // kBitmapHeaderSize + 24.
  const uint32_t imageBytes = 2u * static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
  std::vector<uint8_t> bmp(kBitmapHeaderSize + imageBytes, 0);
  Writer w(bmp.data());
  bmp[0] = 'B';
  bmp[1] = 'M';
  // Header fields go at their BMP offsets: file size at 2, pixel start at 10, info size 40 at 14,
  // sides at 18 and 22, one plane at 26 and 16 bits at 28. Compression at 30 stays 0 from the zero
  // fill.
  w.U32(2, static_cast<uint32_t>(bmp.size()));
  w.U32(10, kBitmapHeaderSize);
  w.U32(14, 40);
  w.I32(18, width);
  w.I32(22, height);
  w.I16(26, 1);
  w.I16(28, 16);
  w.U32(34, imageBytes);
  for (int32_t y = 0; y < height; ++y) {
    // With a positive height, BMP rows run bottom-up, so file row 0 takes the caller's row height
    // - 1.
    const uint16_t* row = pixels + static_cast<size_t>(height - 1 - y) * width;
    for (int32_t x = 0; x < width; ++x) {
      // I16 is used only for its little-endian byte order; the casts keep all 16 bits.
      w.I16(kBitmapHeaderSize + 2 * (static_cast<size_t>(y) * width + x),
            static_cast<int16_t>(row[x]));
    }
  }
  return bmp;
}

uint32_t PackSaveTime(const char* t) {
  char text[kSaveTimeSize] = {};
  // The copy leaves a zero inside the buffer, and Digits stops at it, so the fields of a short
  // text read as 0.
  std::strncpy(text, t, kSaveTimeSize - 1);
  // Fields are read from fixed character positions 0, 5, 8, 11, 14 and 17, and the separators
  // between them are never read.
  const uint32_t year = static_cast<uint32_t>(Digits(text, 0, 4)) % 100;
  const uint32_t month = static_cast<uint32_t>(Digits(text, 5, 2)) & 15;
  const uint32_t day = static_cast<uint32_t>(Digits(text, 8, 2)) & 31;
  const uint32_t hour = static_cast<uint32_t>(Digits(text, 11, 2)) & 31;
  const uint32_t minute = static_cast<uint32_t>(Digits(text, 14, 2)) & 63;
  // Seconds are halved to fit five bits, so 59 becomes 29. Each field is cut to its width so that
  // none spills into the next: year 7 bits from bit 25, month 4 from 21, day 5 from 16, hour 5
  // from 11, minute 6 from 5.
  const uint32_t second = static_cast<uint32_t>(Digits(text, 17, 2)) / 2 & 31;
  return year << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | second;
}

std::string SaveFileName(int32_t slot) {
  // Slots count from 0 but names from 1, so slot 0 is formatted with 1.
  return FormatString("save%z3.dat", slot + 1);
}

bool ParseSaveSummary(const uint8_t* data, size_t size, SaveSummary* summary) {
  ThumbnailPlace place;
  // A file that fails the checks gives no summary. One that passes is then read without further
  // bounds checks, since CheckSaveFile has found the image and the thumbnail inside it.
  if (!CheckSaveFile(data, size, &place, nullptr)) return false;
  const Reader r(data);
  summary->mascotIcon = r.U32(save_at::kMascotIcon);
  std::memcpy(summary->script, data + save_at::kScript, kScriptNameSize);
  char time[kSaveTimeSize];
  std::memcpy(time, data + save_at::kTime, kSaveTimeSize);
  summary->packedTime = PackSaveTime(time);
  Image& image = summary->thumbnail;
  // Cleared before allocating, so a failed allocation leaves an empty picture rather than an
  // earlier one.
  image.Clear();
  if (!image.Allocate(static_cast<uint32_t>(place.width), static_cast<uint32_t>(place.height),
                      kImageRgb565)) {
    return true;  // the summary stands without its picture
  }
  const uint8_t* bmp = data + place.offset;
  const uint8_t* pixels = bmp + Reader(bmp).U32(10);
  for (int32_t y = 0; y < place.height; ++y) {
    // Rows are read bottom-up, as EncodeThumbnail writes them, and each pixel is built low byte
    // first.
    const uint8_t* row = pixels + 2 * static_cast<size_t>(place.height - 1 - y) * place.width;
    uint16_t* out = image.pixels + static_cast<size_t>(y) * place.width;
    for (int32_t x = 0; x < place.width; ++x) {
      out[x] = static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
    }
  }
  return true;
}

bool ReadSaveSummary(const std::string& path, SaveSummary* summary) {
  size_t size = 0;
  std::unique_ptr<uint8_t[]> data = LoadFile(path, &size);
  // A file that cannot be loaded and one that fails the checks both give false.
  return data && ParseSaveSummary(data.get(), size, summary);
}

namespace {

int32_t NewestQuickSave(const std::string& saveFolder, QuickSaveStamp* newestStamp) {
  int32_t newest = -1;
  // Every quick slot is read. The first readable one starts the comparison, and a later one
  // replaces it only when Newer puts it after, so on a full tie the lower index stays.
  for (int32_t i = 0; i < kQuickSaveCount; ++i) {
    QuickSaveStamp stamp;
    if (!ReadQuickStamp(saveFolder + SaveFileName(kQuickSaveSlot + i), &stamp)) continue;
    if (newest < 0 || Newer(stamp, *newestStamp)) {
      newest = i;
      *newestStamp = stamp;
    }
  }
  return newest;
}

}  // namespace

// Returns the index within the quick slots, not the slot number, or -1 when none is readable.
int32_t NewestQuickSave(const std::string& saveFolder) {
  QuickSaveStamp stamp;
  return NewestQuickSave(saveFolder, &stamp);
}

QuickSaveTarget NextQuickSave(const std::string& saveFolder) {
  QuickSaveStamp stamp;
  const int32_t newest = NewestQuickSave(saveFolder, &stamp);
  QuickSaveTarget next;
  // With no readable quick save, the target keeps QuickSaveTarget's defaults.
  if (newest < 0) return next;
  // The slot after the newest, wrapping: with three quick slots and the newest at index 2, the
  // next is index 0.
  next.slot = kQuickSaveSlot + (newest + 1) % kQuickSaveCount;
  next.sequence = static_cast<int16_t>(static_cast<uint16_t>(stamp.sequence) + 1);
  // To Newer a sequence of 0 means none, so the step after -1 skips to 1.
  if (next.sequence == 0) next.sequence = 1;
  return next;
}

bool WriteSaveFile(const std::string& path, const SaveImage& image,
                   const std::vector<uint8_t>& thumbnail, std::string* why) {
  std::vector<uint8_t> file(kSaveImageSize + thumbnail.size());
  SaveImage stored = image;
  // The thumbnail always follows the fixed image directly, whatever offset the caller's image
  // held.
  stored.thumbnailOffset = kSaveImageSize;
  EncodeSaveImage(stored, file.data());
  if (!thumbnail.empty()) std::memcpy(file.data() + kSaveImageSize, thumbnail.data(), thumbnail.size());
  if (WriteFileAtomic(path, file.data(), file.size())) return true;
  // The message is built from errno as WriteFileAtomic left it, so no call may come between the
  // two.
  if (why) *why = WriteFailure(path, errno);
  return false;
}
