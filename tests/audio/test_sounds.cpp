/*
 * Builds the inputs the audio tests decode: a sine tone as interleaved 16-bit PCM, encoded to MP3
 * with LAME or to Vorbis through the project's writer, plus ID3 tag blocks, byte concatenation and
 * per-process scratch folders. Tone feeds both encoders, so an MP3 and an OGG made from the same
 * parameters carry the same signal. MakeMp3 follows LAME's call order: init, set parameters,
 * init_params, encode, flush, optionally fetch the tag frame, then close.
 */
#include "test_sounds.h"

#include <lame/lame.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/vorbis_writer.h"

namespace {

std::vector<int16_t> Tone(const ToneParams& t) {
  // Frames per channel, truncated: 22050 Hz for 700 ms gives 15435.
  const size_t frames = static_cast<size_t>(t.rate) * t.milliseconds / 1000;
  std::vector<int16_t> pcm(frames * t.channels);
  for (size_t i = 0; i < frames; ++i) {
    const double v =
        t.amplitude * std::sin(2 * M_PI * t.frequency * static_cast<double>(i) / t.rate);
    // Every channel gets the same sample, so stereo output is identical left and right.
    for (int c = 0; c < t.channels; ++c) pcm[i * t.channels + c] = static_cast<int16_t>(v);
  }
  return pcm;
}

}  // namespace

std::vector<uint8_t> MakeMp3(const ToneParams& tone, const Mp3Options& options) {
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, tone.rate);
  lame_set_out_samplerate(lame, tone.rate);
  lame_set_num_channels(lame, tone.channels);
  lame_set_mode(lame, tone.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, options.kbps);
  lame_set_quality(lame, 7);
  lame_set_bWriteVbrTag(lame, options.infoFrame ? 1 : 0);
  lame_init_params(lame);
  std::vector<int16_t> pcm = Tone(tone);
  const int frames = static_cast<int>(pcm.size() / tone.channels);
  // Room for 1.25 bytes per frame plus 7200, and 16384 more so the flush also fits.
  std::vector<uint8_t> out(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
  // Mono passes the same buffer as both left and right input.
  int n = tone.channels == 1 ? lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, out.data(),
                                                  static_cast<int>(out.size()))
                             : lame_encode_buffer_interleaved(lame, pcm.data(), frames, out.data(),
                                                              static_cast<int>(out.size()));
  // The flush writes the encoder's remaining frames after the n bytes already produced.
  n += lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
  out.resize(static_cast<size_t>(n));
  if (options.infoFrame) {
    unsigned char tag[4096];
    const size_t tagBytes = lame_get_lametag_frame(lame, tag, sizeof tag);
    // The tag frame overwrites the first frame, which LAME reserved when bWriteVbrTag was set; the
    // copy only happens when the tag fits in the output.
    if (tagBytes > 0 && tagBytes <= out.size()) std::copy(tag, tag + tagBytes, out.begin());
  }
  lame_close(lame);
  return out;
}

std::vector<uint8_t> MakeOgg(const ToneParams& tone) {
  const std::vector<int16_t> pcm = Tone(tone);
  return EncodeVorbis(pcm.data(), pcm.size() / tone.channels,
                      VorbisSettings{tone.channels, tone.rate, 0.1f, 12345});
}

std::vector<uint8_t> Id3v2Tag(size_t bodyBytes) {
  std::vector<uint8_t> tag(10 + bodyBytes, 0);
  tag[0] = 'I';
  tag[1] = 'D';
  tag[2] = '3';
  tag[3] = 3;
  // The body size is stored as four 7-bit groups, high group first, so each size byte keeps its
  // top bit clear: a body of 300 bytes gives 0, 0, 2, 44.
  tag[6] = static_cast<uint8_t>((bodyBytes >> 21) & 0x7F);
  tag[7] = static_cast<uint8_t>((bodyBytes >> 14) & 0x7F);
  tag[8] = static_cast<uint8_t>((bodyBytes >> 7) & 0x7F);
  tag[9] = static_cast<uint8_t>(bodyBytes & 0x7F);
  // A body that looks like frame headers: a reader that does not skip the tag
  // would try to decode it.
  for (size_t i = 10; i + 4 <= tag.size(); i += 4) {
    tag[i] = 0xFF;
    tag[i + 1] = 0xFB;
    tag[i + 2] = 0x90;
    tag[i + 3] = 0x00;
  }
  return tag;
}

std::vector<uint8_t> Id3v1Tag() {
  // 128 bytes of spaces behind the three-letter marker.
  std::vector<uint8_t> tag(128, ' ');
  tag[0] = 'T';
  tag[1] = 'A';
  tag[2] = 'G';
  return tag;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::string MakeTempFolder(const char* tag) {
  const char* base = std::getenv("TMPDIR");
  // The process id keeps concurrently running test programs apart, and the trailing '/' lets
  // callers append file names directly.
  std::string folder = std::string(base != nullptr ? base : "/tmp") + "/velvin_audio_" + tag + "_" +
                       std::to_string(::getpid()) + "/";
  // Any folder left from an earlier run is removed so each caller starts empty.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // trunc replaces an existing file's contents, which the suspend test relies on to shorten a file
  // in place.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
