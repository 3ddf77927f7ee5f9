// The sound manager over a hand-played device: opening with its fallback, the
// mix against a reference built from the readers, volumes, fades, positions,
// file location and the engine-level requests.
#include "player/audio/sound_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>

#include "common/pack_reader.h"
#include "common/pack_writer.h"
#include "manual_device.h"
#include "player/audio/format_conversion.h"
#include "player/audio/mp3_stream.h"
#include "player/audio/ogg_stream.h"
#include "player/audio/sound_requests.h"
#include "player/platform/headless/headless_platform.h"
#include "test_sounds.h"
#include "test_plugins.h"

namespace {

// bgm/001.mp3 (mono 22050), bgm/002.ogg only, bgm/003 as both (the MP3 mono
// 22050, the OGG stereo 44100), se/004.mp3 short, se/009.mp3 garbage, and
// voice.mlz with "VOICE\ABC\0001.mp3" and "VOICE\ABC\0002.ogg".
struct Data {
  std::string folder;
  std::vector<uint8_t> mp3Loud, oggLoud, shortMp3;
};

// Built once on first use and kept for the whole run, so every test shares the same folder and
// bytes.
const Data& TestData() {
  static Data* data = [] {
    auto* d = new Data;
    d->folder = MakeTempFolder("manager");
    std::filesystem::create_directories(d->folder + "bgm");
    std::filesystem::create_directories(d->folder + "se");
    d->mp3Loud = MakeMp3({22050, 1, 2000, 440, 30000});
    d->oggLoud = MakeOgg({44100, 2, 2000, 300, 30000});
    d->shortMp3 = MakeMp3({22050, 1, 150, 440});
    WriteBytes(d->folder + "bgm/001.mp3", d->mp3Loud);
    WriteBytes(d->folder + "bgm/002.ogg", d->oggLoud);
    WriteBytes(d->folder + "bgm/003.mp3", d->mp3Loud);
    WriteBytes(d->folder + "bgm/003.ogg", d->oggLoud);
    WriteBytes(d->folder + "se/004.mp3", d->shortMp3);
    // 3000 copies of one byte value, which is not a decodable MP3.
    WriteBytes(d->folder + "se/009.mp3", std::vector<uint8_t>(3000, 0x5A));
    auto pack = PackBegin(d->folder + "voice.mlz", 2);
    PackAdd(*pack, "VOICE\\ABC\\0001.mp3", d->mp3Loud.data(), d->mp3Loud.size(), false);
    PackAdd(*pack, "VOICE\\ABC\\0002.ogg", d->oggLoud.data(), d->oggLoud.size(), true);
    PackFinish(*pack);
    return d;
  }();
  return *data;
}

class SoundManagerTest : public ::testing::Test {
 protected:
  // A failed ASSERT here ends the test before sound_ is built.
  void SetUp() override {
    ASSERT_TRUE(Plugins().mp3().loaded());
    ASSERT_TRUE(Plugins().ogg().loaded());
    // The clock lambda reads now_ atomically, so tests move time just by changing now_.
    sound_ = std::make_unique<SoundManager>(Plugins(), &device_, [this] { return now_.load(); });
  }
  // Destroys the manager while device_ still exists, because the manager holds a pointer to it.
  void TearDown() override { sound_.reset(); }

  // Always plays from bgm/ with no pack reader.
  int Play(int slot, const char* name, int volume = 100, bool loop = false, int fadeIn = 0) {
    return sound_->PlaySound(slot, name, TestData().folder + "bgm/", nullptr, volume, fadeIn, loop,
                             true, true);
  }

  ManualDevice device_;
  std::atomic<uint32_t> now_{5000};
  std::unique_ptr<SoundManager> sound_;
};

// 44100 gives 20480-byte buffers and every other request 10240. A rate the device refuses falls
// back to 22050. If 22050 is also refused, OpenOutput still returns 22050 but outputOpen() is
// false and nothing is queued.
TEST_F(SoundManagerTest, OpenFallsBackTo22050AndQueuesThreeSilentBuffers) {
  struct Case {
    int requested;
    std::set<int> refused;
    int rate;
    bool open;
    size_t bufferBytes;
  };
  const Case cases[] = {
      {44100, {}, 44100, true, 20480},
      {22050, {}, 22050, true, 10240},
      {44100, {44100}, 22050, true, 10240},
      {44100, {44100, 22050}, 22050, false, 10240},  // not reported
      {11025, {}, 22050, true, 10240},
  };
  for (const Case& c : cases) {
    device_.refusedRates = c.refused;
    EXPECT_EQ(sound_->OpenOutput(c.requested), c.rate) << c.requested;
    EXPECT_EQ(sound_->outputRate(), c.rate);
    EXPECT_EQ(sound_->outputOpen(), c.open);
    EXPECT_EQ(sound_->bufferBytes(), c.bufferBytes);
    EXPECT_EQ(device_.queued(), c.open ? 3u : 0u);
    if (c.open) {
      // PlayOne returns the buffer the manager requeued after the callback. No channel plays yet,
      // so that buffer must be full-sized silence.
      const std::vector<int16_t> first = device_.PlayOne();
      EXPECT_EQ(first.size() * 2, c.bufferBytes);
      EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](int16_t s) { return s == 0; }));
    }
  }
}

// What the mixer should produce: each reader's next device buffer, converted,
// scaled by its gain and summed with saturation.
class Reference {
 public:
  // Decodes the same bytes in a stream of its own, so it stays in step with the channel the
  // manager reads.
  Reference(const std::vector<uint8_t>& bytes, bool ogg, int gain) : gain_(gain) {
    if (ogg) {
      auto s = std::make_unique<OggStream>(Plugins().ogg());
      s->OpenMemory(bytes.data(), bytes.size());
      stream_ = std::move(s);
    } else {
      auto s = std::make_unique<Mp3Stream>(Plugins().mp3());
      s->OpenMemory(bytes.data(), bytes.size());
      stream_ = std::move(s);
    }
  }
  // Reads the stream bytes one device buffer needs, converts them to the device format and adds
  // them scaled by integer pcm * gain / 100. With gain 37, 1000 becomes 370 and -101 becomes -37
  // (truncated toward zero); a gain of 100 or more passes samples unchanged.
  void AddInto(std::vector<int32_t>& sum, int rate, size_t bufferBytes) {
    std::vector<uint8_t> decoded(kSharedDecodeBytes);
    std::vector<int16_t> pcm(bufferBytes / 2, 0);
    const size_t want = StreamBytesPerDeviceBuffer(bufferBytes, rate, stream_->Format());
    const size_t got = stream_->Read(decoded.data(), want, false);
    ConvertToDeviceFormat(reinterpret_cast<const int16_t*>(decoded.data()), got, stream_->Format(),
                          rate, pcm.data(), bufferBytes);
    for (size_t i = 0; i < pcm.size(); ++i) sum[i] += gain_ < 100 ? pcm[i] * gain_ / 100 : pcm[i];
  }

 private:
  std::unique_ptr<AudioStream> stream_;
  int gain_;
};

TEST_F(SoundManagerTest, MixMatchesTheReferenceForEveryVolume) {
  struct Case {
    int rate;
    int volumeA, volumeB;  // PlaySound volumes; outside 0..100 is silent
    int gainA, gainB;
  };
  const Case cases[] = {
      {44100, 100, 100, 100, 100},  // two loud tones: the sum saturates
      {44100, 50, 100, 50, 100},   {22050, 37, 80, 37, 80}, {22050, 101, 100, 0, 100},
      {44100, -1, 30, 0, 30},      {22050, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.volumeA << " " << c.volumeB);
    sound_->OpenOutput(c.rate);
    ASSERT_EQ(Play(3, "001.mp3", c.volumeA), 1);
    // Only 002.ogg exists, so this request falls back to the OGG file, which the reference b
    // decodes.
    ASSERT_EQ(Play(40, "002.mp3", c.volumeB), 1);
    Reference a(TestData().mp3Loud, false, c.gainA);
    Reference b(TestData().oggLoud, true, c.gainB);
    bool clamped = false;
    // Four cycles, each mixed buffer checked sample by sample against the reference sum clamped to
    // the int16 range.
    for (int cycle = 0; cycle < 4; ++cycle) {
      const std::vector<int16_t> mix = device_.PlayOne();
      std::vector<int32_t> sum(mix.size(), 0);
      a.AddInto(sum, c.rate, sound_->bufferBytes());
      b.AddInto(sum, c.rate, sound_->bufferBytes());
      for (size_t i = 0; i < mix.size(); ++i) {
        // Records whether any sum left the int16 range, so the loud case proves that saturation
        // was actually exercised.
        clamped |= sum[i] > 32767 || sum[i] < -32768;
        ASSERT_EQ(mix[i], std::clamp(sum[i], -32768, 32767))
            << "cycle " << cycle << " sample " << i;
      }
    }
    if (c.gainA == 100 && c.gainB == 100) {
      EXPECT_TRUE(clamped);
    }
    // Empties every slot so the next case starts clean; OpenOutput is called again at its start.
    sound_->StopAllChannels();
  }
}

TEST_F(SoundManagerTest, PreferOggFallsBackToTheOtherExtensionInEveryLocation) {
  const std::string& folder = TestData().folder;
  PackReader pack;
  struct Case {
    const char* what;
    int preferOgg;  // values other than 1 mean MP3 first
    const char* name;
    std::string location;
    bool usePack;
    int result;
    StreamKind kind;
  };
  const Case cases[] = {
      {"mp3 first, both", 0, "003.mp3", folder + "bgm/", false, 1, StreamKind::kMp3},
      {"ogg first, both", 1, "003.mp3", folder + "bgm/", false, 1, StreamKind::kOgg},
      {"ogg first, only mp3", 1, "001.mp3", folder + "bgm/", false, 1, StreamKind::kMp3},
      {"mp3 first, only ogg", 0, "002", folder + "bgm/", false, 1, StreamKind::kOgg},
      {"bad flag is mp3 first", 7, "003.wav", folder + "bgm/", false, 1, StreamKind::kMp3},
      {"folder ending in backslash", 1, "001.mp3", folder + "bgm\\", false, 1, StreamKind::kMp3},
      {"no location: the name is the path", 0, "", "", false, 1, StreamKind::kMp3},
      {"missing file", 0, "077.mp3", folder + "bgm/", false, 0, StreamKind::kMp3},
      {"pack member", 1, "VOICE\\ABC\\0001.wav", folder + "voice.mlz", true, 1, StreamKind::kMp3},
      {"pack member, ogg", 0, "voice\\abc\\0002.mp3", folder + "voice.mlz", true, 1,
       StreamKind::kOgg},
      {"pack member missing", 0, "VOICE\\ABC\\0003.mp3", folder + "voice.mlz", true, 0,
       StreamKind::kMp3},
      {"pack location without a reader", 0, "VOICE\\ABC\\0001.mp3", folder + "voice.mlz", false, 0,
       StreamKind::kMp3},
  };
  sound_->OpenOutput(22050);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sound_->SetPreferOgg(c.preferOgg);
    // The previous channel on the slot is released whatever the outcome.
    ASSERT_EQ(Play(20, "004.mp3"), 0) << "effects are not in bgm";
    ASSERT_EQ(sound_->PlaySound(20, "001.mp3", folder + "bgm/", nullptr, 100, 0, false, true, true),
              1);
    std::string name = c.name;
    // With an empty location, the name alone must locate the file.
    if (name.empty()) {  // an absolute data path: '\' separators
      name = folder + "bgm/001.mp3";
      std::replace(name.begin(), name.end(), '/', '\\');
    }
    const int r = sound_->PlaySound(20, name.c_str(), c.location, c.usePack ? &pack : nullptr, 100,
                                    0, false, true, false);
    EXPECT_EQ(r, c.result);
    // A failed play leaves the slot empty, which shows that the channel it replaced was released.
    EXPECT_EQ(sound_->HasChannel(20), c.result == 1);
    StreamKind kind;
    if (c.result == 1) {
      ASSERT_TRUE(sound_->ChannelKind(20, &kind));
      EXPECT_EQ(kind, c.kind);
      EXPECT_FALSE(device_.PlayOne().empty());
    }
  }
  const std::string longName(64, 'a');
  // A 64-character name is refused.
  EXPECT_EQ(sound_->PlaySound(1, longName.c_str(), folder + "bgm/", nullptr, 100, 0, 0, 1, 1), 0);
}

TEST_F(SoundManagerTest, FadeOutReleasesTheChannelInTheCycleItsTimeHasPassed) {
  struct Case {
    int duration;
    int base;
  };
  // A duration of 0 releases the channel on the first cycle, since any t satisfies t >= 0.
  for (const Case& c : {Case{1500, 100}, Case{1500, 80}, Case{116, 100}, Case{0, 60}}) {
    SCOPED_TRACE(c.duration);
    sound_->OpenOutput(22050);
    ASSERT_EQ(Play(kVoiceSlot, "001.mp3", c.base, true), 1);
    // One cycle plays before the fade starts.
    device_.PlayOne();
    const uint32_t start = now_;
    sound_->FadeOutChannel(kVoiceSlot, c.duration);
    bool released = false;
    for (int cycle = 0; cycle < 40 && !released; ++cycle) {
      now_ += 50 + cycle % 3 * 33;  // cycles at uneven times
      device_.PlayOne();
      const uint32_t t = now_ - start;
      released = !sound_->HasChannel(kVoiceSlot);
      ASSERT_EQ(released, t >= static_cast<uint32_t>(c.duration)) << "t=" << t;
      if (!released) {
        // Integer steps: duration 1500, base 80, t = 50 gives 50 * 100 / 1500 = 3, then 80 * 97 /
        // 100 = 77.
        EXPECT_EQ(sound_->ChannelVolume(kVoiceSlot),
                  c.base * static_cast<int>(100 - t * 100 / c.duration) / 100);
      }
    }
    EXPECT_TRUE(released);
  }
}

TEST_F(SoundManagerTest, FadeInRisesToTheBaseVolume) {
  sound_->OpenOutput(44100);
  const uint32_t start = now_;
  ASSERT_EQ(Play(0, "001.mp3", 90, true, 1000), 1);
  // A fade-in starts at volume 0.
  EXPECT_EQ(sound_->ChannelVolume(0), 0);
  for (uint32_t t : {100u, 450u, 999u, 1000u, 1600u}) {
    now_ = start + t;
    device_.PlayOne();
    // At t = 450 this is 90 * 45 / 100 = 40; at 999 it is 89; from 1000 on, the full 90.
    EXPECT_EQ(sound_->ChannelVolume(0), t < 1000 ? 90 * static_cast<int>(t * 100 / 1000) / 100 : 90)
        << t;
  }
  // Sets the channel volume directly, replacing the faded value.
  sound_->SetChannelVolume(0, 40);
  EXPECT_EQ(sound_->ChannelVolume(0), 40);
  sound_->SetChannelVolume(0, 140);  // out of range: ignored
  EXPECT_EQ(sound_->ChannelVolume(0), 40);
}

TEST_F(SoundManagerTest, PositionCountsFromTheThirdBufferAndSurvivesAReopenedDevice) {
  sound_->OpenOutput(22050);
  EXPECT_EQ(sound_->GetPlayingPosition(5), -1);
  ASSERT_EQ(Play(5, "001.mp3", 100, true), 1);
  // The position is 0 before anything plays, and -1 for an empty slot.
  EXPECT_EQ(sound_->GetPlayingPosition(5), 0);
  device_.PlayOne();
  device_.PlayOne();
  EXPECT_EQ(sound_->GetPlayingPosition(5), 0);
  device_.PlayOne();  // the third mix takes the device position
  EXPECT_EQ(sound_->GetPlayingPosition(5), 0);
  device_.PlayOne();
  // 22050 Hz stereo 16-bit is 88200 bytes per second, so one 10240-byte buffer is 116 ms.
  EXPECT_EQ(sound_->GetPlayingPosition(5), 10240 * 1000 / 88200);
  device_.PlayOne();
  device_.PlayOne();
  const int before = sound_->GetPlayingPosition(5);
  EXPECT_EQ(before, 3 * 10240 * 1000 / 88200);

  // Suspending output leaves the channel's state at playing.
  sound_->SuspendOutput();
  EXPECT_EQ(sound_->ChannelState(5), kChannelPlaying);
  sound_->ResumeOutput();
  // Resume opens the device a second time, and ManualDevice resets its position to 0 on Open.
  EXPECT_EQ(device_.openCount, 2);
  // The device counts from 0 again: the position neither jumps nor goes back.
  EXPECT_EQ(sound_->GetPlayingPosition(5), before);
  device_.PlayOne();
  EXPECT_EQ(sound_->GetPlayingPosition(5), 4 * 10240 * 1000 / 88200);
}

TEST_F(SoundManagerTest, AnEndedOneShotKeepsItsSlotWithPositionMinusOne) {
  sound_->OpenOutput(22050);
  ASSERT_EQ(sound_->PlaySound(kEffectSlot, "004.mp3", TestData().folder + "se/", nullptr, 100, 0,
                              false, true, true),
            1);
  // The short effect has ended within six cycles.
  for (int i = 0; i < 6; ++i) device_.PlayOne();
  EXPECT_TRUE(sound_->HasChannel(kEffectSlot));
  EXPECT_EQ(sound_->ChannelState(kEffectSlot), kChannelIdle);
  EXPECT_EQ(sound_->GetPlayingPosition(kEffectSlot), -1);
  // Only an explicit stop frees an ended slot.
  sound_->StopChannel(kEffectSlot);
  EXPECT_FALSE(sound_->HasChannel(kEffectSlot));
}

TEST_F(SoundManagerTest, AFileThatCannotBeDecodedPlaysAsAnEndedSilentChannel) {
  sound_->OpenOutput(22050);
  // An undecodable file still counts as played (returns 1), but the channel mixes nothing and goes
  // straight to idle.
  ASSERT_EQ(sound_->PlaySound(kEffectSlot, "009.mp3", TestData().folder + "se/", nullptr, 100, 0,
                              true, true, true),
            1);
  const std::vector<int16_t> mix = device_.PlayOne();
  EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](int16_t s) { return s == 0; }));
  EXPECT_EQ(sound_->ChannelState(kEffectSlot), kChannelIdle);
}

TEST_F(SoundManagerTest, StopAndReplaceNeverWaitForADeviceThatDoesNotPlay) {
  // Never opened: the channel is released at once.
  ASSERT_EQ(Play(7, "001.mp3"), 1);
  sound_->StopChannel(7);
  EXPECT_FALSE(sound_->HasChannel(7));
  // Open and claiming to play on its own, but never calling back: the wait
  // gives up and releases the channel itself.
  device_.playsOnItsOwn = true;
  sound_->OpenOutput(22050);
  ASSERT_EQ(Play(7, "001.mp3"), 1);
  ASSERT_EQ(Play(7, "003.mp3"), 1);
  sound_->StopChannel(7);
  EXPECT_FALSE(sound_->HasChannel(7));
  // Closed for good: nothing plays any more.
  sound_->CloseOutput();
  // After CloseOutput, PlaySound refuses with 0.
  EXPECT_EQ(Play(7, "001.mp3"), 0);
}

TEST_F(SoundManagerTest, DeviceVolumeIsCappedAt0xFFFF) {
  for (const auto& [value, expected] :
       {std::pair<uint32_t, uint32_t>{0x1234, 0x1234}, {0xFFFF, 0xFFFF}, {0x12345678, 0xFFFF}}) {
    // Values above 0xFFFF are lowered to 0xFFFF before reaching the device.
    sound_->SetDeviceVolume(value);
    EXPECT_EQ(device_.volume, expected);
  }
}

class SoundRequestsTest : public SoundManagerTest {
 protected:
  void SetUp() override {
    SoundManagerTest::SetUp();
    // Each requests test starts with output open at 22050 and the data folder set.
    sound_->OpenOutput(22050);
    requests_ = std::make_unique<SoundRequests>(*sound_);
    requests_->SetDataFolder(TestData().folder);
  }
  std::unique_ptr<SoundRequests> requests_;
};

TEST_F(SoundRequestsTest, MusicRequestsFollowTheTrackModeAndSettings) {
  struct Step {
    int code;
    int pcm;
    bool playing;  // slot 0 holds a channel afterwards
    int track, loop;
    int volume;  // effective volume of slot 0 when playing
  };
  // The low byte is the track and the high byte the mode; 0x00FF stops. The volume 72 is musicVol
  // 80 * masterVol 90 / 100.
  const Step steps[] = {
      {0x0001, 2, true, 1, 1, 72},     // loops unless mode 2
      {0x0201, 2, true, 1, 1, 72},     // same track, other mode: nothing
      {0x0203, 2, true, 3, 0, 72},     // mode 2 plays once
      {0x00FF, 2, false, -1, 0, 0},    // stop
      {0x0002, 0, false, 2, 1, 0},     // music off: recorded, not played
      {0x0002, 2, false, 2, 1, 0},     // current already: nothing, even now that music is on
      {0x0077, 2, false, 0x77, 1, 0},  // no such file
  };
  SoundSettings s;
  s.musicVol = 80;
  s.masterVol = 90;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.code);
    s.pcm = step.pcm;
    requests_->RequestMusic(step.code, s);
    EXPECT_EQ(sound_->HasChannel(kMusicSlot), step.playing);
    EXPECT_EQ(requests_->musicTrack, step.track);
    EXPECT_EQ(requests_->musicLoop, step.loop);
    if (step.playing) {
      EXPECT_EQ(sound_->ChannelVolume(kMusicSlot), step.volume);
    }
  }
}

TEST_F(SoundRequestsTest, EffectRequestsAndVolumeChanges) {
  SoundSettings s;
  s.seVol = 50;
  s.masterVol = 100;
  // Effect volume is seVol * masterVol / 100 = 50.
  requests_->RequestEffect(4, 1, s);
  EXPECT_TRUE(sound_->HasChannel(kEffectSlot));
  EXPECT_EQ(sound_->ChannelVolume(kEffectSlot), 50);
  requests_->RequestEffect(4, 0, s);  // current: nothing, loop flag kept
  EXPECT_EQ(requests_->effectLoop, 1);
  requests_->RequestEffect(255, 0, s);
  EXPECT_FALSE(sound_->HasChannel(kEffectSlot));
  // Track 255 stops the effect and clears the current effect to -1.
  EXPECT_EQ(requests_->effect, -1);
  s.sePlay = 0;
  // With sePlay 0, the track is recorded but not played.
  requests_->RequestEffect(4, 0, s);
  EXPECT_FALSE(sound_->HasChannel(kEffectSlot));
  EXPECT_EQ(requests_->effect, 4);

  // Volume changes: slot 0 music, slot 10 effect, slot 20 voice.
  s = SoundSettings{};
  s.sePlay = 2;
  requests_->effect = -1;
  requests_->RequestMusic(1, s);
  requests_->RequestEffect(4, 1, s);
  ASSERT_EQ(Play(kVoiceSlot, "001.mp3"), 1);
  struct Change {
    int kind, value;
    bool movie;
    int music, effect, voice;  // expected effective volumes afterwards
  };
  s.musicVol = 80;
  s.seVol = 60;
  s.voiceVol = 40;
  s.movieVol = 20;
  s.masterVol = 50;
  // The changed kind takes the new value and the others keep their s settings, since s itself is
  // not updated. Master 50 gives 80 * 50 / 100 = 40, 60 * 50 / 100 = 30 and 40 * 50 / 100 = 20;
  // music 70 gives 70 * 50 / 100 = 35. During a movie the music slot follows the movie volume
  // instead (100 * 50 / 100 = 50, then 20 at master 100), and music changes leave it alone.
  const Change changes[] = {
      {kVolumeMaster, 50, false, 40, 30, 20}, {kVolumeMusic, 70, false, 35, 30, 20},
      {kVolumeVoice, 90, false, 35, 30, 45},  {kVolumeEffects, 10, false, 35, 5, 45},
      {kVolumeMovie, 100, false, 35, 5, 45},  // no movie: nothing
      {kVolumeMovie, 100, true, 50, 5, 45},   {kVolumeMusic, 10, true, 50, 5, 45},
      {kVolumeMaster, 100, true, 20, 60, 40},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.value << " " << c.movie);
    requests_->moviePlaying = c.movie;
    requests_->ApplyVolumeChange(c.kind, c.value, s);
    EXPECT_EQ(sound_->ChannelVolume(kMusicSlot), c.music);
    EXPECT_EQ(sound_->ChannelVolume(kEffectSlot), c.effect);
    EXPECT_EQ(sound_->ChannelVolume(kVoiceSlot), c.voice);
  }
}

TEST(FormatConversion, TheTableOfDeviceAndStreamFormats) {
  struct Case {
    int deviceRate;
    uint32_t streamRate;
    int channels;
    size_t requestFor10240;    // stream bytes asked for a 10240-byte buffer
    std::vector<int16_t> in;   // stream samples
    std::vector<int16_t> out;  // device samples (stereo)
  };
  const Case cases[] = {
      {22050, 22050, 2, 10240, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {22050, 22050, 1, 5120, {1, 2, 3}, {1, 1, 2, 2, 3, 3}},
      {22050, 11025, 1, 5120, {1, 2}, {1, 1, 2, 2}},
      {22050, 44100, 2, 20480, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 5, 6}},
      {22050, 44100, 1, 10240, {1, 2, 3, 4}, {1, 1, 3, 3}},
      {44100, 44100, 2, 10240, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {44100, 22050, 2, 5120, {1, 2, 3, 4}, {1, 2, 1, 2, 3, 4, 3, 4}},
      {44100, 22050, 1, 2560, {1, 2}, {1, 1, 1, 1, 2, 2, 2, 2}},
      {44100, 44100, 1, 5120, {1, 2}, {1, 1, 2, 2}},
      {44100, 32000, 2, 10240, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {22050, 22050, 2, 10240, {1, 2, 3}, {1, 2}},  // a partial frame is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.deviceRate << " " << c.streamRate << " " << c.channels);
    StreamFormat f;
    f.channels = static_cast<uint16_t>(c.channels);
    f.sampleRate = c.streamRate;
    f.blockAlign = static_cast<uint16_t>(c.channels * 2);
    // Mono needs half the stream bytes (5120) and a 44100 stream played at 22050 needs double
    // (20480). A 32000 stream is requested and copied as if it matched the device rate.
    EXPECT_EQ(StreamBytesPerDeviceBuffer(10240, c.deviceRate, f), c.requestFor10240);
    // Four extra samples set to -1 lie past the room, so any write beyond it shows up.
    std::vector<int16_t> out(c.out.size() + 4, -1);
    const size_t written = ConvertToDeviceFormat(c.in.data(), c.in.size() * 2, f, c.deviceRate,
                                                 out.data(), c.out.size() * 2);
    EXPECT_EQ(written, c.out.size() * 2);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + static_cast<ptrdiff_t>(c.out.size())),
              c.out);
    EXPECT_EQ(out[c.out.size()], -1) << "wrote past the room";
  }
}

}  // namespace
