// Audio costs, each as a ratio against a reference measured in the same run:
//  - one MixCycle with music (MP3 44.1 kHz stereo), an effect (OGG 22.05 kHz
//    mono) and a voice (MP3 22.05 kHz mono) against the 116 ms of real time
//    that one device buffer lasts;
//  - each plug-in's full decode of a file through its reader against calling
//    libmpg123 or libvorbisfile directly on the same bytes.
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "player/audio/mp3_stream.h"
#include "player/audio/ogg_stream.h"
#include "player/audio/sound_manager.h"
#include "player/platform/headless/headless_platform.h"
#include "tests/audio/test_sounds.h"

namespace {

// Loads the decoder plug-ins on first call only; the headless platform lives just for the Load
// call, and the heap object is never deleted, so the returned reference stays valid until exit.
const DecoderPlugins& Plugins() {
  static DecoderPlugins* plugins = [] {
    auto* p = new DecoderPlugins;
    HeadlessPlatform platform{PlatformOptions{}};
    p->Load(platform);
    return p;
  }();
  return *plugins;
}

// Each sound is kept as bytes for the stream and direct-library benchmarks, and is also written
// into folder because SoundManager opens files by name.
struct Files {
  std::string folder;
  std::vector<uint8_t> music, effect, voice;
};

const Files& TestFiles() {
  static Files* f = [] {
    auto* files = new Files;
    files->folder = MakeTempFolder("bench");
    files->music = MakeMp3({44100, 2, 10000, 440}, {128, false});
    files->effect = MakeOgg({22050, 1, 10000, 660});
    files->voice = MakeMp3({22050, 1, 10000, 550}, {64, false});
    WriteBytes(files->folder + "music.mp3", files->music);
    WriteBytes(files->folder + "effect.ogg", files->effect);
    WriteBytes(files->folder + "voice.mp3", files->voice);
    return files;
  }();
  return *f;
}

// Takes the queued buffers and hands them straight back to the mixer.
class LoopbackDevice : public AudioDevice {
 public:
  bool Open(int, AudioDeviceClient* client) override {
    client_ = client;
    return true;
  }
  // Only the buffer index is kept and the samples are dropped, so no copying or playback is
  // counted in the mix timing.
  void Queue(int index, const uint8_t*, size_t) override { queue_.push_back(index); }
  void Reset() override { queue_.clear(); }
  void Close() override { queue_.clear(); }
  bool IsOpen() const override { return true; }
  uint64_t BytePosition() const override { return 0; }
  void SetVolume(uint32_t) override {}
  bool PlaysOnItsOwn() const override { return false; }
  // Finishes the oldest queued buffer and reports its index to the client; a buffer must be queued
  // first, since front() on an empty deque is undefined.
  void FinishOne() {
    const int index = queue_.front();
    queue_.pop_front();
    client_->OnBufferDone(index);
  }

 private:
  AudioDeviceClient* client_ = nullptr;
  std::deque<int> queue_;
};

void BM_MixCycleThreeChannels(benchmark::State& state) {
  const Files& files = TestFiles();
  LoopbackDevice device;
  // The fake clock the mixer reads; it is declared before sound, so the captured reference
  // outlives it.
  uint32_t now = 0;
  SoundManager sound(Plugins(), &device, [&now] { return now; });
  sound.OpenOutput(44100);
  // Starts the three channels of the mix named at the top of the file, opened by name from the
  // folder TestFiles wrote.
  sound.PlaySound(kMusicSlot, "music.mp3", files.folder, nullptr, 80, 0, true, true, true);
  sound.PlaySound(kEffectSlot, "effect.ogg", files.folder, nullptr, 70, 0, true, true, true);
  sound.PlaySound(kVoiceSlot, "voice.mp3", files.folder, nullptr, 100, 0, true, true, true);
  for (auto _ : state) {
    // Time moves by one buffer's length per cycle, matching the reference: 5120 frames at 44100 Hz
    // last about 116 ms.
    now += 116;
    device.FinishOne();
  }
}
BENCHMARK(BM_MixCycleThreeChannels)->Unit(benchmark::kMicrosecond);

// The 116 ms a 44.1 kHz device buffer lasts, as the reference.
void BM_RealTimeOfOneBuffer(benchmark::State& state) {
  // Manual time reports exactly 5120 / 44100 = 0.1161 s per iteration, so one iteration is enough,
  // and the mix cycle divided by it is its share of real time.
  for (auto _ : state) state.SetIterationTime(5120.0 / 44100.0);
}
BENCHMARK(BM_RealTimeOfOneBuffer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// Drains a stream in requests of 20480 bytes into a buffer kStreamReadSlack bytes longer; each
// total is added to the bytes already reported, so throughput covers every iteration.
void ReadWhole(AudioStream& s, benchmark::State& state) {
  std::vector<uint8_t> buffer(20480 + kStreamReadSlack);
  size_t total = 0;
  while (!s.AtEnd()) total += s.Read(buffer.data(), 20480, false);
  benchmark::DoNotOptimize(total);
  state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(total));
}

void BM_Mp3ThroughPlugin(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = TestFiles().music;
  for (auto _ : state) {
    // A new stream per iteration, so opening and header parsing are timed, just as the direct
    // benchmarks time creating their handles.
    Mp3Stream s(Plugins().mp3());
    s.OpenMemory(bytes.data(), bytes.size());
    ReadWhole(s, state);
  }
}
BENCHMARK(BM_Mp3ThroughPlugin)->Unit(benchmark::kMillisecond);

void BM_Mp3Direct(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = TestFiles().music;
  mpg123_init();
  for (auto _ : state) {
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_FLAGS, MPG123_QUIET, 0);
    // Clears every allowed output format, then allows only 44.1 kHz stereo signed 16-bit, the
    // music file's own format.
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    mpg123_open_feed(h);
    // Feed mode, with the whole file given at once before decoding starts.
    mpg123_feed(h, bytes.data(), bytes.size());
    size_t total = 0;
    for (;;) {
      off_t num;
      unsigned char* audio;
      size_t n;
      const int r = mpg123_decode_frame(h, &num, &audio, &n);
      // MPG123_NEW_FORMAT arrives with the first frame and is not an end; any other code ends the
      // loop, such as the need for more input once the fed bytes are spent.
      if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
      total += n;
    }
    mpg123_delete(h);
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(total));
  }
}
BENCHMARK(BM_Mp3Direct)->Unit(benchmark::kMillisecond);

void BM_OggThroughPlugin(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = TestFiles().effect;
  for (auto _ : state) {
    OggStream s(Plugins().ogg());
    s.OpenMemory(bytes.data(), bytes.size());
    ReadWhole(s, state);
  }
}
BENCHMARK(BM_OggThroughPlugin)->Unit(benchmark::kMillisecond);

struct Memory {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

void BM_OggDirect(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = TestFiles().effect;
  const ov_callbacks callbacks = {
      [](void* dst, size_t size, size_t count, void* src) -> size_t {
        auto* m = static_cast<Memory*>(src);
        // Counts whole items only: with size 1, count 4096 and 100 bytes left, 100 items are
        // copied, and returning 0 marks the end.
        const size_t n = std::min(count, (m->bytes->size() - m->pos) / size);
        std::memcpy(dst, m->bytes->data() + m->pos, n * size);
        m->pos += n * size;
        return n;
      },
      [](void* src, ogg_int64_t offset, int whence) -> int {
        auto* m = static_cast<Memory*>(src);
        // Picks the seek base by whence; for example, SEEK_END with offset -10 on 5000 bytes puts
        // pos at 4990.
        const ogg_int64_t base = whence == SEEK_SET   ? 0
                                 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->pos)
                                                      : static_cast<ogg_int64_t>(m->bytes->size());
        m->pos = static_cast<size_t>(base + offset);
        return 0;
      },
      nullptr, [](void* src) -> long { return static_cast<long>(static_cast<Memory*>(src)->pos); }};
  std::vector<char> buffer(4096);
  for (auto _ : state) {
    Memory m{&bytes, 0};
    OggVorbis_File vf;
    ov_open_callbacks(&m, &vf, nullptr, 0, callbacks);
    size_t total = 0;
    int section;
    long n;
    while ((n = ov_read(&vf, buffer.data(), 4096, 0, 2, 1, &section)) > 0) total += n;
    ov_clear(&vf);
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(total));
  }
}
BENCHMARK(BM_OggDirect)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Each row gives a label, the measured benchmark and its reference by registered name, so
  // renaming a BM_ function means changing it here too.
  return RunBenchmarksWithRatios(
      argc, argv, RatioReporter::kTime,
      {
          {"MixCycle CPU / 116 ms of real time (share):", "BM_MixCycleThreeChannels",
           "BM_RealTimeOfOneBuffer"},
          {"MP3 through Corvine / libmpg123 direct:", "BM_Mp3ThroughPlugin", "BM_Mp3Direct"},
          {"OGG through Sablefin / libvorbisfile direct:", "BM_OggThroughPlugin", "BM_OggDirect"},
      });
}
