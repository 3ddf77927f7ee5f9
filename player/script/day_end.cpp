// The end of a day: on to the map, to the alarm panel, or straight on.
#include "player/core/engine.h"
#include "player/imaging/image_slots.h"
#include "player/scene/scene.h"
#include "player/script/scene_commands.h"

namespace {

constexpr int32_t kPanelX = 392, kPanelY = 232, kPanelW = 392, kPanelH = 320, kPanelDepth = 32;
constexpr int32_t kButtonSourceX = 393, kButtonW = 224, kButtonH = 40, kButtonDepth = 24;
constexpr int32_t kButtonX = 528;
constexpr int32_t kButtonY[3] = {324, 396, 464};

}  // namespace

void SceneCommands::BuildAlarmPanel(Engine& engine, Scene& scene) {
  if (!LoadPicture(engine, kSlotAlarmPanel, "system\\alarm_chip00", nullptr, nullptr)) return;
  CreateImageLayer(scene, kAlarmPanelLayer, kSlotAlarmPanel, 0, 0, kPanelW, kPanelH, kPanelX,
                   kPanelY, 0, 0, kPanelDepth);
  for (int32_t i = 0; i < 3; ++i) {
    CreateImageLayer(scene, kAlarmButtonLayer + i, kSlotAlarmPanel, kButtonSourceX,
                     kButtonH * i, kButtonW, kButtonH, kButtonX, kButtonY[i], 0, 0,
                     kButtonDepth);
  }
}

StepFlow SceneCommands::DayEnd(Engine& engine, ScriptState& s, const Instruction& ins) {
  if (ins.repeat == 0 && services_.stopWeather) services_.stopWeather(engine);
  const uint16_t operand = ins.U16(1);
  if (operand == 0 && (s.dayPhase == 0 || s.dayPhase == 2)) {
    HideWindow(engine);
    if (services_.takeSnapshot) services_.takeSnapshot(engine);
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
