#include "plugins/oggenc/oggenc.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kChunkFrames = 4096;
// A fixed stream serial number keeps the output identical from run to run.
constexpr int kSerial = 0x464C4F47;

void Append(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* GetOggEncodeProcessMemory(float quality,
                                                                       const OggWaveFormat* format,
                                                                       const void* pcm,
                                                                       uint32_t* inoutBytes) {
  if (!inoutBytes) return nullptr;
  const uint32_t bytes = *inoutBytes;
  *inoutBytes = 0;
  if (!format || !pcm || format->formatTag != 1 || format->channels < 1 || format->channels > 8 ||
      (format->bitsPerSample != 8 && format->bitsPerSample != 16) || format->samplesPerSec < 1000 ||
      format->samplesPerSec > 200000) {
    return nullptr;
  }
  const int channels = format->channels;
  const size_t width = format->bitsPerSample / 8u;
  const size_t frames = bytes / (width * channels);

  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, static_cast<long>(format->samplesPerSec), quality) !=
      0) {
    vorbis_info_clear(&vi);
    return nullptr;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, kSerial);

  std::vector<uint8_t> out;
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) Append(out, page);

  const auto* p = static_cast<const uint8_t*>(pcm);
  size_t done = 0;
  bool ended = false;
  while (!ended) {
    const size_t n = frames - done < kChunkFrames ? frames - done : kChunkFrames;
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) {
          const uint8_t* s = p + ((done + i) * channels + c) * width;
          buffer[c][i] = width == 1 ? (s[0] - 128) / 128.0f
                                    : static_cast<int16_t>(s[0] | (s[1] << 8)) / 32768.0f;
        }
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          Append(out, page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    if (n == 0) ended = true;
  }
  while (ogg_stream_flush(&os, &page) != 0) Append(out, page);

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);

  void* block = std::malloc(out.size());
  if (!block) return nullptr;
  std::memcpy(block, out.data(), out.size());
  *inoutBytes = static_cast<uint32_t>(out.size());
  return block;
}

__attribute__((visibility("default"))) int32_t GetOggEncodeVer(char* text, int32_t) {
  if (!text) return 0;
  return std::snprintf(text, 256, "OGG encoder 1.00 (%s)", vorbis_version_string());
}

}  // extern "C"
