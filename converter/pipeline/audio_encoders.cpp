/*
 * Wraps two audio encoders behind plain functions: an MP3 library opened at run time through
 * dlopen, and a linked OGG encoder called in one step. Mp3Library::Load tries each path from
 * Mp3LibraryCandidates, and the loaded library is shared by every EncodeMp3 call of a job. The MP3
 * library pulls PCM and pushes coded bytes through callbacks that take no context, so EncodeMp3
 * sets per-thread read and write state before starting the coder and clears it afterwards. Index
 * helpers turn setting indices into bit rates, Vorbis qualities and sample rates.
 */
#include "converter/pipeline/audio_encoders.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "common/file_io.h"
#include "common/install_layout.h"
#include "converter/pipeline/wine_registry.h"
#include "plugins/mp3enc/mpge_api.h"
#include "plugins/oggenc/oggenc.h"

namespace ferrule {

namespace {

constexpr uint32_t kMp3Rates[13] = {16, 32, 48, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr float kOggQualities[12] = {-0.1f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f,
                                     0.5f,  0.6f, 0.7f, 0.8f, 0.9f, 1.0f};

// Guards the override list; g_candidatesSet tells an empty override apart from none.
std::mutex g_candidatesLock;
std::vector<std::string> g_candidates;
bool g_candidatesSet = false;

}  // namespace

class Mp3Library {
 public:
  ~Mp3Library() {
    if (handle_) dlclose(handle_);
  }
  // Keeps the first candidate that opens and exports every needed symbol. A library missing any
  // export is closed before the next path is tried, so at most one handle stays open.
  static std::unique_ptr<Mp3Library> Load(const std::vector<std::string>& candidates) {
    auto lib = std::unique_ptr<Mp3Library>(new Mp3Library);
    for (const std::string& path : candidates) {
      // RTLD_NOW makes every symbol resolve at open, so a broken library fails here rather than in
      // mid-encode.
      lib->handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (lib->handle_ && lib->Resolve()) return lib;
      if (lib->handle_) dlclose(lib->handle_);
      lib->handle_ = nullptr;
    }
    return nullptr;
  }

  MpgeInitializeWorkFn initializeWork = nullptr;
  MpgeSetConfigureFn setConfigure = nullptr;
  MpgeGetConfigureFn getConfigure = nullptr;
  MpgeVoidFn detectConfigure = nullptr;
  MpgeVoidFn processFrame = nullptr;
  MpgeVoidFn closeCoder = nullptr;
  MpgeVoidFn endCoder = nullptr;
  MpgeGetVersionFn getVersion = nullptr;
  MpgeGetUnitStatesFn getUnitStates = nullptr;

 private:
  Mp3Library() = default;
  // Looks up one export by name and stores it in the member pointer; false when the symbol is
  // absent.
  template <class F>
  bool Find(F* fn, const char* name) {
    *fn = reinterpret_cast<F>(dlsym(handle_, name));
    return *fn != nullptr;
  }
  bool Resolve() {
    return Find(&initializeWork, "MPGE_initializeWork") &&
           Find(&setConfigure, "MPGE_setConfigure") && Find(&getConfigure, "MPGE_getConfigure") &&
           Find(&detectConfigure, "MPGE_detectConfigure") &&
           Find(&processFrame, "MPGE_processFrame") && Find(&closeCoder, "MPGE_closeCoder") &&
           Find(&endCoder, "MPGE_endCoder") && Find(&getVersion, "MPGE_getVersion") &&
           Find(&getUnitStates, "MPGE_getUnitStates");
  }
  // Owned by this object and closed by the destructor.
  void* handle_ = nullptr;
};

namespace {

// The library calls back without a context pointer, on the thread that
// drives it, so the sound being encoded lives in per-thread variables.
thread_local const uint8_t* g_readData = nullptr;
thread_local size_t g_readLeft = 0;
thread_local std::vector<uint8_t>* g_written = nullptr;

// The library's read callback. It returns 1 once the sound is used up, and 0 otherwise. A short
// final read is padded with zeros: 1000 bytes left for a request of 4608 copies 1000, zeroes 3608
// and leaves 0, so the next call returns 1.
int32_t ServePcm(void* buf, uint32_t count) {
  if (g_readLeft == 0) return 1;
  const size_t n = count < g_readLeft ? count : g_readLeft;
  std::memcpy(buf, g_readData, n);
  if (n < count) std::memset(static_cast<uint8_t*>(buf) + n, 0, count - n);
  g_readData += n;
  g_readLeft -= n;
  return 0;
}

// The library's write callback: appends each coded block to the current thread's output vector.
int32_t TakeMp3(const void* buf, uint32_t count) {
  const auto* p = static_cast<const uint8_t*>(buf);
  g_written->insert(g_written->end(), p, p + count);
  return 0;
}

}  // namespace

// Out-of-range indices are clamped to 0 or 12. Index 5 in mono gives 96 / 2 = 48 kbit/s.
uint32_t Mp3BitRate(int index, bool stereo) {
  if (index < 0) index = 0;
  if (index > 12) index = 12;
  return stereo ? kMp3Rates[index] : kMp3Rates[index] / 2;
}

// Index 7 maps to kOggQualities[5], which is 0.4.
float OggQuality(int index) {
  if (index < 2) index = 2;
  if (index > 12) index = 12;
  return kOggQualities[index - 2];
}

uint32_t TargetSampleRate(int index) {
  return index == 1 ? 44100 : 22050;
}

// An override set by SetMp3LibraryCandidates wins. Otherwise the list is built afresh on each
// call, and the registry folder is added only when it is found.
std::vector<std::string> Mp3LibraryCandidates() {
  {
    std::lock_guard<std::mutex> lock(g_candidatesLock);
    if (g_candidatesSet) return g_candidates;
  }
  // Beside the program (a build tree), in an install's plug-in folder, then
  // through the system's search.
  std::vector<std::string> list = {ExecutableFolder() + MPGE_LIBRARY_NAME};
  if (IsInstalledLayout(ExecutableFolder())) {
    list.push_back(InstalledLibraryFolder(ExecutableFolder()) + MPGE_LIBRARY_NAME);
  }
  list.push_back(MPGE_LIBRARY_NAME);
  const std::string folder = ReadWineRegistryPath("Software\\MarineCat\\GOGO_DLL", "INSTPATH");
  if (!folder.empty()) list.push_back(folder + "/" MPGE_LIBRARY_NAME);
  return list;
}

void SetMp3LibraryCandidates(std::vector<std::string> candidates) {
  std::lock_guard<std::mutex> lock(g_candidatesLock);
  g_candidates = std::move(candidates);
  g_candidatesSet = true;
}

std::shared_ptr<const Mp3Library> LoadMp3Library() {
  return Mp3Library::Load(Mp3LibraryCandidates());
}

// Every call opens and closes the library again.
std::string Mp3EncoderVersion() {
  // Loaded for the question and released again.
  const std::shared_ptr<const Mp3Library> lib = LoadMp3Library();
  if (!lib) return {};
  char text[260] = {};
  uint32_t code = 0;
  lib->getVersion(&code, text);
  return text;
}

std::string OggEncoderVersion() {
  char text[260] = {};
  GetOggEncodeVer(text, 0);
  return text;
}

bool EncodeMp3(const Mp3Library* lib, const uint8_t* pcm, size_t size, const PcmFormat& format,
               uint32_t kbps, std::vector<uint8_t>* out) {
  out->clear();
  // The input record holds a 32-bit size, so larger input is refused.
  if (!lib || size > UINT32_MAX) return false;
  // MP3 is at least four times smaller than the PCM it codes.
  out->reserve(std::max<size_t>(65536, size / 4));
  // These must be set before any library call, because ServePcm and TakeMp3 read them on this
  // thread.
  g_readData = pcm;
  g_readLeft = size;
  g_written = out;
  MpgeInputRecord input{ServePcm, static_cast<uint32_t>(size), format.bitsPerSample,
                        format.sampleRate, format.channels};
  lib->initializeWork();
  lib->setConfigure(kMpgeInput, kMpgeUserFunction, reinterpret_cast<uintptr_t>(&input));
  lib->setConfigure(kMpgeOutput, kMpgeUserFunction, reinterpret_cast<uintptr_t>(&TakeMp3));
  lib->setConfigure(kMpgeOriginal, 1, 0);
  lib->setConfigure(kMpgeCrc, 0, 0);
  lib->setConfigure(kMpgeHighQuality, 1, 0);
  lib->setConfigure(kMpgeChannelMode, format.channels > 1 ? 1 : 0, 0);
  lib->setConfigure(kMpgeBitRate, kbps, 0);
  lib->setConfigure(kMpgeOutputRate, format.sampleRate, 0);
  bool ok = lib->detectConfigure() == kMpgeOk;
  if (ok) {
    int32_t r;
    // Frames are coded until the library stops returning kMpgeOk. Only kMpgeEnd counts as a
    // finished sound.
    while ((r = lib->processFrame()) == kMpgeOk) {
    }
    ok = r == kMpgeEnd;
    lib->closeCoder();
  }
  // endCoder runs even when detectConfigure fails.
  lib->endCoder();
  // Cleared so that no later callback on this thread can reach the caller's vector or PCM.
  g_written = nullptr;
  g_readData = nullptr;
  g_readLeft = 0;
  if (!ok) out->clear();
  return ok && !out->empty();
}

bool EncodeOgg(const uint8_t* pcm, size_t size, const PcmFormat& format, float quality,
               std::vector<uint8_t>* out) {
  out->clear();
  if (size > UINT32_MAX) return false;
  // The bytes per second are the sample rate times the block align. For 16-bit stereo at 44100 Hz
  // that is 44100 × 4 = 176400.
  OggWaveFormat wf{format.formatTag,
                   format.channels,
                   format.sampleRate,
                   format.sampleRate * format.BlockAlign(),
                   static_cast<uint16_t>(format.BlockAlign()),
                   format.bitsPerSample};
  uint32_t count = static_cast<uint32_t>(size);
  // On entry count holds the input size; on return it holds the length of the coded block.
  void* block = GetOggEncodeProcessMemory(quality, &wf, pcm, &count);
  if (!block) return false;
  const auto* p = static_cast<const uint8_t*>(block);
  out->assign(p, p + count);
  // The block is released with free once it has been copied into out.
  std::free(block);
  return !out->empty();
}

}  // namespace ferrule
