// The script interpreter: loading a scene's script, the per-frame step of
// script mode, label search and block skip, the start of a new game, the
// return to the title, and the one way a scene stops on a fault.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "player/script/script_state.h"

class Engine;

// Replaces the script in memory by "AdvData\mes\" + name + ".mes": the name
// is recorded, its base name added to the seen-script list, the effect
// channel stopped, and cells (99, 251) (seen before) and (99, 17)
// (TEXT_CUT_MODE) written. 1 on success; 0 when the member cannot be read or
// the name does not fit, and no script is then in memory (the next step
// stops the scene naming why).
int32_t LoadScript(Engine& engine, const char* name);

// Why a saved game could not resume the script at the position: the script
// cannot be read, or the position is not the start of an instruction the
// walk from position 0 reaches. Empty when it can. Reads the script without
// touching the one in memory.
std::string ResumeFault(Engine& engine, const char* name, uint32_t position);

// One frame of script mode: executes instructions until one waits, ends the
// step or leaves it at once. Faults stop the scene (StopScene). Returns 1.
int32_t RunScriptStep(Engine& engine);

// Position of the first Label whose text equals the label (EqualNoCase),
// walking from position 0; -1 when the walk reaches the end of the stream or
// a code it cannot pass first.
int64_t FindLabel(ScriptState& state, const char* label);

// Position just after the first EndIf at or after position whose byte 2 is
// the id; -1 when there is none before the walk stops. Like FindLabel, it
// keeps its answers for the script in memory, so that a loop through a long
// block does not walk it every time.
int64_t SkipBlock(ScriptState& state, uint8_t id, uint32_t position);

// Moves the position to the label, or stops the scene naming what jumped
// (Goto, a choice, a screen) and returns false.
bool JumpToLabel(Engine& engine, const char* label, const char* what);

// Clears the script and scene state, builds a fresh message window (through
// the hooks) and enters script mode; the caller then loads the first scene.
void StartNewGame(Engine& engine);

// Releases everything the scene holds, clears the script state and the scene
// variables, redraws the screen and enters the title (mode 0, sub-state 5).
void ReturnToTitle(Engine& engine);

// Stops the scene on a fault that the scripts never cause: one message naming
// the script, the position and the fault (standard error and a message box),
// then back to the title. The program goes on.
void StopScene(Engine& engine, const std::string& script, uint32_t position,
               const std::string& fault);

// One notice on standard error naming the current script and position, for
// operands that are clamped or ignored.
void ScriptNotice(Engine& engine, const std::string& text);

// Gives the script its hooks; every script start, new game and return to the
// title calls them, so they are set before the first.
void SetScriptHooks(Engine& engine, std::unique_ptr<ScriptHooks> hooks);

// Reads the game data from the data folder when it has its own tables and
// registers script mode (99) and the end of the story (81) with the engine.
void InstallScriptEngine(Engine& engine);

// Names in messages: Shift-JIS data text shown as UTF-8.
std::string QuotedName(const char* sjis);
