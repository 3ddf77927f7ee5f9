// The script state the engine owns: the loaded script and where it stands,
// the variables, the system data records, the choice records, the command
// table through which every instruction is executed, and the seams to the
// subsystems that a script start, a new game and the return to the title
// reach (sound, scene, message window, settings).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "common/game_data.h"
#include "common/pack_reader.h"
#include "player/core/game_mode.h"
#include "player/script/script_format.h"
#include "player/script/script_variables.h"
#include "player/script/system_data.h"

class Engine;
struct ScriptState;

constexpr size_t kScriptNameSize = 32;  // at most 31 bytes
constexpr int32_t kChoiceOptionMax = 4;
constexpr size_t kChoiceTextSize = 48;   // at most 47 bytes
constexpr size_t kChoiceLabelSize = 24;  // at most 23 bytes
constexpr int32_t kChoiceNone = 100;     // no option selected

constexpr int32_t kTitleEntryState = 5;  // the title screen's sub-state on return

// A step that executes this many instructions without one that waits is
// taken for an endless loop.
constexpr uint32_t kStepInstructionLimit = 100000;

// One instruction as a command sees it. Its operands lie inside the stream:
// the length was checked before the command was called.
struct Instruction {
  const uint8_t* bytes = nullptr;  // the opcode at 0
  uint32_t position = 0;
  uint32_t next = 0;    // position of the following instruction
  uint32_t repeat = 0;  // 0 on the first execution

  uint8_t Opcode() const { return bytes[0]; }
  uint8_t Byte(int offset) const { return bytes[offset]; }
  uint16_t U16(int offset) const { return ReadU16(bytes + offset); }
  int16_t S16(int offset) const { return ReadS16(bytes + offset); }
  const char* String(int offset) const { return reinterpret_cast<const char*>(bytes + offset); }
};

// What a command tells the step: go on with the next instruction, end the
// step after the repeat count is kept, or leave the step at once (the repeat
// count is not touched and the end-of-step work is skipped).
enum class StepFlow { kGoOn, kEndStep, kLeaveNow };

using CommandHandler = std::function<StepFlow(Engine&, ScriptState&, const Instruction&)>;
using CommandTable = std::array<CommandHandler, 256>;

// Choice records, as a save keeps them.
struct ChoiceState {
  int32_t active = 0;
  int32_t count = 0;
  int32_t selected = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t layoutWord = 0;
  int32_t spacing = 0;
  char texts[kChoiceOptionMax][kChoiceTextSize] = {};
  char labels[kChoiceOptionMax][kChoiceLabelSize] = {};
  char lastText[256] = {};
  char lastSpeaker[32] = {};
};

// The parts of a script start, a new game and the return to the title that
// other subsystems own: the game room answers them. Scripts are read from the
// graphics pack and random numbers drawn from the C generator unless an
// implementer reads or draws its own (a fuzz target's input).
class ScriptHooks {
 public:
  virtual ~ScriptHooks() = default;
  // The whole member; nullptr when it cannot be read (*why says why).
  virtual std::unique_ptr<uint8_t[]> ReadScript(Engine& engine, const char* member, size_t* size,
                                                std::string* why);
  // A script is loaded: stop the sound-effect channel, effect number -1, its
  // loop flag 0, so that a looping effect never carries into the next scene.
  virtual void StopSceneEffect(Engine&) = 0;
  // A new game: effect number -1, voice name, figure slots, background,
  // overlay values, weather, prepared thumbnail, a fresh message window, the
  // save snapshot.
  virtual void ResetForNewGame(Engine&) = 0;
  // Back to the title: movie, every sound channel, the transition effect,
  // images and layers, the message window, thumbnail, weather, music and
  // effect numbers, voice and speaker names, figure slots, overlay values and
  // pending key flags.
  virtual void ReleaseScene(Engine&) = 0;
  // The end of every step that was not left at once: the weather advances
  // when it runs and SACRA_MODE is on.
  virtual void EndOfStep(Engine&) = 0;
  // A non-negative random number.
  virtual uint32_t Random(Engine&);

 private:
  PackReader pack_;
};

struct ScriptState {
  ScriptState();

  // The loaded script.
  char name[kScriptNameSize] = {};
  std::unique_ptr<uint8_t[]> file;
  size_t fileSize = 0;
  const uint8_t* stream = nullptr;  // nullptr: no script in memory
  size_t streamSize = 0;
  uint32_t loads = 0;               // changes with every load and release
  std::string loadError;            // why the last LoadScript failed
  // Label positions found so far in the script in memory (its bytes never
  // change), so that a Goto loop does not walk the stream every time.
  std::unordered_map<std::string, int64_t> labelCache;
  // Block skips found so far, by If position * 256 + block id.
  std::unordered_map<uint64_t, int64_t> blockCache;

  uint32_t position = 0;
  uint32_t repeatCount = 0;
  // Instructions the latest frame step of script mode executed; a step
  // stopped by the endless-loop guard leaves kStepInstructionLimit.
  uint32_t stepInstructions = 0;
  int32_t conditionFlag = 0;
  int32_t messageNumber = 0;
  // The message number belongs to this script: a MessageNumber of it has run
  // or a loaded save restored it. Until then there is no current message to
  // mark as read (not number 0, nor the number the previous script ended on).
  bool messageNumbered = false;
  // The next page's text is laid out whole, not typed: a page the reader
  // rolled back to has been read.
  bool showPageWhole = false;
  int16_t dayPhase = 0;
  int32_t windowShown = 0;
  int32_t clickMarkShown = 0;

  ScriptVariables variables;
  SystemData systemData;
  ChoiceState choice;
  GameData gameData;
  CommandTable commands;
  std::unique_ptr<ScriptHooks> hooks;  // SetScriptHooks

  // The last fault that stopped a scene (UTF-8), and where the last halting
  // notice was printed, so that it is printed once.
  std::string lastFault;
  int64_t haltNoticeAt = -1;
  uint32_t haltNoticeLoad = 0;
};

// The interpreter's own instructions, with every display, sound and text
// command as an entry that moves past its operands and goes on or ends the
// step as that command does when it completes at once. The commands' owners
// replace their entries.
CommandTable DefaultCommandTable();
