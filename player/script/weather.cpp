/*
 * Runs the falling-particle weather effect. A weather command turns its operands into a kind and a
 * spawn interval, StartWeather accepts it only from the no-weather state, and BeginWeather loads
 * the kind's sprite sheet. StepWeather then turns the time since its last run into ticks, and each
 * tick spawns and moves particles. Each particle owns one scene layer, numbered kWeatherFirstLayer
 * plus its slot, that cycles over its cells of the sheet. Positions are kept in 1/1024 pixel
 * units. With sacraMode off nothing starts or moves, and StopWeather frees every layer and the
 * sheet.
 */
#include "player/script/weather.h"

#include <algorithm>
#include <cstdio>

#include "common/geometry.h"
#include "player/imaging/image_slots.h"
#include "player/scene/scene.h"

namespace {

// Positions and sway radii are fixed-point, with 1024 units per virtual pixel.
constexpr int32_t kSubPixel = 1024;
constexpr int32_t kSwayTurn = 360 * 1024;  // a full turn of the sway angle
constexpr int32_t kParticleAlpha = 160;
constexpr int32_t kCellWidth = 32;
// Beyond these (virtual pixels) a particle has left the screen.
constexpr int32_t kBottomEdge = 599;
constexpr int32_t kRightEdge = 831;
constexpr int32_t kLeftEdge = -31;

// Where a particle's frames lie on the sheet and how the layer shows them.
struct ParticleLook {
  int32_t row;     // sheet y of the frames
  int32_t height;  // cell height
  int32_t frames;  // cells taken left to right from x = 0
  uint32_t frameMs;
  int32_t depth;
  int32_t originX;
  int32_t originY;
};

// For example, a small petal takes 8 cells of 32 by 24 pixels from sheet y 140, each shown for 400
// ms.
constexpr ParticleLook kSmallPetal{140, 24, 8, 400, 40, 8, 8};
constexpr ParticleLook kSmallMixedPetal{112, 24, 5, 400, 40, 8, 8};
constexpr ParticleLook kMediumPetal{57, 23, 6, 400, 12, 8, 8};
constexpr ParticleLook kLargePetal{0, 24, 7, 200, 8, 8, 8};
constexpr ParticleLook kSnow{140, 24, 8, 600, 12, 16, 12};
constexpr ParticleLook kFlake{80, 24, 8, 600, 12, 8, 8};

bool IsMixed(int32_t kind) {
  return kind == kWeatherMixed || kind == kWeatherMixed2;
}

const ParticleLook& LookOf(int32_t kind, const WeatherParticle& p) {
  // Snow uses one look for every particle. For other kinds, variant 1 is a flake; otherwise the
  // size class picks the petal, and class 0 differs between the mixed sheets and the plain ones.
  if (kind == kWeatherSnow) return kSnow;
  if (p.variant == 1) return kFlake;
  switch (p.sizeClass) {
    case 0:
      return IsMixed(kind) ? kSmallMixedPetal : kSmallPetal;
    case 1:
      return kMediumPetal;
    default:
      return kLargePetal;
  }
}

void Notice(const WeatherEnv& env, const std::string& text) {
  if (env.notice) {
    env.notice(text);
  } else {
    // Without a notice callback, the text goes to standard error.
    std::fprintf(stderr, "velvin: %s\n", text.c_str());
  }
}

uint32_t Draw(const WeatherEnv& env) {
  // Without a random source every draw is 0; a snow particle then gets fall rate 2 and sway radius
  // 28672.
  return env.random ? env.random() : 0;
}

void RemoveParticles(WeatherState& state, Scene& scene) {
  for (int32_t i = 0; i < kWeatherParticleCount; ++i) {
    WeatherParticle& p = state.particles[static_cast<size_t>(i)];
    // Only active particles own a layer to free, but every slot is reset either way.
    if (p.active) FreeLayer(scene, kWeatherFirstLayer + i, true);
    p = WeatherParticle{};
  }
}

// The particle's layer: an endless cycle over its cells of the sheet.
void CreateParticleLayer(const WeatherState& state, const WeatherEnv& env, int32_t index) {
  const WeatherParticle& p = state.particles[static_cast<size_t>(index)];
  const ParticleLook& look = LookOf(state.kind, p);
  // The layer starts at the particle's pixel position, showing the first cell of its row.
  Layer* layer = CreateImageLayer(*env.scene, kWeatherFirstLayer + index, kWeatherSheetSlot, 0,
                                  look.row, kCellWidth, look.height, p.x / kSubPixel,
                                  p.y / kSubPixel, look.originX, look.originY, look.depth);
  if (layer == nullptr) return;
  SetLayerAlpha(*layer, kParticleAlpha);
  for (int32_t f = 0; f < look.frames; ++f) {
    // Frame f shows the cell at x = 32 f and passes to f + 1, with the last frame leading back to
    // 0: with 8 frames, frame 7 leads to 0.
    DefineLayerFrame(*layer, f, (f + 1) % look.frames, look.frameMs, kWeatherSheetSlot,
                     f * kCellWidth, look.row, kCellWidth, look.height, 0, 0, f == 0 ? 0 : -1);
  }
  StartLayerAnimation(*layer, 0, env.now);
}

// A start at the top edge, or (when the wind comes from the side) at the left.
void PetalStart(WeatherParticle& p, const WeatherState& state, const WeatherEnv& env) {
  // With direction 180 no draw is taken for this choice, which shifts every later draw; otherwise
  // one draw picks the top or the left edge evenly.
  if (state.direction == 180 || Draw(env) % 2 == 1) {
    // x is 0-199 times 4096, which covers 0-796 pixels in steps of 4; the y on the left edge
    // covers 0-597 pixels in steps of 3.
    p.x = static_cast<int32_t>(Draw(env) % 200) * 4096;
    p.y = -16 * kSubPixel;
  } else {
    p.x = -16 * kSubPixel;
    p.y = static_cast<int32_t>(Draw(env) % 200) * 3072;
  }
}

void Spawn(WeatherState& state, const WeatherEnv& env) {
  // Only slots below the clamped limit are filled, so a limit of 0 spawns nothing.
  const int32_t limit = std::clamp(state.limit, 0, kWeatherParticleCount);
  int32_t active = 0;
  // Every slot is counted, so particles still alive above a lowered limit hold spawning back.
  for (const WeatherParticle& p : state.particles) active += p.active ? 1 : 0;
  if (active >= limit) return;
  int32_t index = 0;
  while (index < limit && state.particles[static_cast<size_t>(index)].active) ++index;
  if (index >= limit) return;

  WeatherParticle& p = state.particles[static_cast<size_t>(index)];
  p = WeatherParticle{};
  p.active = 1;
  // Mixed kinds draw the variant; other kinds keep variant 0 from the reset.
  if (IsMixed(state.kind)) p.variant = static_cast<int32_t>(Draw(env) % 2);
  if (state.kind == kWeatherSnow) {
    p.sizeClass = 0;
    p.swayStep = static_cast<int32_t>(Draw(env) % 6) * 64;
    if (state.direction == 180) {
      p.x = static_cast<int32_t>(Draw(env) % 200) * 4096;
      p.y = -16 * kSubPixel;
    } else if (Draw(env) % 3 != 0) {
      p.x = static_cast<int32_t>(Draw(env) % 200) * 4096;
      p.y = -24 * kSubPixel;
    } else {
      p.x = -32 * kSubPixel;
      p.y = static_cast<int32_t>(Draw(env) % 200) * 3072;
    }
    // Snow falls at rate 2-4 and sways with radius 28672, 44032 or 59392 (28, 43 or 58 pixels).
    p.fall = static_cast<int32_t>(Draw(env) % 3) + 2;
    p.swayRadius = static_cast<int32_t>(Draw(env) % 3) * 15360 + 28672;
  } else if (p.variant == 1) {
    p.sizeClass = static_cast<int32_t>(Draw(env) % 3);
    p.swayStep = static_cast<int32_t>(Draw(env) % 12) * 256;
    PetalStart(p, state, env);
    // A flake's fall rate is (2-4) * (class + 1) / 2 + 1: class 0 with 2 gives 2 * 1 / 2 + 1 = 2,
    // and class 2 with 4 gives 4 * 3 / 2 + 1 = 7.
    p.fall = (static_cast<int32_t>(Draw(env) % 3) + 2) * (p.sizeClass + 1) / 2 + 1;
    p.swayRadius = static_cast<int32_t>(Draw(env) % 3) * 5120 + 14336;
  } else {
    p.sizeClass = static_cast<int32_t>(Draw(env) % 3);
    p.swayStep = static_cast<int32_t>(Draw(env) % 12) * 256;
    PetalStart(p, state, env);
    // A petal's fall rate is (2-4) * (class + 1), which ranges from 2 to 12.
    p.fall = (static_cast<int32_t>(Draw(env) % 3) + 2) * (p.sizeClass + 1);
    p.swayRadius = static_cast<int32_t>(Draw(env) % 3) * 15360 + 28672;
  }
  CreateParticleLayer(state, env, index);
}

// Sets the effect up whatever was recorded before: the caller has checked.
void BeginWeather(WeatherState& state, const WeatherEnv& env, int32_t kind, int32_t limit,
                  int32_t direction, int32_t speed, int32_t strength) {
  // The old particles' layers are freed before their slots are reused.
  if (env.scene != nullptr) RemoveParticles(state, *env.scene);
  state.limit = std::clamp(limit, 0, kWeatherParticleCount);
  state.direction = direction;
  state.speed = speed;
  state.strength = strength;
  // From WeatherCommand the strength is (5 - t) * 4, between 4 and 20, so the interval equals it.
  // A stored strength that is negative or a multiple of 64 gives an interval of 0 or less.
  state.interval = strength % 64;
  if (state.interval <= 0) {
    // A strength value the script's operands never give (a save written
    // elsewhere): the shortest interval they do give.
    Notice(env, "weather strength value " + std::to_string(strength) + " taken as 4");
    state.interval = 4;
  }
  state.ticks = 0;
  // Ticks are counted from now, so the first step afterwards runs exactly one tick.
  state.lastUpdate = env.now;
  state.kind = kind;
  state.running = true;
  const char* sheet = WeatherSheetName(kind);
  // Without a scene, a pack or error flags, the state is still set up, but no sheet is loaded.
  if (env.scene != nullptr && env.pack != nullptr && env.errorFlags != nullptr &&
      sheet != nullptr) {
    LoadImageSlot(env.scene->images, kWeatherSheetSlot, sheet, *env.pack, env.packPath,
                  *env.errorFlags, nullptr, nullptr);
  }
}

void RunTick(WeatherState& state, const WeatherEnv& env, int32_t wx, int32_t wy) {
  ++state.ticks;
  // A particle spawns every 5 * interval ticks: interval 4 gives one every 20 ticks. BeginWeather
  // keeps the interval positive, so the modulus is never 0.
  if (state.ticks % static_cast<uint32_t>(5 * state.interval) == 0) Spawn(state, env);
  for (int32_t i = 0; i < kWeatherParticleCount; ++i) {
    WeatherParticle& p = state.particles[static_cast<size_t>(i)];
    if (!p.active) continue;
    // Each tick a particle moves by the wind vector, with the vertical part scaled by its fall
    // rate.
    p.x += wx;
    p.y += p.fall * wy;
    p.swayAngle = (p.swayAngle + p.swayStep) % kSwayTurn;
    int32_t sx = 0, ignored = 0;
    // Only the horizontal sway offset is used; it is added when the layer is placed, not to the
    // stored x.
    PolarToXY(p.swayAngle / kSubPixel, p.swayRadius, &sx, &ignored);
    // A particle is freed once it passes the bottom or either side. The top is not checked, so
    // particles that start above the screen (y -16 or -24) stay.
    if (p.y / kSubPixel > kBottomEdge || p.x / kSubPixel > kRightEdge ||
        p.x / kSubPixel < kLeftEdge) {
      FreeLayer(*env.scene, kWeatherFirstLayer + i, true);
      p = WeatherParticle{};
    } else if (Layer* layer = env.scene->GetLayer(kWeatherFirstLayer + i)) {
      SetLayerPosition(*layer, (p.x + sx) / kSubPixel, p.y / kSubPixel);
    }
  }
}

}  // namespace

// Operand 7 maps to petals, and 11 and 12 to the two mixed kinds; 0-6 pass through unchanged, and
// anything else means no weather.
int32_t MapWeatherKind(int32_t operand) {
  switch (operand) {
    case 7:
      return kWeatherPetals;
    case 11:
      return kWeatherMixed;
    case 12:
      return kWeatherMixed2;
    default:
      return operand >= 0 && operand <= 6 ? operand : kWeatherNone;
  }
}

// A sheet name is also the test for a drawable kind: callers stop or skip any kind that has none.
const char* WeatherSheetName(int32_t kind) {
  switch (kind) {
    case kWeatherPetals:
      return "AdvData\\grp\\system\\sacra01.TQZ";
    case kWeatherSnow:
      return "AdvData\\grp\\system\\yuki01.TQZ";
    case kWeatherPetals2:
      return "AdvData\\grp\\system\\sacra02.TQZ";
    case kWeatherMixed:
      return "AdvData\\grp\\system\\saku_yuki01.TQZ";
    case kWeatherMixed2:
      return "AdvData\\grp\\system\\saku_yuki02.TQZ";
    default:
      return nullptr;
  }
}

int32_t WeatherDirection(int32_t kind) {
  // Snow gets direction 150 and every other kind 180; the spawn code treats 180 as starting at the
  // top only.
  return kind == kWeatherSnow ? 150 : 180;
}

void WeatherCommand(WeatherState& state, const WeatherEnv& env, int32_t kindOperand,
                    int32_t strengthOperand) {
  const int32_t kind = MapWeatherKind(kindOperand);
  // A kind without a sheet, including any unknown operand, acts as a stop command.
  if (WeatherSheetName(kind) == nullptr) {
    if (env.scene != nullptr) StopWeather(state, *env.scene);
    return;
  }
  // Negative strengths count as 0. For example, t = 1 gives strength (5 - 1) * 4 = 16, so a
  // particle spawns every 80 ticks.
  int32_t t = std::max(strengthOperand, 0);
  if (t > kWeatherMaxStrength) {
    // 5 would make the spawn interval 0, and more a negative one.
    Notice(env, "weather strength " + std::to_string(t) + " taken as 4");
    t = kWeatherMaxStrength;
  }
  state.strength = (5 - t) * 4;
  if (!env.sacraMode) {
    state.kind = kWeatherPetals;
    return;
  }
  StartWeather(state, env, kind, kWeatherLimit, WeatherDirection(kind), kWeatherSpeed,
               state.strength);
}

void StartWeather(WeatherState& state, const WeatherEnv& env, int32_t kind, int32_t limit,
                  int32_t direction, int32_t speed, int32_t strength) {
  // Starts only from no weather: a running or recorded kind must be stopped first, as
  // SetWeatherEnabled and RestoreWeather do.
  if (state.kind != kWeatherNone) return;
  BeginWeather(state, env, kind, limit, direction, speed, strength);
}

void StepWeather(WeatherState& state, const WeatherEnv& env) {
  // Nothing moves while sacraMode is off, so a recorded kind waits here until it is on.
  if (state.kind == kWeatherNone || !env.sacraMode || env.scene == nullptr) return;
  if (!state.running) {
    // Recorded while the effects were off (or by a loaded game) and never
    // started: start it now, sheet and all.
    const int32_t kind = state.kind;
    if (WeatherSheetName(kind) == nullptr) {
      StopWeather(state, *env.scene);
      return;
    }
    BeginWeather(state, env, kind, kWeatherLimit, WeatherDirection(kind), kWeatherSpeed,
                 state.strength);
  }
  const uint32_t elapsed = env.now - state.lastUpdate;
  // A gap of more than 767 ms is capped at kWeatherMaxTicks; otherwise it runs one tick per
  // kWeatherTickMs plus one, so 0 ms runs 1 tick.
  const int32_t ticks = elapsed > 767 ? kWeatherMaxTicks
                                      : static_cast<int32_t>(elapsed / kWeatherTickMs) + 1;
  int32_t wx = 0, wy = 0;
  // The wind vector is worked out once per step, from the direction turned by 270 degrees: 180
  // gives angle 90, and 150 gives 60.
  PolarToXY((state.direction + 270) % 360, state.speed, &wx, &wy);
  for (int32_t i = 0; i < ticks; ++i) RunTick(state, env, wx, wy);
  state.lastUpdate = env.now;
}

void StopWeather(WeatherState& state, Scene& scene) {
  RemoveParticles(state, scene);
  state.limit = 0;
  state.kind = kWeatherNone;
  state.running = false;
  // Freeing the sheet's slot means a later BeginWeather loads it again.
  FreeImageSlot(scene.images, kWeatherSheetSlot);
}

void SetWeatherEnabled(WeatherState& state, const WeatherEnv& env, bool on) {
  if (state.kind == kWeatherNone || env.scene == nullptr) return;
  const int32_t kind = state.kind;
  const int32_t strength = state.strength;
  // The stop returns the kind to none so that StartWeather accepts the restart. When turning off,
  // the kind and strength are put back so that a later enable, or StepWeather, can start the
  // effect again.
  StopWeather(state, *env.scene);
  if (on) {
    if (WeatherSheetName(kind) != nullptr) {
      StartWeather(state, env, kind, kWeatherLimit, WeatherDirection(kind), kWeatherSpeed,
                   strength);
    }
  } else {
    state.kind = kind;
    state.strength = strength;
  }
}

void RestoreWeather(WeatherState& state, const WeatherEnv& env, int32_t kind, int32_t strength) {
  // Any current effect is stopped before the saved one is applied, even when the saved kind has no
  // sheet.
  if (env.scene != nullptr) StopWeather(state, *env.scene);
  const int32_t mapped = MapWeatherKind(kind);
  if (WeatherSheetName(mapped) == nullptr) return;
  // The saved strength is used as stored, not worked out again from an operand; BeginWeather
  // reports any value whose interval is not positive.
  state.strength = strength;
  if (env.sacraMode) {
    StartWeather(state, env, mapped, kWeatherLimit, WeatherDirection(mapped), kWeatherSpeed,
                 strength);
  } else {
    state.kind = mapped;
  }
}
