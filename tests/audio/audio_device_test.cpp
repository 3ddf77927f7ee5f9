// The two device backends: the headless one's rhythm against its clock and its
// WAV recording, and SDL2's through its dummy driver (no sound hardware).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "player/audio/sound_manager.h"
#include "player/platform/headless/headless_audio_device.h"
#include "player/platform/headless/headless_platform.h"
#include "player/platform/sdl/sdl_audio_device.h"
#include "test_sounds.h"

namespace {

// Requeues every finished buffer at once, as the sound manager does.
class Requeuer : public AudioDeviceClient {
 public:
  // Fills three buffers of bytes / 2 samples, each holding one constant value (1000, 2000, 3000),
  // so a recording shows which buffer played; 10240 bytes gives 5120 samples apiece.
  Requeuer(AudioDevice& device, size_t bytes) : device_(device), bytes_(bytes) {
    for (int i = 0; i < 3; ++i) buffers_[i].assign(bytes / 2, static_cast<int16_t>(1000 * (i + 1)));
  }
  void QueueAll() {
    // Queues indices 0, 1, 2 in that order, so with requeueing the finished order repeats 0, 1, 2.
    for (int i = 0; i < 3; ++i) Requeue(i);
  }
  // May run on the device's own thread (the SDL backend), so the index is recorded under the
  // mutex; the requeue happens after the lock is released.
  void OnBufferDone(int index) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      done_.push_back(index);
    }
    if (requeue) Requeue(index);
  }
  // Returns a copy taken under the lock, so the test thread can inspect it while callbacks keep
  // appending.
  std::vector<int> done() {
    std::lock_guard<std::mutex> guard(mutex_);
    return done_;
  }
  // Atomic because the test sets it while a device thread may read it in OnBufferDone.
  std::atomic<bool> requeue{true};

 private:
  void Requeue(int i) {
    device_.Queue(i, reinterpret_cast<const uint8_t*>(buffers_[i].data()), bytes_);
  }
  AudioDevice& device_;
  size_t bytes_;
  std::vector<int16_t> buffers_[3];
  std::mutex mutex_;
  std::vector<int> done_;
};

// The clock starts at 777 rather than 0, so the expected byte positions only hold if the device
// counts from the time of Open. Each buffer lasts 116.1 ms, so 116 ms finishes none, 117 finishes
// one, 232 still one, 234 two, 1234 ten (1234 / 116.1 = 10.6) and 1278 eleven.
TEST(HeadlessAudioDevice, BuffersFinishInStepWithTheClock) {
  struct Step {
    uint32_t advanceMs;
    size_t doneAfter;  // buffers finished so far
  };
  // At 22050 Hz a 10240-byte buffer is 2560 frames: 116.1 ms.
  const Step steps[] = {{0, 0}, {116, 0}, {1, 1}, {115, 1}, {2, 2}, {1000, 10}, {44, 11}};
  std::atomic<uint32_t> now{777};
  HeadlessAudioDevice device([&] { return now.load(); });
  EXPECT_FALSE(device.PlaysOnItsOwn());
  Requeuer client(device, 10240);
  ASSERT_TRUE(device.Open(22050, &client));
  client.QueueAll();
  uint64_t elapsed = 0;
  for (const Step& s : steps) {
    now += s.advanceMs;
    elapsed += s.advanceMs;
    device.Pump();
    EXPECT_EQ(client.done().size(), s.doneAfter) << "after " << elapsed << " ms";
    // Whole frames are truncated before multiplying by 4 bytes per stereo 16-bit frame. At 117 ms
    // this gives 117 * 22050 / 1000 = 2579 frames, which is 10316 bytes.
    EXPECT_EQ(device.BytePosition(), elapsed * 22050 / 1000 * 4);
  }
  const std::vector<int> done = client.done();
  // Every buffer was requeued at once, so the finished order cycles 0, 1, 2.
  for (size_t i = 0; i < done.size(); ++i) EXPECT_EQ(done[i], static_cast<int>(i % 3));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is cast before shifting because a promoted int holding 0x80 or more, shifted left
  // by 24, would overflow.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(HeadlessAudioDevice, RecordsEverythingPlayedToAWavFile) {
  const std::string folder = MakeTempFolder("wav");
  const std::string path = folder + "out.wav";
  std::atomic<uint32_t> now{0};
  auto device = MakeHeadlessAudioDevice([&] { return now.load(); }, path);
  ASSERT_NE(device, nullptr);
  Requeuer client(*device, 20480);
  // With no requeueing, the three buffers play once and the device then has nothing queued.
  client.requeue = false;
  ASSERT_TRUE(device->Open(44100, &client));
  device->SetVolume(0x8000);
  client.QueueAll();
  // Three buffers of 5120 frames, then 100 ms with nothing queued: silence.
  now += 3 * 5120 * 1000 / 44100 + 1;
  // 3 * 5120 * 1000 / 44100 = 348 ms, plus 1, so all three buffers have finished at 349 ms. The
  // further 100 ms plays with nothing queued; 449 ms gives 449 * 44100 / 1000 = 19800 frames.
  device->Pump();
  now += 100;
  device->Pump();
  EXPECT_FALSE(std::filesystem::exists(path)) << "the file appears only when finished";
  ASSERT_TRUE(device->FinishRecording());
  const std::vector<uint8_t> wav = ReadFile(path);
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  // Standard 44-byte WAV header: sample rate at 24, channel count at 22, bits per sample at 34,
  // data size at 40.
  EXPECT_EQ(Le32(wav, 24), 44100u);
  EXPECT_EQ(wav[22], 2);
  EXPECT_EQ(wav[34], 16);
  const uint32_t dataBytes = Le32(wav, 40);
  EXPECT_EQ(dataBytes, wav.size() - 44);
  EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
  const uint64_t frames = static_cast<uint64_t>(now.load()) * 44100 / 1000;
  // The data covers all elapsed time, including the silent stretch, at 4 bytes per frame.
  EXPECT_EQ(dataBytes, frames * 4);
  auto sample = [&](size_t frame) {
    return static_cast<int16_t>(wav[44 + frame * 4] | wav[45 + frame * 4] << 8);
  };
  // Volume 0x8000 scales each sample by 0x8000 / 0xFFFF, so 1000 becomes 500.
  EXPECT_EQ(sample(0), 1000 * 0x8000 / 0xFFFF);
  EXPECT_EQ(sample(5120), 2000 * 0x8000 / 0xFFFF);
  EXPECT_EQ(sample(2 * 5120), 3000 * 0x8000 / 0xFFFF);
  // Frame 15370 falls after the three buffers but before frame 19800, so it lies in the silence.
  EXPECT_EQ(sample(3 * 5120 + 10), 0);
  std::filesystem::remove_all(folder);
}

// What "--headless --audio-out FILE.wav" gives: the sound manager on a headless
// device pumped each 16 ms frame, everything it mixed in the file.
TEST(HeadlessAudioDevice, RecordsTheMixOfAPlayingSoundInStepWithTheFrames) {
  DecoderPlugins plugins;
  HeadlessPlatform platform{PlatformOptions{}};
  plugins.Load(platform, VELVIN_BIN_DIR);
  const std::string folder = MakeTempFolder("wavmix");
  WriteBytes(folder + "001.mp3", MakeMp3({22050, 2, 3000, 440}));
  const std::string path = folder + "out.wav";
  uint32_t now = 100000;
  auto device = MakeHeadlessAudioDevice([&now] { return now; }, path);
  ASSERT_NE(device, nullptr);
  {
    // The manager lives inside this block, so its output is closed and it is destroyed before the
    // recording is finished.
    SoundManager sound(plugins, device.get(), [&now] { return now; });
    ASSERT_EQ(sound.OpenOutput(22050), 22050);
    ASSERT_EQ(sound.PlaySound(0, "001.mp3", folder, nullptr, 100, 0, false, true, true), 1);
    for (int frame = 0; frame < 125; ++frame) {  // two seconds
      now += 16;
      device->Pump();
    }
    EXPECT_GT(sound.GetPlayingPosition(0), 1000);
    sound.CloseOutput();
  }
  ASSERT_TRUE(device->FinishRecording());
  const std::vector<uint8_t> wav = ReadFile(path);
  // 125 frames of 16 ms make 2000 ms, which is 44100 frames and 176400 bytes after the header.
  ASSERT_EQ(wav.size(), 44u + 2000u * 22050 / 1000 * 4);
  auto loud = [&](size_t fromFrame, size_t toFrame) {
    int peak = 0;
    for (size_t f = fromFrame; f < toFrame; ++f) {
      const int16_t s = static_cast<int16_t>(wav[44 + f * 4] | wav[45 + f * 4] << 8);
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
  };
  // Three buffers of silence were queued at the start; the sound follows.
  EXPECT_EQ(loud(0, 3 * 2560), 0);
  // Each buffer is 2560 frames (10240 bytes at 22050). The window skips the first buffer after the
  // silence and checks the six that follow.
  EXPECT_GT(loud(4 * 2560, 10 * 2560), 8000);
  std::filesystem::remove_all(folder);
}

TEST(HeadlessAudioDevice, AnUnwritableRecordingPathIsRefused) {
  EXPECT_EQ(MakeHeadlessAudioDevice([] { return 0u; }, "/nonexistent-folder/x/out.wav"), nullptr);
  // An empty path is accepted and still yields a device.
  EXPECT_NE(MakeHeadlessAudioDevice([] { return 0u; }, ""), nullptr);
}

TEST(SdlAudioDevice, PlaysQueuedBuffersOnItsOwnThreadAndStopsAtClose) {
  // Set before Open so SDL picks the dummy driver, which needs no sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioDevice device;
  EXPECT_TRUE(device.PlaysOnItsOwn());
  Requeuer client(device, 10240);
  if (!device.Open(22050, &client)) GTEST_SKIP() << "no SDL audio driver";
  client.QueueAll();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls for up to ten seconds; four callbacks means at least one requeued buffer has also
  // finished.
  while (client.done().size() < 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(client.done().size(), 4u);
  EXPECT_GE(device.BytePosition(), 4u * 10240);
  device.Close();
  const size_t after = client.done().size();
  // Waits 300 ms so that any callback still in flight after Close would show up in the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(client.done().size(), after) << "no callback after Close";
  EXPECT_FALSE(device.IsOpen());
}

}  // namespace
