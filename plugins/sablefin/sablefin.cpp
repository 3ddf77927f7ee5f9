// The OGG Vorbis decoder plug-in over libvorbisfile: input from memory or from
// a file, interleaved 16-bit little-endian output, replay from the start, and
// suspend/resume that lets go of an input file while the player is inactive.
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "player/audio/decoder_plugin_abi.h"

#define SABLEFIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One handle per stream. file is valid only while open is true, format holds a WAVE-style PCM
// record, and the input comes either from a caller's memory block or from a path that is reopened
// on resume.
struct Handle {
  void* owner = nullptr;
  OggVorbis_File file{};
  bool open = false;
  // Starts true, so reads and the end-of-stream query report the end until a stream is accepted.
  bool eof = true;
  // Memory input.
  const uint8_t* data = nullptr;
  size_t size = 0;
  // MemRead copies straight from data, so the caller's block must stay valid while the stream is
  // decoded.
  size_t pos = 0;
  // File input, reopened on resume.
  std::string path;
  bool fromFile = false;
  bool suspended = false;
  // The PCM position saved by kbr_ogg_suspend and sought again by kbr_ogg_resume.
  ogg_int64_t resumeAt = 0;
  uint8_t format[kOggFormatRecordBytes] = {};
};

// Returns whole items only: with size 1, count 4096 and 100 bytes left, it copies 100. It returns
// 0 at the end of the block, which libvorbisfile takes as end of input.
size_t MemRead(void* dst, size_t size, size_t count, void* source) {
  auto* h = static_cast<Handle*>(source);
  if (size == 0 || h->data == nullptr) return 0;
  const size_t items = std::min(count, (h->size - h->pos) / size);
  std::memcpy(dst, h->data + h->pos, items * size);
  h->pos += items * size;
  return items;
}

// Positions from 0 up to the block size are accepted: SEEK_END with offset -10 on a 1000-byte
// block gives 990, and anything past 1000 fails.
int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* h = static_cast<Handle*>(source);
  ogg_int64_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(h->pos)
                                          : static_cast<ogg_int64_t>(h->size);
  const ogg_int64_t target = base + offset;
  if (target < 0 || target > static_cast<ogg_int64_t>(h->size)) return -1;
  h->pos = static_cast<size_t>(target);
  return 0;
}

long MemTell(void* source) {
  return static_cast<long>(static_cast<Handle*>(source)->pos);
}

// Marking the stream as ended makes a closed handle read as finished.
void Close(Handle* h) {
  if (h->open) ov_clear(&h->file);
  h->open = false;
  h->eof = true;
}

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Accepts the newly opened stream if it is one the player can mix.
int Accept(Handle* h) {
  const vorbis_info* vi = ov_info(&h->file, -1);
  if (vi == nullptr || vi->channels < 1 || vi->channels > 2 || vi->rate <= 0) {
    Close(h);
    return -1;
  }
  std::memset(h->format, 0, sizeof h->format);
  const uint32_t channels = static_cast<uint32_t>(vi->channels);
  const uint32_t rate = static_cast<uint32_t>(vi->rate);
  Put16(h->format + 0, 1);
  Put16(h->format + 2, channels);
  Put32(h->format + 4, rate);
  Put32(h->format + 8, rate * channels * 2);
  Put16(h->format + 12, channels * 2);
  Put16(h->format + 14, 16);
  h->open = true;
  h->eof = false;
  return 0;
}

// open is set before Accept so that a refused stream is cleared by Close.
int OpenFile(Handle* h) {
  if (ov_fopen(h->path.c_str(), &h->file) != 0) return -1;
  h->open = true;
  return Accept(h);
}

Handle* Checked(void* p) {
  return static_cast<Handle*>(p);
}

}  // namespace

SABLEFIN_EXPORT void* kbr_ogg_create(void* owner) {
  auto* h = new (std::nothrow) Handle;
  if (h != nullptr) h->owner = owner;
  return h;
}

SABLEFIN_EXPORT void kbr_ogg_free(void* p) {
  Handle* h = Checked(p);
  if (h == nullptr) return;
  Close(h);
  delete h;
}

// Any earlier input is closed first. A null block gives size 0, so the open fails and the handle
// stays closed.
SABLEFIN_EXPORT int kbr_ogg_input_memory(void* p, const void* data, uint32_t size, int) {
  Handle* h = Checked(p);
  if (h == nullptr) return -1;
  Close(h);
  h->fromFile = false;
  h->suspended = false;
  h->data = static_cast<const uint8_t*>(data);
  h->size = data != nullptr ? size : 0;
  h->pos = 0;
  const ov_callbacks callbacks = {MemRead, MemSeek, nullptr, MemTell};
  if (ov_open_callbacks(h, &h->file, nullptr, 0, callbacks) != 0) return -1;
  h->open = true;
  return Accept(h);
}

// The path is kept in the handle so that kbr_ogg_resume can reopen the file.
SABLEFIN_EXPORT int kbr_ogg_input_file_open(void* p, const char* path, int, int) {
  Handle* h = Checked(p);
  if (h == nullptr || path == nullptr) return -1;
  Close(h);
  h->fromFile = true;
  h->suspended = false;
  h->path = path;
  return OpenFile(h);
}

// Kept for the interface's completeness; a file is always read through the
// C library here.
SABLEFIN_EXPORT int kbr_ogg_input_file_map(void* p, const char* path, int flags, int reserved) {
  return kbr_ogg_input_file_open(p, path, flags, reserved);
}

SABLEFIN_EXPORT int kbr_ogg_pcm_size(void* p, uint32_t* size) {
  Handle* h = Checked(p);
  if (size == nullptr) return -1;
  *size = 0;
  if (h == nullptr || !h->open) return -1;
  const ogg_int64_t frames = ov_pcm_total(&h->file, -1);
  // The channel count comes from bytes 2 and 3 of the record: 44100 stereo frames give 176400
  // bytes, and the size is capped at UINT32_MAX.
  const ogg_int64_t bytes = frames * (h->format[2] | h->format[3] << 8) * 2;
  *size = frames < 0 ? 0 : static_cast<uint32_t>(std::min<ogg_int64_t>(bytes, UINT32_MAX));
  return 0;
}

SABLEFIN_EXPORT const uint8_t* kbr_ogg_pcm_format(void* p) {
  Handle* h = Checked(p);
  return h != nullptr ? h->format : nullptr;
}

// Reads until at least room bytes are written. Each read asks for at most 4096 bytes and never
// goes past room + kOggOverrunBytes, so dst must hold that much. The output is little-endian,
// 16-bit and signed.
SABLEFIN_EXPORT int kbr_ogg_process_frame(void* p, void* dst, int room, int) {
  Handle* h = Checked(p);
  if (h == nullptr || dst == nullptr || room <= 0) return 0;
  if (!h->open || h->eof || h->suspended) {
    h->eof = true;
    return 0;
  }
  char* out = static_cast<char*>(dst);
  const long limit = static_cast<long>(room) + static_cast<long>(kOggOverrunBytes);
  long written = 0;
  int holes = 0;
  while (written < room) {
    const int want = static_cast<int>(std::min<long>(4096, limit - written));
    int section = 0;
    const long r = ov_read(&h->file, out + written, want, 0, 2, 1, &section);
    if (r > 0) {
      written += r;
    } else if (r == OV_HOLE && ++holes < 16) {
      continue;  // a gap in the data: decoding resumes after it
    } else {
      h->eof = true;  // the end, or damage the decoder cannot pass
      break;
    }
  }
  return static_cast<int>(written);
}

SABLEFIN_EXPORT int kbr_ogg_eof(void* p) {
  Handle* h = Checked(p);
  return h == nullptr || !h->open || h->eof ? 1 : 0;
}

// A failed seek to the start marks the stream as ended.
SABLEFIN_EXPORT int kbr_ogg_replay(void* p) {
  Handle* h = Checked(p);
  if (h == nullptr || !h->open) return -1;
  if (ov_pcm_seek(&h->file, 0) != 0) {
    h->eof = true;
    return -1;
  }
  h->eof = false;
  return 0;
}

// Only file input is released. eof is saved around ov_clear because Close would force it to true.
SABLEFIN_EXPORT void kbr_ogg_suspend(void* p) {
  Handle* h = Checked(p);
  if (h == nullptr || !h->fromFile || h->suspended || !h->open) return;
  h->resumeAt = ov_pcm_tell(&h->file);
  const bool ended = h->eof;
  ov_clear(&h->file);
  h->open = false;
  h->suspended = true;
  h->eof = ended;
}

SABLEFIN_EXPORT void kbr_ogg_resume(void* p) {
  Handle* h = Checked(p);
  if (h == nullptr || !h->suspended) return;
  h->suspended = false;
  // Accept sets eof to false, so the saved value is restored after a reopen succeeds.
  const bool ended = h->eof;
  // A file that vanished or changed while we were away ends the stream.
  if (OpenFile(h) != 0 || (h->resumeAt > 0 && ov_pcm_seek(&h->file, h->resumeAt) != 0)) {
    Close(h);
    return;
  }
  h->eof = ended;
}

// text must hold kOggVersionBytes bytes.
SABLEFIN_EXPORT void kbr_ogg_sablefin_ver(char* text) {
  if (text == nullptr) return;
  std::snprintf(text, kOggVersionBytes, "Sablefin OGG Vorbis decoder 1.0 (%s)",
                vorbis_version_string());
}
