/*
 * Encodes PCM held in memory into a complete Ogg Vorbis byte stream with libvorbisenc. Encode runs
 * the library's fixed order: VBR setup, then header packets flushed onto their own pages, then
 * sample chunks fed through analysis, block output and bitrate management into Ogg pages, and last
 * a zero-frame write that marks the end of the stream. The two public functions differ only in the
 * accessor they give Encode, which turns each interleaved source sample into a float in -1..1.
 */
#include "common/vorbis_writer.h"

#include <vorbis/vorbisenc.h>

namespace {

// Frames handed to the analysis at a time.
constexpr size_t kChunkFrames = 4096;

void Append(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// sample(frame, channel) gives a value in -1..1.
template <class Sample>
std::vector<uint8_t> Encode(size_t frames, const VorbisSettings& s, Sample sample) {
  std::vector<uint8_t> out;
  // The encoder's refusal gives an empty vector; vi is released, as nothing else is set up yet.
  if (s.channels < 1 || s.rate < 1) return out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, s.channels, s.rate, s.quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, s.serial);

  // The three header packets fill the first pages on their own.
  ogg_packet header, comment, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) Append(out, page);

  size_t done = 0;
  bool ended = false;
  while (!ended) {
    // The last chunk takes what remains: 10000 frames give 4096, 4096, 1808, then n = 0.
    const size_t n = frames - done < kChunkFrames ? frames - done : kChunkFrames;
    if (n == 0) {
      // Zero frames tell the encoder the input is over, so it emits its last blocks and the final
      // page carries end of stream.
      vorbis_analysis_wrote(&vd, 0);  // the end of the stream
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < s.channels; ++c) buffer[c][i] = sample(done + i, c);
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    // Each full block is analysed and passed through bitrate management before its packets become
    // pages.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          Append(out, page);
          if (ogg_page_eos(&page) != 0) ended = true;
        }
      }
    }
    // After the end write the loop stops even without an end-of-stream page; the flush below
    // collects any rest.
    if (n == 0) ended = true;
  }
  while (ogg_stream_flush(&os, &page) != 0) Append(out, page);

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace

std::vector<uint8_t> EncodeVorbis(const int16_t* samples, size_t frames,
                                  const VorbisSettings& settings) {
  const size_t channels = settings.channels > 0 ? static_cast<size_t>(settings.channels) : 0;
  return Encode(frames, settings, [&](size_t frame, int c) {
    // Dividing by 32768 maps -32768..32767 to -1 up to just under 1.
    return samples[frame * channels + static_cast<size_t>(c)] / 32768.0f;
  });
}

std::vector<uint8_t> EncodeVorbisPcm(const uint8_t* pcm, size_t bytes, int bitsPerSample,
                                     const VorbisSettings& settings) {
  if ((bitsPerSample != 8 && bitsPerSample != 16) || settings.channels < 1) return {};
  const size_t width = static_cast<size_t>(bitsPerSample) / 8;
  const size_t channels = static_cast<size_t>(settings.channels);
  // Frames are bytes over bytes per frame, so a trailing partial frame is dropped: 10 bytes of
  // 16-bit stereo give 2 frames.
  return Encode(bytes / (width * channels), settings, [&](size_t frame, int c) {
    const uint8_t* p = pcm + (frame * channels + static_cast<size_t>(c)) * width;
    // 8-bit samples are unsigned around 128; 16-bit ones are built little-endian whatever the host
    // order.
    return width == 1 ? (p[0] - 128) / 128.0f : static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
  });
}
