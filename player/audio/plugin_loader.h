// Loading of the decoder plug-ins, through the platform's library loading.
// Each is looked for in the given folder, then in the program's folder, then
// through the system's library search. A plug-in that cannot be
// found or lacks an export it needs counts as not loaded: it is released and
// none of its exports is ever called.
#pragma once

#include <memory>
#include <string>

#include "player/audio/decoder_plugin_abi.h"
#include "player/platform/platform.h"

struct Mp3Decoder {
  void* library = nullptr;
  Mp3GetDecVerFn getDecVer = nullptr;
  Mp3CreateFn create = nullptr;
  Mp3PredecodeFn predecode = nullptr;
  Mp3DecodeFn decode = nullptr;
  Mp3DestroyFn destroy = nullptr;
  bool loaded() const { return library != nullptr; }
};

struct OggDecoder {
  void* library = nullptr;
  OggCreateFn create = nullptr;
  OggFreeFn free = nullptr;
  OggInputMemoryFn inputMemory = nullptr;
  OggInputFileFn inputFileOpen = nullptr;
  OggInputFileFn inputFileMap = nullptr;
  OggPcmSizeFn pcmSize = nullptr;
  OggPcmFormatFn pcmFormat = nullptr;
  OggProcessFrameFn processFrame = nullptr;
  OggEofFn eof = nullptr;
  OggReplayFn replay = nullptr;
  OggSuspendFn suspend = nullptr;  // optional
  OggSuspendFn resume = nullptr;   // optional
  OggVersionFn version = nullptr;
  std::string versionText;  // empty unless loaded
  bool loaded() const { return library != nullptr; }
};

inline constexpr const char* kMp3PluginName = "Corvine.ovl";
inline constexpr const char* kOggPluginName = "Sablefin.ovl";

// Owns both plug-ins; unloads the OGG one, then the MP3 one.
class DecoderPlugins {
 public:
  DecoderPlugins() = default;
  DecoderPlugins(const DecoderPlugins&) = delete;
  DecoderPlugins& operator=(const DecoderPlugins&) = delete;
  ~DecoderPlugins() { Unload(); }

  // folder: where to look first (the program's folder when empty). A plug-in
  // that is absent leaves its loaded() false; that is not an error.
  void Load(Platform& platform, const std::string& folder = {});
  void Unload();

  const Mp3Decoder& mp3() const { return mp3_; }
  const OggDecoder& ogg() const { return ogg_; }

 private:
  Mp3Decoder mp3_;
  OggDecoder ogg_;
  std::unique_ptr<DynamicLibrary> mp3Library_;
  std::unique_ptr<DynamicLibrary> oggLibrary_;
};
