// The end of a day: on to the map, to the alarm panel, or straight on.
#include "player/core/engine.h"
#include "player/imaging/image_slots.h"
#include "player/scene/scene.h"
#include "player/script/scene_commands.h"
#include "player/script/alarm_panel.h"

// The panel's layout belongs to the alarm screen, which highlights the same
// buttons; the picture is loaded here so that a missing one is reported like
// every picture of the script.
void SceneCommands::BuildAlarmPanel(Engine& engine, Scene& scene) {
  if (!LoadPicture(engine, kSlotAlarmPanel, "system\\alarm_chip00", nullptr, nullptr)) return;
  ShowAlarmPanel(scene);
}

StepFlow SceneCommands::DayEnd(Engine& engine, ScriptState& s, const Instruction& ins) {
  if (ins.repeat == 0) connections_.StopWeather(engine);
  const uint16_t operand = ins.U16(1);
  if (operand == 0 && (s.dayPhase == 0 || s.dayPhase == 2)) {
    HideWindow(engine);
    connections_.TakeSnapshot(engine);
    if (s.dayPhase == 0) {
      engine.mode = kModeMap;
      engine.subState = 0;
      s.position = ins.next;
      return StepFlow::kLeaveNow;
    }
    // The alarm screen resumes the script at "fast", "normal" or "slow"; the
    // position stays on this instruction until then. The overlay of figure
    // slot 1 goes, its name stays recorded.
    if (Scene* scene = SceneOf(engine)) {
      FreeLayer(*scene, kSlotFigureOverlay + 1, true);
      FreeImageSlot(scene->images, kSlotFigureOverlay + 1);
      BuildAlarmPanel(engine, *scene);
    }
    engine.mode = kModeAlarm;
    engine.subState = 0;
    return StepFlow::kLeaveNow;
  }
  s.position = ins.next;
  return StepFlow::kGoOn;
}
