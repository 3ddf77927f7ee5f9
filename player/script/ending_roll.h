// The ending roll: a series of 31 full-screen pictures scrolled from bottom
// to top over 280 seconds, two pages at a time in image and layer slots 10
// and 11. When the top page has left the screen its slot is loaded with the
// picture two further on and placed below the other. After the scroll the
// last picture stands, fades out from 282 s and is gone at 283 s. A tap, a
// confirm key, the skip key or skip mode ends the roll at once, and the music
// with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class PackReader;
struct GameData;
struct Scene;

constexpr int32_t kEndingRollKind = 10;  // the only operand that runs the roll
constexpr int32_t kEndingPictureCount = 31;
constexpr int32_t kEndingFirstSlot = 10;
constexpr int32_t kEndingSecondSlot = 11;
constexpr int32_t kEndingDepth = 16;
constexpr int32_t kEndingPageHeight = 600;
constexpr int32_t kEndingScrollPixels = 18000;  // thirty pages
constexpr uint32_t kEndingScrollMs = 280000;
constexpr uint32_t kEndingFadeStartMs = 282000;
constexpr uint32_t kEndingFadeMs = 1000;
constexpr uint32_t kEndingEndMs = 283000;

// Lives while the roll's instruction is current.
struct EndingRollState {
  bool started = false;
  uint32_t start = 0;
  int32_t pagesScrolled = 0;
  int32_t topSlot = kEndingFirstSlot;
  int32_t series = 0;
};

struct EndingRollEnv {
  Scene* scene = nullptr;
  PackReader* pack = nullptr;
  std::string packPath;
  uint32_t* errorFlags = nullptr;
  const GameData* gameData = nullptr;
  uint32_t now = 0;
  // A tap, a confirm key, the skip key held or skip mode, this frame.
  bool skipInput = false;
  // The tap and the two confirm keys' latches, cleared when they end the roll.
  std::function<void()> clearSkipInputs;
  // Removes the figures and the background (the script's scene clearing).
  std::function<void()> clearScene;
  // Stops the music channel and records track -1 with loop flag 0.
  std::function<void()> stopMusic;
  bool messageWindowShown = false;
  std::function<void()> hideMessageWindow;
};

// "AdvData\GRP\ED\" + series name + "_NN.tqz" for picture 1..31.
std::string EndingPictureName(const GameData& data, int32_t series, int32_t picture);

// Whether a background name is the first or last picture of an ending
// series ("ed\" + series name + "_01" or "_31"): the background command shows
// nothing for them, the roll does.
bool IsEndingBackgroundName(const GameData& data, const char* name);

enum class RollStep { kSkipped, kRunning, kDone };

// One execution of the script's roll command with its kind operand (0 on
// the first execution of the instruction, as the state says). Any kind but
// 10 is skipped. Kind 10 hides the message window, takes the series from the
// current script name and runs the roll.
RollStep EndingRollCommand(EndingRollState& state, const EndingRollEnv& env, int32_t kind,
                           const char* scriptName);

// One execution of the roll with a series chosen: true when it is over (by
// itself or cut short).
bool RunEndingRoll(EndingRollState& state, const EndingRollEnv& env);

// Removes both pages, images and layers (the roll is left or cut short).
void RemoveEndingPages(Scene& scene);
