// The interpreter's own instructions, as entries of the command table.
#pragma once

#include "player/script/script_state.h"

StepFlow CommandIf(Engine&, ScriptState&, const Instruction&);
StepFlow CommandMessageNumber(Engine&, ScriptState&, const Instruction&);
StepFlow CommandSetDayPhase(Engine&, ScriptState&, const Instruction&);
StepFlow CommandRandom(Engine&, ScriptState&, const Instruction&);
StepFlow CommandJumpScript(Engine&, ScriptState&, const Instruction&);
StepFlow CommandGoto(Engine&, ScriptState&, const Instruction&);
StepFlow CommandCalc(Engine&, ScriptState&, const Instruction&);
StepFlow CommandCopyVariable(Engine&, ScriptState&, const Instruction&);
StepFlow CommandAddVariable(Engine&, ScriptState&, const Instruction&);
StepFlow CommandCompare(Engine&, ScriptState&, const Instruction&);
// Labels, EndIf and the codes without an effect.
StepFlow CommandSkip(Engine&, ScriptState&, const Instruction&);
// Codes that are not executed: the position stays and the step ends.
StepFlow CommandHalt(Engine&, ScriptState&, const Instruction&);
// Choice records.
StepFlow CommandChoiceBegin(Engine&, ScriptState&, const Instruction&);
StepFlow CommandChoiceLabel(Engine&, ScriptState&, const Instruction&);
StepFlow CommandChoiceText(Engine&, ScriptState&, const Instruction&);
