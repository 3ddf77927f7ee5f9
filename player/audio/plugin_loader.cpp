#include "player/audio/plugin_loader.h"

#include "common/file_io.h"
#include "common/install_layout.h"

namespace {

template <class Fn>
bool Bind(DynamicLibrary& library, const char* name, Fn* fn) {
  *fn = reinterpret_cast<Fn>(library.Symbol(name));
  return *fn != nullptr;
}

bool BindMp3(DynamicLibrary& lib, Mp3Decoder* d) {
  // Every export must be bound, so no short-circuit between them.
  bool ok = Bind(lib, "__mp3_getdecver", &d->getDecVer);
  ok &= Bind(lib, "__mp3_create", &d->create);
  ok &= Bind(lib, "__mp3_predecode", &d->predecode);
  ok &= Bind(lib, "__mp3_decode", &d->decode);
  ok &= Bind(lib, "__mp3_destroy", &d->destroy);
  return ok;
}

bool BindOgg(DynamicLibrary& lib, OggDecoder* d) {
  bool ok = Bind(lib, "kbr_ogg_create", &d->create);
  ok &= Bind(lib, "kbr_ogg_free", &d->free);
  ok &= Bind(lib, "kbr_ogg_input_memory", &d->inputMemory);
  ok &= Bind(lib, "kbr_ogg_input_file_open", &d->inputFileOpen);
  ok &= Bind(lib, "kbr_ogg_input_file_map", &d->inputFileMap);
  ok &= Bind(lib, "kbr_ogg_pcm_size", &d->pcmSize);
  ok &= Bind(lib, "kbr_ogg_pcm_format", &d->pcmFormat);
  ok &= Bind(lib, "kbr_ogg_process_frame", &d->processFrame);
  ok &= Bind(lib, "kbr_ogg_eof", &d->eof);
  ok &= Bind(lib, "kbr_ogg_replay", &d->replay);
  ok &= Bind(lib, "kbr_ogg_sablefin_ver", &d->version);
  Bind(lib, "kbr_ogg_suspend", &d->suspend);
  Bind(lib, "kbr_ogg_resume", &d->resume);
  return ok;
}

// Loads one library: folder + name first, then the running program's folder,
// then name through the system's search. nullptr when none works.
std::unique_ptr<DynamicLibrary> OpenPluginLibrary(Platform& platform, const std::string& folder,
                                                  const char* name) {
  // The given folder (the player's home, which may be elsewhere with --home)
  // first, then the folder the running binary sits in, where the build puts
  // the plug-ins, then an install's plug-in folder, then the system's search.
  const std::string program = ExecutableFolder();
  const std::string installed = IsInstalledLayout(program) ? InstalledLibraryFolder(program) : "";
  for (const std::string& where : {folder, program, installed}) {
    if (where.empty()) continue;
    std::string path = where;
    if (path.back() != '/') path += '/';
    path += name;
    if (auto lib = platform.LoadLibrary(path)) return lib;
  }
  return platform.LoadLibrary(name);
}

}  // namespace

void DecoderPlugins::Load(Platform& platform, const std::string& folder) {
  Unload();
  const std::string where = folder.empty() ? ExecutableFolder() : folder;
  if (auto lib = OpenPluginLibrary(platform, where, kMp3PluginName)) {
    Mp3Decoder d;
    if (BindMp3(*lib, &d)) {
      d.library = lib.get();
      mp3_ = d;
      mp3Library_ = std::move(lib);
    }
  }
  if (auto lib = OpenPluginLibrary(platform, where, kOggPluginName)) {
    OggDecoder d;
    if (BindOgg(*lib, &d)) {
      d.library = lib.get();
      char text[kOggVersionBytes] = {};
      d.version(text);
      text[sizeof text - 1] = '\0';
      d.versionText = text;
      ogg_ = d;
      oggLibrary_ = std::move(lib);
    }
  }
}

void DecoderPlugins::Unload() {
  ogg_ = OggDecoder{};
  oggLibrary_.reset();
  mp3_ = Mp3Decoder{};
  mp3Library_.reset();
}
