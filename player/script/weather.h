// Falling cherry petals, snow or both: up to 64 small animated sprite layers
// (400-463) cut from a particle sheet in image slot 253, drifting across the
// scene with the wind and a sideways sway. Positions are held in 1/1024
// virtual pixel. The motion advances in 32 ms ticks, at most 24 per call, so
// that a stalled frame never releases a burst of particles.
//
// The kind and the strength value are part of a saved game; the particles
// are not (a restarted effect begins with an empty sky).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class PackReader;
struct Scene;

constexpr int32_t kWeatherParticleCount = 64;
constexpr int32_t kWeatherFirstLayer = 400;
constexpr int32_t kWeatherSheetSlot = 253;
constexpr int32_t kWeatherTickMs = 32;
constexpr int32_t kWeatherMaxTicks = 24;
constexpr int32_t kWeatherLimit = 32;   // particles the script's weather allows
constexpr int32_t kWeatherSpeed = 256;  // wind speed of the script's weather
constexpr int32_t kWeatherMaxStrength = 4;

// Kinds after mapping: 0 none, 1 and 4 petals, 3 snow, 5 and 6 both.
enum WeatherKind : int32_t {
  kWeatherNone = 0,
  kWeatherPetals = 1,
  kWeatherOff = 2,  // stops the weather
  kWeatherSnow = 3,
  kWeatherPetals2 = 4,
  kWeatherMixed = 5,
  kWeatherMixed2 = 6,
};

struct WeatherParticle {
  int32_t active = 0;
  int32_t sizeClass = 0;  // 0 small, 1 medium, 2 large
  int32_t variant = 0;    // 0 petal, 1 snow flake (mixed kinds)
  int32_t x = 0;          // 1/1024 virtual pixel
  int32_t y = 0;
  int32_t fall = 0;        // multiplies the wind's downward part
  int32_t swayAngle = 0;   // 1/1024 degree
  int32_t swayStep = 0;    // added every tick
  int32_t swayRadius = 0;  // 1/1024 virtual pixel
};

struct WeatherState {
  int32_t kind = kWeatherNone;  // saved
  int32_t strength = 0;         // the strength value (5 - t) x 4; saved
  int32_t limit = 0;
  int32_t direction = 0;  // degrees
  int32_t speed = 0;
  int32_t interval = 0;  // a particle every 5 x interval ticks
  uint32_t ticks = 0;
  uint32_t lastUpdate = 0;
  // The sheet is loaded and the particles move. A kind recorded while
  // SACRA_MODE was off (or read from a save) is not running until it starts.
  bool running = false;
  std::array<WeatherParticle, kWeatherParticleCount> particles{};
};

// What the weather needs from around it. The pack reader and error flags must
// outlive the call; a sheet that cannot be loaded raises the image-load bit of
// errorFlags like every other picture.
struct WeatherEnv {
  Scene* scene = nullptr;
  PackReader* pack = nullptr;
  std::string packPath;  // host path of the graphics pack
  uint32_t* errorFlags = nullptr;
  uint32_t now = 0;         // the frame time
  bool sacraMode = true;    // SACRA_MODE
  // A non-negative random number, a fresh one for every use.
  std::function<uint32_t()> random;
  // One notice about an operand that was clamped (standard error when empty).
  std::function<void(const std::string&)> notice;
};

// The kind a script operand stands for: 7, 11 and 12 for 1, 5 and 6; any
// other value above 6 for 0.
int32_t MapWeatherKind(int32_t operand);
// The particle sheet of a mapped kind, nullptr for kinds without one.
const char* WeatherSheetName(int32_t kind);
// The wind direction of a mapped kind (150 for snow, else 180).
int32_t WeatherDirection(int32_t kind);

// The script's weather command with its two operand bytes. Kinds 0 and 2 (and
// what maps to 0) stop the weather. A strength of 5 or more is taken as 4,
// with a notice. With SACRA_MODE off the kind is recorded as 1 and nothing
// starts.
void WeatherCommand(WeatherState& state, const WeatherEnv& env, int32_t kindOperand,
                    int32_t strengthOperand);

// Starts a weather effect unless a kind is already set.
void StartWeather(WeatherState& state, const WeatherEnv& env, int32_t kind, int32_t limit,
                  int32_t direction, int32_t speed, int32_t strength);
// Advances the weather by the time since the last call: (elapsed / 32) + 1
// ticks, 24 once 768 ms or more have passed. Does nothing without a kind or
// with SACRA_MODE off; a kind recorded but not running is started first (its
// sheet is loaded then).
void StepWeather(WeatherState& state, const WeatherEnv& env);
// Removes every particle, frees the sheet; kind 0.
void StopWeather(WeatherState& state, Scene& scene);

// SACRA_MODE has just been switched to on. With a weather kind current: on,
// the effect starts again from an empty sky (kinds 1 and 3-6); off, it stops
// and keeps its kind and strength so that it can start again.
void SetWeatherEnabled(WeatherState& state, const WeatherEnv& env, bool on);

// A loaded game's weather: a saved kind with SACRA_MODE on starts as the
// weather command starts it, with the saved strength value; otherwise the
// kind and strength are recorded and nothing starts.
void RestoreWeather(WeatherState& state, const WeatherEnv& env, int32_t kind, int32_t strength);
