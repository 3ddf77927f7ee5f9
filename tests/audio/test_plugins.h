// The decoder plug-ins built beside the test programs, loaded once for the
// whole test program and kept until it ends.
#pragma once

#include "player/audio/plugin_loader.h"
#include "player/platform/headless/headless_platform.h"

inline const DecoderPlugins& Plugins() {
  static DecoderPlugins* plugins = [] {
    auto* p = new DecoderPlugins;
    HeadlessPlatform platform{PlatformOptions{}};
    p->Load(platform, VELVIN_BIN_DIR);
    return p;
  }();
  return *plugins;
}
