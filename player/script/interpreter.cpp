/*
 * Loads a script member from the script pack and runs its instruction stream one step per frame.
 * RunScriptStep decodes the instruction at the current position and dispatches it through the
 * command table. It keeps going while handlers say to, up to a per-step limit. A repeat count
 * tells handlers whether they run an instruction for the first time. Labels and block ends are
 * found by scans that are cached until the next load or release. Faults show a message box and
 * send the engine back to the title.
 */
#include "player/script/interpreter.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "common/file_io.h"
#include "common/format_text.h"
#include "common/host_path.h"
#include "common/little_endian.h"
#include "common/sjis_string.h"
#include "player/core/engine.h"
#include "player/imaging/screen_units.h"
#include "player/resources/data_folder_check.h"
#include "player/script/commands.h"

namespace {

constexpr const char* kFaultCaption = "Script error";

// Cached label and block positions belong to the old stream, so both caches go. The load counter
// rises so RunScriptStep notices any load or release and restarts the repeat count.
void ReleaseScript(ScriptState& s) {
  s.file.reset();
  s.fileSize = 0;
  s.stream = nullptr;
  s.streamSize = 0;
  s.labelCache.clear();
  s.blockCache.clear();
  ++s.loads;
}

// The state a new game and the title start from.
void ClearSceneState(ScriptState& s) {
  // The system data and hooks are kept; each caller resets the window and the click mark itself.
  ReleaseScript(s);
  s.name[0] = 0;
  s.loadError.clear();
  s.position = 0;
  s.repeatCount = 0;
  s.messageNumber = 0;
  s.messageNumbered = false;
  s.dayPhase = 0;
  s.choice = ChoiceState{};
  s.variables.ClearSceneVariables();
}

// Opcode 7, for example, gives "0x07".
std::string Hex(uint8_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", code);
  return text;
}

}  // namespace

// The reason is the pack's own error when it has one, otherwise that the member is not in the
// script pack.
std::unique_ptr<uint8_t[]> ScriptHooks::ReadScript(Engine& engine, const char* member,
                                                   size_t* size, std::string* why) {
  auto bytes = PackRead(pack_, engine.paths.scriptPack, member, size);
  if (!bytes) {
    *why = !pack_.error().empty() ? pack_.error() : "it is not in " + engine.paths.scriptPack;
  }
  return bytes;
}

uint32_t ScriptHooks::Random(Engine&) {
  return static_cast<uint32_t>(std::rand());
}

// InstallScriptEngine may replace the built-in game data when the data folder has its own.
ScriptState::ScriptState()
    : gameData(BuiltInGameData()),
      commands(DefaultCommandTable()) {}

std::string QuotedName(const char* sjis) {
  // Appended piece by piece, as GCC 12 warns falsely (-Wrestrict) about a
  // literal added to a temporary string.
  std::string text = "\"";
  text += SjisToUtf8(sjis);
  text += '"';
  return text;
}

namespace {

// A script member read whole, with where its instruction stream starts.
struct ScriptFile {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  size_t head = 0;  // the stream starts here
};

// The script of the name from the pack; false with *why (the whole reason
// for the reader) when it cannot be read or its head runs past its end.
bool ReadScriptFile(Engine& engine, const char* name, ScriptFile* file, std::string* why) {
  ScriptState& s = *engine.script;
  // A name of kScriptNameSize bytes or more is refused before any read.
  if (StringLength(name) >= kScriptNameSize) {
    *why = "the script name " + QuotedName(name) + " is longer than " +
           std::to_string(kScriptNameSize - 1) + " bytes";
    return false;
  }
  const std::string member = FormatString("AdvData\\mes\\%s.mes", name);
  std::string fault;
  file->bytes = s.hooks->ReadScript(engine, member.c_str(), &file->size, &fault);
  if (!file->bytes) {
    *why = "the script " + QuotedName(member.c_str()) + " cannot be read (" + fault + "); " +
           kConvertAgainAdvice;
    return false;
  }
  // The first four bytes count four-byte entries ahead of the stream: a count of 3 puts the head
  // at 16. A file under 4 bytes gets an impossible head, and 64-bit arithmetic keeps a huge count
  // from wrapping, so both fail the test below.
  const uint64_t head = file->size >= 4 ? 4 + 4 * uint64_t{ReadU32(file->bytes.get())} : UINT64_MAX;
  if (head > file->size) {
    *why = "the script " + QuotedName(member.c_str()) + " is damaged (its head runs past " +
           std::to_string(file->size) + " bytes); " + kConvertAgainAdvice;
    return false;
  }
  file->head = static_cast<size_t>(head);
  return true;
}

}  // namespace

int32_t LoadScript(Engine& engine, const char* given) {
  ScriptState& s = *engine.script;
  // The name may lie in the script buffer that is about to be released.
  const std::string nameCopy = given;
  const char* name = nameCopy.c_str();
  // The name is recorded even when loading fails, so the fault that follows names it.
  StringCopyBounded(s.name, sizeof s.name, name);
  const char* base = BaseName(name);
  // Seen-before is read before the name is added, so a script's first load sets the cell to 0.
  const bool seenBefore = s.systemData.IsSeen(SeenList::kScripts, base);
  s.systemData.AddSeenName(SeenList::kScripts, base);
  s.hooks->StopSceneEffect(engine);
  ReleaseScript(s);
  s.position = 0;
  s.repeatCount = 0;
  s.messageNumbered = false;

  ScriptFile file;
  // On failure the stream stays null and loadError holds the reason, which the next RunScriptStep
  // reports when it stops the scene.
  if (!ReadScriptFile(engine, name, &file, &s.loadError)) return 0;
  s.file = std::move(file.bytes);
  s.fileSize = file.size;
  s.stream = s.file.get() + file.head;
  s.streamSize = file.size - file.head;
  s.loadError.clear();
  s.variables.Set(kCellSeenBefore, seenBefore ? 1 : 0);
  s.variables.Set(kCellTextCut, engine.settings.textCutMode != 0 ? 1 : 0);
  return 1;
}

// Returns an empty string for a resumable position: it must lie in the stream and be reached by
// walking whole instructions from 0. With instructions of 5 and 3 bytes, 0, 5 and 8 pass, and 6
// does not.
std::string ResumeFault(Engine& engine, const char* name, uint32_t position) {
  ScriptFile file;
  std::string why;
  if (!ReadScriptFile(engine, name, &file, &why)) return why;
  const uint8_t* stream = file.bytes.get() + file.head;
  const size_t size = file.size - file.head;
  if (position >= size) {
    return "its position " + std::to_string(position) + " lies beyond the end of the script " +
           QuotedName(name) + " (" + std::to_string(size) + " bytes)";
  }
  for (size_t p = 0; p < position;) {
    const size_t next = InstructionEnd(stream, size, p);
    if (next == p) break;
    p = next;
    if (p == position) return {};
  }
  if (position == 0) return {};
  return "its position " + std::to_string(position) +
         " is not the start of an instruction of the script " + QuotedName(name);
}

int64_t FindLabel(ScriptState& s, const char* label) {
  // Misses are cached as -1 too.
  const auto cached = s.labelCache.find(label);
  if (cached != s.labelCache.end()) return cached->second;
  int64_t found = -1;
  for (size_t p = 0; p < s.streamSize;) {
    const size_t next = InstructionEnd(s.stream, s.streamSize, p);
    if (next == p) break;
    // The label's name is the string after the opcode, compared without case; the first match
    // wins.
    if (s.stream[p] == kOpLabel &&
        EqualNoCase(reinterpret_cast<const char*>(s.stream + p + 1), label)) {
      found = static_cast<int64_t>(p);
      break;
    }
    p = next;
  }
  s.labelCache.emplace(label, found);
  return found;
}

int64_t SkipBlock(ScriptState& s, uint8_t id, uint32_t position) {
  // id fits in 8 bits, so position * 256 + id is unique for each pair.
  const uint64_t key = uint64_t{position} * 256 + id;
  const auto cached = s.blockCache.find(key);
  if (cached != s.blockCache.end()) return cached->second;
  int64_t found = -1;
  for (size_t p = position; p < s.streamSize;) {
    const size_t next = InstructionEnd(s.stream, s.streamSize, p);
    if (next == p) break;
    // The first end-if of this id at or after position wins; the result is the position just past
    // it.
    if (s.stream[p] == kOpEndIf && s.stream[p + 2] == id) {
      found = static_cast<int64_t>(next);
      break;
    }
    p = next;
  }
  s.blockCache.emplace(key, found);
  return found;
}

bool JumpToLabel(Engine& engine, const char* label, const char* what) {
  ScriptState& s = *engine.script;
  const int64_t target = FindLabel(s, label);
  // A missing label stops the scene and returns to the title, so a false result means no script is
  // left to continue.
  if (target < 0) {
    StopScene(engine, s.name, s.position,
              std::string(what) + " to the label " + QuotedName(label) +
                  ", which the script does not hold");
    return false;
  }
  s.position = static_cast<uint32_t>(target);
  return true;
}

int32_t RunScriptStep(Engine& engine) {
  ScriptState& s = *engine.script;
  uint32_t& executed = s.stepInstructions;
  // The count restarts each step, so the limit is per frame.
  executed = 0;
  if (!s.stream) {
    StopScene(engine, s.name, s.position,
              s.loadError.empty() ? "no script is loaded" : s.loadError);
    return 1;
  }
  bool goOn = true;
  while (goOn) {
    if (executed == kStepInstructionLimit) {
      StopScene(engine, s.name, s.position,
                std::to_string(kStepInstructionLimit) +
                    " instructions ran without one that waits (an endless loop)");
      return 1;
    }
    const uint32_t p = s.position;
    if (p >= s.streamSize) {
      StopScene(engine, s.name, p, "the script ends without a jump to another script");
      return 1;
    }
    Instruction ins;
    ins.bytes = s.stream + p;
    ins.position = p;
    ins.repeat = s.repeatCount;
    ins.next = p;
    // An opcode without a length leaves next at p; its handler must set the position itself.
    if (LayoutOf(ins.Opcode()) != OperandLayout::kNoLength) {
      ins.next = static_cast<uint32_t>(InstructionEnd(s.stream, s.streamSize, p));
      if (ins.next == p) {
        StopScene(engine, s.name, p,
                  "the script ends inside the instruction " + Hex(ins.Opcode()));
        return 1;
      }
    }
    ++executed;
    const uint32_t load = s.loads;
    const CommandHandler& command = s.commands[ins.Opcode()];
    // An opcode without a handler goes to CommandHalt.
    const StepFlow flow = command ? command(engine, s, ins) : CommandHalt(engine, s, ins);
    // Leaving at once skips the repeat count and the end of the step; a
    // fault or the return to the title leaves no script to go on with.
    if (flow == StepFlow::kLeaveNow || !s.stream) return 1;
    // Only kGoOn runs another instruction in the same step; any other flow ends it after the
    // repeat count is updated.
    goOn = flow == StepFlow::kGoOn;
    // A script loaded by this instruction starts afresh even at the position
    // the old one stood at.
    if (s.loads == load && s.position == p) {
      // An instruction that ends the step without moving runs again next frame with repeat 1, then
      // 2, until it moves on.
      ++s.repeatCount;
    } else {
      s.repeatCount = 0;
    }
  }
  // Reached only when the loop ends by a flow other than kGoOn, not after kLeaveNow or a fault.
  s.hooks->EndOfStep(engine);
  return 1;
}

void StartNewGame(Engine& engine) {
  ScriptState& s = *engine.script;
  ClearSceneState(s);
  // The fresh message window starts hidden.
  s.windowShown = 0;
  s.clickMarkShown = 0;
  s.hooks->ResetForNewGame(engine);
  engine.mode = kModeScript;
  engine.subState = 0;
}

void ReturnToTitle(Engine& engine) {
  ScriptState& s = *engine.script;
  // The scene is released through the hooks before the script state is cleared.
  s.hooks->ReleaseScene(engine);
  ClearSceneState(s);
  s.windowShown = 0;
  s.clickMarkShown = 0;
  engine.RequestRedraw(0, 0, kVirtualWidth, kVirtualHeight);
  engine.mode = kModeTitle;
  engine.subState = kTitleEntryState;
}

void StopScene(Engine& engine, const std::string& script, uint32_t position,
               const std::string& fault) {
  ScriptState& s = *engine.script;
  const std::string where =
      script.empty() ? std::string("no script") : "script " + QuotedName(script.c_str());
  s.lastFault = "The scene stopped: " + where + ", position " + std::to_string(position) + ": " +
                fault + ". Back to the title.";
  // Both backends also print the box's text on standard error.
  engine.platform().MessageBox(s.lastFault.c_str(), kFaultCaption);
  // ReturnToTitle releases the script, so a RunScriptStep in progress sees no stream and returns.
  ReturnToTitle(engine);
}

// Writes only to standard error; the script goes on.
void ScriptNotice(Engine& engine, const std::string& text) {
  const ScriptState& s = *engine.script;
  std::fprintf(stderr, "velvin: script %s, position %u: %s\n", QuotedName(s.name).c_str(),
               s.position, text.c_str());
}

void SetScriptHooks(Engine& engine, std::unique_ptr<ScriptHooks> hooks) {
  assert(hooks != nullptr);
  engine.script->hooks = std::move(hooks);
}

void InstallScriptEngine(Engine& engine) {
  // The profile engine caches one file: the game data is read only when the
  // data folder has tables of its own.
  if (!engine.paths.dataFolder.empty() &&
      FileExists((engine.paths.dataFolder + kGameDataFileName).c_str())) {
    engine.script->gameData = LoadGameData(engine.paths.dataFolder);
  }
  // Each frame in script mode runs one step.
  engine.SetModeHandler(kModeScript, [](Engine& e) { RunScriptStep(e); });
  // The end of the story goes back to the title screen's entry state.
  engine.SetModeHandler(kModeStoryEnd, [](Engine& e) {
    e.mode = kModeTitle;
    e.subState = kTitleEntryState;
  });
}
