/*
 * Builds the byte images the converter tests read: one-colour TQZ pictures, raw game sounds, RIFF
 * WAVE files and a voice pack, written little-endian by Put16 and Put32. TempFolder owns a fresh
 * directory under /tmp and removes it with its contents on destruction. Write maps backslash paths
 * onto that folder and creates parent directories first. BuildSmallGame fills such a folder with a
 * small game tree that includes a cut-short picture, an empty script and voice entries split
 * across two pack files.
 */
#include "source_fixture.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace ferrule::testing {

namespace {
void Put16(Bytes& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

// The header is 8 zero bytes, then width, height and two fixed 16-bit fields, then a 32-bit flag
// set only for four-channel pixels; zlib-compressed rows follow.
Bytes SolidTqz(uint16_t w, uint16_t h, std::vector<uint8_t> pixel) {
  Bytes file(8, 0);
  Put16(file, w);
  Put16(file, h);
  Put16(file, 2);
  Put16(file, 0);
  Put32(file, pixel.size() == 4 ? 1 : 0);
  Bytes rows;
  for (uint16_t y = 0; y < h; ++y) {
    rows.push_back(1);  // filter 1: each byte adds the one above
    for (uint16_t x = 0; x < w; ++x) {
      // Rows after the first store zero differences, so under filter 1 every row repeats the
      // first.
      if (y > 0) {
        rows.insert(rows.end(), pixel.size(), 0);
      } else if (pixel.size() == 4) {  // stored (inverted alpha, b, g, r)
        rows.insert(rows.end(),
                    {static_cast<uint8_t>(255 - pixel[3]), pixel[0], pixel[1], pixel[2]});
      } else {
        rows.insert(rows.end(), pixel.begin(), pixel.end());
      }
    }
  }
  // compressBound sizes the buffer, and compress lowers n to the bytes it wrote, which is all that
  // gets appended.
  uLongf n = compressBound(rows.size());
  Bytes z(n);
  compress(z.data(), &n, rows.data(), rows.size());
  file.insert(file.end(), z.begin(), z.begin() + static_cast<long>(n));
  return file;
}

Bytes PlainGameSound(uint16_t channels, uint32_t rate, size_t frames) {
  // A 28-byte header, zero except the data byte count at 4, the channel count at 14 and the rate
  // at 16, followed by 16-bit samples.
  Bytes b(28, 0);
  const uint32_t bytes = static_cast<uint32_t>(frames * channels * 2);
  std::memcpy(&b[4], &bytes, 4);
  b[14] = static_cast<uint8_t>(channels);
  std::memcpy(&b[16], &rate, 4);
  for (size_t i = 0; i < frames * channels; ++i)
    Put16(b, (i / 50) % 2 ? 4000 : static_cast<uint16_t>(-4000));
  return b;
}

Bytes StoredCodingSound() {
  Bytes b = PlainGameSound(1, 22050, 100);
  // Sets byte 8, which PlainGameSound leaves zero, to 2; BuildSmallGame uses this as music 001.
  b[8] = 2;
  return b;
}

Bytes WaveFile(uint16_t channels, uint32_t rate, size_t frames) {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * channels * 2);
  Put16(b, static_cast<uint16_t>(channels * 2));
  Put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, static_cast<uint32_t>(frames * channels * 2));
  for (size_t i = 0; i < frames * channels; ++i) Put16(b, static_cast<uint16_t>((i % 64) * 200));
  // The RIFF size counts everything after its first 8 bytes, and it is known only once the samples
  // are in, so it is patched in last.
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(&b[4], &riff, 4);
  return b;
}

TempFolder::TempFolder() {
  char tmpl[] = "/tmp/ferrule_testXXXXXX";
  // mkdtemp replaces the XXXXXX in the buffer and creates the directory.
  path_ = mkdtemp(tmpl);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::Write(const std::string& relative, const Bytes& bytes) const {
  std::string host = relative;
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  const std::filesystem::path p = std::filesystem::path(path_) / host;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void TempFolder::Write(const std::string& relative, const std::string& text) const {
  Write(relative, Bytes(text.begin(), text.end()));
}

void BuildSmallGame(const TempFolder& f) {
  f.Write("QUARTO.EXE", std::string("placeholder"));
  f.Write("bg\\bg01.tqz", SolidTqz(40, 30, {10, 20, 30}));
  f.Write("bg\\sub\\startup.TQZ", SolidTqz(8, 8, {1, 1, 1}));
  f.Write("bg\\sub\\ev01.TQZ", SolidTqz(20, 20, {50, 60, 70}));
  Bytes damaged = SolidTqz(20, 20, {5, 5, 5});
  // Cutting to 30 bytes keeps the 20-byte header and only the first 10 bytes of the compressed
  // rows.
  damaged.resize(30);
  f.Write("bg\\zz.TQZ", damaged);
  f.Write("hin_01.TQZ", SolidTqz(64, 20, {9, 9, 9, 255}));
  f.Write("eff.TQZ", SolidTqz(20, 20, {255, 0, 255}));
  f.Write("startup.TQZ", SolidTqz(8, 8, {1, 1, 1}));
  f.Write("scr\\a.mes", std::string("script text script text"));
  f.Write("scr\\empty.mes", Bytes{});
  f.Write("world.MAP", std::string("map"));
  f.Write("readme.txt", std::string("hello"));
  f.Write("noext", std::string("x"));
  f.Write("AdvData\\MUSIC\\000.pcm", PlainGameSound(2, 22050, 4000));
  f.Write("AdvData\\MUSIC\\001.pcm", StoredCodingSound());
  f.Write("AdvData\\SE\\000.pcm", WaveFile(1, 44100, 3000));

  // voice.dat: count, three 64-byte entries, then the first entry's data and
  // the second's; the third's data lies in voice2.dat (offset bit 0 set).
  const Bytes voiceA = WaveFile(1, 22050, 10);
  const Bytes voiceB = PlainGameSound(1, 22050, 3000);
  Bytes index;
  Put32(index, 3);
  // Entry data starts after the 4-byte count and three 64-byte entries, each a 60-byte zero-padded
  // name and a 32-bit offset: 4 + 192 = 196.
  const uint32_t dataStart = 4 + 3 * 64;
  const char* names[3] = {"v000.txt", "hin0001.PCM", "hin0002.wav"};
  const uint32_t offsets[3] = {dataStart, dataStart + static_cast<uint32_t>(voiceA.size()), 1};
  for (int i = 0; i < 3; ++i) {
    Bytes name(60, 0);
    std::memcpy(name.data(), names[i], std::strlen(names[i]));
    index.insert(index.end(), name.begin(), name.end());
    Put32(index, offsets[i]);
  }
  index.insert(index.end(), voiceA.begin(), voiceA.end());
  index.insert(index.end(), voiceB.begin(), voiceB.end());
  f.Write("AdvData\\voice.dat", index);
  f.Write("AdvData\\voice2.dat", WaveFile(1, 22050, 50));
}

}  // namespace ferrule::testing
