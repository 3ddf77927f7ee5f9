/*
 * Decodes MP3 bytes with mpg123 fed from memory and Ogg Vorbis bytes with vorbisfile reading
 * through an in-memory callback, filling a DecodedSound with rate, channel count and frame count
 * for tests to check encoder output. Both paths count frames from decoded bytes taken as 16-bit
 * samples. The MP3 path also sums squared samples per channel.
 */
#include "audio_decode_helpers.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

namespace ferrule::testing {

bool DecodeMp3(const std::vector<uint8_t>& bytes, DecodedSound* out) {
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  if (!h) return false;
  mpg123_open_feed(h);
  mpg123_feed(h, bytes.data(), bytes.size());
  size_t total = 0;
  unsigned char buf[16384];
  int err;
  do {
    size_t done = 0;
    err = mpg123_read(h, buf, sizeof buf, &done);
    total += done;
    // Samples decoded before a format is reported are not summed, because channels is still 0.
    // Sample k = i/2 goes to energy[0] when k % channels is 0, else to slot 1, so any channel
    // after the second also lands in slot 1.
    for (size_t i = 0; i + 1 < done && out->channels > 0; i += 2) {
      int16_t s;
      std::memcpy(&s, buf + i, 2);
      out->energy[(i / 2) % out->channels == 0 ? 0 : 1] += static_cast<double>(s) * s;
    }
    // The format is read once mpg123 reports it and the status is reset so the loop goes on. Any
    // other status, such as needing more input once the fed bytes run out, ends the loop.
    if (err == MPG123_NEW_FORMAT) {
      int enc;
      mpg123_getformat(h, &out->rate, &out->channels, &enc);
      err = MPG123_OK;
    }
  } while (err == MPG123_OK);
  mpg123_delete(h);
  if (out->channels == 0) return false;
  // E.g. 44100 bytes of stereo output give 44100 / 4 = 11025 frames.
  out->frames = total / (2 * out->channels);
  return true;
}

namespace {
struct Mem {
  const std::vector<uint8_t>* data;
  size_t pos;
};
// Clamps the request to the bytes left and returns whole items; a zero item size returns 0 instead
// of dividing.
size_t MemRead(void* ptr, size_t size, size_t n, void* src) {
  auto* m = static_cast<Mem*>(src);
  size_t want = size * n;
  size_t left = m->data->size() - m->pos;
  if (want > left) want = left;
  std::memcpy(ptr, m->data->data() + m->pos, want);
  m->pos += want;
  return size ? want / size : 0;
}
}  // namespace

bool DecodeOgg(const std::vector<uint8_t>& bytes, DecodedSound* out) {
  Mem mem{&bytes, 0};
  OggVorbis_File vf;
  // With no seek callback, vorbisfile reads the stream front to back as unseekable.
  ov_callbacks cb{MemRead, nullptr, nullptr, nullptr};
  if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) != 0) return false;
  vorbis_info* vi = ov_info(&vf, -1);
  out->rate = vi->rate;
  out->channels = vi->channels;
  char buf[16384];
  int section;
  long n;
  size_t total = 0;
  // Arguments ask for little-endian, 16-bit, signed output; ov_read returns bytes, 0 at the end
  // and a negative value on error.
  while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0)
    total += static_cast<size_t>(n);
  ov_clear(&vf);
  out->frames = total / (2 * out->channels);
  // A read error gives false even though rate, channels and frames are filled.
  return n == 0;
}

}  // namespace ferrule::testing
