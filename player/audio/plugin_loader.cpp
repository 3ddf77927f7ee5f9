#include "player/audio/plugin_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include "common/file_io.h"

namespace {

template <class Fn>
bool Bind(void* library, const char* name, Fn* fn) {
  *fn = reinterpret_cast<Fn>(dlsym(library, name));
  return *fn != nullptr;
}

bool BindMp3(void* lib, Mp3Decoder* d) {
  // Every export must be bound, so no short-circuit between them.
  bool ok = Bind(lib, "__mp3_getdecver", &d->getDecVer);
  ok &= Bind(lib, "__mp3_create", &d->create);
  ok &= Bind(lib, "__mp3_predecode", &d->predecode);
  ok &= Bind(lib, "__mp3_decode", &d->decode);
  ok &= Bind(lib, "__mp3_destroy", &d->destroy);
  return ok;
}

bool BindOgg(void* lib, OggDecoder* d) {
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

}  // namespace

void* OpenPluginLibrary(const std::string& folder, const char* name) {
  // The given folder (the player's home, which may be elsewhere with --home)
  // first, then the folder the running binary sits in, where the build puts
  // the plug-ins, then the system's search.
  for (const std::string& where : {folder, ExecutableFolder()}) {
    if (where.empty()) continue;
    std::string path = where;
    if (path.back() != '/') path += '/';
    path += name;
    if (void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return lib;
  }
  return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void DecoderPlugins::Load(const std::string& folder) {
  Unload();
  const std::string where = folder.empty() ? ExecutableFolder() : folder;
  if (void* lib = OpenPluginLibrary(where, kMp3PluginName)) {
    Mp3Decoder d;
    if (BindMp3(lib, &d)) {
      d.library = lib;
      mp3_ = d;
    } else {
      dlclose(lib);
    }
  }
  if (void* lib = OpenPluginLibrary(where, kOggPluginName)) {
    OggDecoder d;
    if (BindOgg(lib, &d)) {
      d.library = lib;
      char text[kOggVersionBytes] = {};
      d.version(text);
      text[sizeof text - 1] = '\0';
      d.versionText = text;
      ogg_ = d;
    } else {
      dlclose(lib);
    }
  }
}

void DecoderPlugins::Unload() {
  if (ogg_.library != nullptr) dlclose(ogg_.library);
  ogg_ = OggDecoder{};
  if (mp3_.library != nullptr) dlclose(mp3_.library);
  mp3_ = Mp3Decoder{};
}
