// The script's display, sound, wait and system commands as command-table
// entries: the background and the pictures pasted onto it, the four figure
// slots with their main part and overlay, transitions and waits, music,
// effects, voices, movies and the end of a day. The records they keep (figure
// slots, background, sound numbers) are what a saved game stores.
//
// Whoever assembles the script engine owns one of these, fills the services
// and installs it. A service left empty does nothing; the save snapshot and
// the movie start are seams that their owners fill.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/pack_reader.h"
#include "player/core/game_mode.h"
#include "player/script/script_state.h"

class Engine;
class SoundRequests;
struct EffectEnv;
struct Image;
struct Scene;

// Image and layer slots of the scene plan.
constexpr int32_t kSlotCapture = 0;
constexpr int32_t kSlotAlarmPanel = 10;
constexpr int32_t kSlotOverlaySource = 18;
constexpr int32_t kSlotFigureOverlay = 20;  // + figure slot
constexpr int32_t kSlotFigureMain = 24;     // + figure slot
constexpr int32_t kSlotBackground = 28;
constexpr int32_t kDepthBackground = 48;
constexpr int32_t kFigureSlotCount = 4;
constexpr size_t kPictureNameSize = 32;  // at most 31 bytes


// The alarm panel a day's end builds for the alarm screen: the panel's layer
// and the three buttons' layers, all from image slot 10.
constexpr int32_t kAlarmPanelLayer = 10;
constexpr int32_t kAlarmButtonLayer = 11;  // 11, 12, 13

// Tints packed for TintImage: red in bits 0-7, green 8-15, blue 16-23.
constexpr uint32_t kNightTint = 75u | 86u << 8 | 93u << 16;
constexpr uint32_t kSunsetTint = 122u | 100u << 8 | 100u << 16;

struct FigureSlot {
  int32_t shown = 0;
  char mainName[kPictureNameSize] = {};
  char overlayName[kPictureNameSize] = {};
  int32_t currentX = 0, currentY = 0;
  int32_t mainTrimX = 0, mainTrimY = 0;
  int32_t overlayTrimX = 0, overlayTrimY = 0;
  int32_t zoom = 100;
  int32_t centreX = 0, centreY = 0;
  int32_t baseX = 0, baseY = 0;
  int32_t tall = 0;
};

struct BackgroundRecord {
  char name[kPictureNameSize] = {};
  int32_t x = 0, y = 0;
};

// The overlay source and its paste rectangle (not saved).
struct OverlayPaste {
  char source[kPictureNameSize] = {};
  int32_t destX = 0, destY = 0, srcX = 0, srcY = 0, width = 0, height = 0;
};

// A move in progress (BackgroundMove, FigureMove).
struct MoveState {
  int32_t startX = 0, startY = 0, targetX = 0, targetY = 0;
  uint32_t startTime = 0;
};

// What the scene commands reach beyond their records: the scene they draw
// in, the sound records, the voice, the weather, the message window, the
// save snapshot and movies. The game room's script player answers every one.
class SceneConnections {
 public:
  virtual ~SceneConnections() = default;

  virtual Scene* SceneOf(Engine&) = 0;
  // Numbered music and effects; null without sound.
  virtual SoundRequests* Sound(Engine&) = 0;
  // The script's Voice: an unforced request that makes the name current.
  virtual void RequestVoice(Engine&, const char* name) = 0;
  virtual void StopWeather(Engine&) = 0;
  // Shows or hides the message window (the script state's flag is kept by
  // the commands).
  virtual void ShowMessageWindow(Engine&) = 0;
  virtual void HideMessageWindow(Engine&) = 0;
  // The save snapshot at the first execution of Text and ChoiceShow and at
  // the end of a day.
  virtual void TakeSnapshot(Engine&) = 0;
  // Starts a movie (the file name after the last '\', from the data folder)
  // at the volume in percent, enlarged with interpolation when quality is 1.
  // False when it cannot start; the script then goes on.
  virtual bool StartMovie(Engine&, const std::string& file, int32_t volume, int32_t quality) = 0;
  // A page starts (the first execution of Text) with its speaker, empty when
  // none, and its text as the script gives it, markup included; a choice is
  // put up with its options. Both Shift-JIS, for the reader's text tools.
  virtual void PageStarted(Engine&, const std::string& speaker, const std::string& text) = 0;
  virtual void ChoiceShown(Engine&, const ChoiceState& choice) = 0;
};

class SceneCommands {
 public:
  explicit SceneCommands(SceneConnections& connections) : connections_(connections) {}
  SceneCommands(const SceneCommands&) = delete;
  SceneCommands& operator=(const SceneCommands&) = delete;

  // Replaces the table's entries of the commands this object runs; it must
  // outlive the table's use.
  void Install(CommandTable& table);
  SceneConnections& connections() { return connections_; }

  // The helpers other parts of the player call too.
  void ShowBackground(Engine& engine, const char* name);
  // The background shown at that position, as a move leaves it.
  void PlaceBackground(Engine& engine, int32_t x, int32_t y);
  void ShowFigure(Engine& engine, int32_t slot, const char* name);
  void ShowFigureOverlay(Engine& engine, int32_t slot, const char* name);
  void ClearScene(Engine& engine);
  // New game, title, a loaded game: the records back to their start and the
  // scene's slots of this plan released.
  void Release(Engine& engine);

  // Loads a picture name of the script ("AdvData\GRP\" + name + ".tqz"),
  // with the '@' and '*' suffixes turned into tints. A picture that cannot
  // be loaded is named on standard error and in a message box before the
  // image-load flag ends the program. 1 on success.
  int LoadPicture(Engine& engine, int32_t slot, const char* name, int32_t* trimX,
                  int32_t* trimY);
  // Whether the graphics pack holds the picture of that name (as LoadPicture
  // takes it), without loading it.
  bool HasPicture(Engine& engine, const char* name);

  std::array<FigureSlot, kFigureSlotCount> figures;
  BackgroundRecord background;
  OverlayPaste overlay;

 private:
  StepFlow Background(Engine&, ScriptState&, const Instruction&);
  StepFlow BackgroundMove(Engine&, ScriptState&, const Instruction&);
  StepFlow OverlaySource(Engine&, ScriptState&, const Instruction&);
  StepFlow OverlaySetup(Engine&, ScriptState&, const Instruction&);
  StepFlow OverlayPasteCommand(Engine&, ScriptState&, const Instruction&);
  StepFlow FigurePlace(Engine&, ScriptState&, const Instruction&);
  StepFlow FigureMove(Engine&, ScriptState&, const Instruction&);
  StepFlow Figure(Engine&, ScriptState&, const Instruction&);
  StepFlow FigureOverlay(Engine&, ScriptState&, const Instruction&);
  StepFlow FigureGroupOrFade(Engine&, ScriptState&, const Instruction&);
  StepFlow Effect(Engine&, ScriptState&, const Instruction&);
  StepFlow Wait(Engine&, ScriptState&, const Instruction&);
  StepFlow Music(Engine&, ScriptState&, const Instruction&);
  StepFlow StopMusic(Engine&, ScriptState&, const Instruction&);
  StepFlow SoundEffect(Engine&, ScriptState&, const Instruction&);
  StepFlow Voice(Engine&, ScriptState&, const Instruction&);
  StepFlow Movie(Engine&, ScriptState&, const Instruction&);
  StepFlow DayEnd(Engine&, ScriptState&, const Instruction&);
  StepFlow Speaker(Engine&, ScriptState&, const Instruction&);
  StepFlow Text(Engine&, ScriptState&, const Instruction&);
  StepFlow PageWait(Engine&, ScriptState&, const Instruction&);
  StepFlow ChoiceShow(Engine&, ScriptState&, const Instruction&);
  // One execution of the choice screen: the option chosen, or kChoiceNone.
  int32_t RunChoiceScreen(Engine&, ScriptState&, bool first);
  void BuildChoiceScreen(Engine&, ScriptState&, Scene&);
  void RemoveChoiceScreen(Scene&);
  void SetChoiceHighlight(Scene&, const ChoiceState&, int32_t selected);
  // Shows a hidden window; true when it was hidden (the command then leaves
  // the step and runs again next frame).
  bool ShowWindowFirst(Engine&, ScriptState&, const Instruction&);

  Scene* SceneOf(Engine& engine);
  void HideWindow(Engine& engine);
  // A figure slot operand above 3 is taken as 3, with a notice.
  int32_t FigureSlotOperand(Engine& engine, int32_t slot);
  void RemoveFigureMain(Scene& scene, int32_t slot);
  void RemoveFigureOverlay(Scene& scene, int32_t slot);
  void BuildAlarmPanel(Engine& engine, Scene& scene);
  EffectEnv EffectEnvFor(Engine& engine, bool first);

  SceneConnections& connections_;
  PackReader pack_;  // the graphics pack's table, read once
  MoveState move_;
  uint32_t waitStart_ = 0;
};

// The script's picture name as a pack member and the tint its suffixes ask
// for (0: none).
struct PictureRequest {
  std::string member;
  uint32_t tint = 0;
};
PictureRequest PictureRequestFor(const char* name);

// The opcode at a position of the loaded stream (0 past its end) and the
// position after that instruction (the position itself when it is not whole).
uint8_t OpcodeAt(const ScriptState& s, size_t position);
size_t NextOf(const ScriptState& s, size_t position);
// Skip mode, the skip key, a tap or a confirm key this frame: what ends a
// move early (the latches stay).
bool MoveInterrupted(const Engine& engine);

// Where the plates of a choice of that many options stand (virtual).
struct ChoiceLayout {
  int32_t left = 0, top = 0, spacing = 0;
};
ChoiceLayout ChoiceLayoutFor(int32_t count);

// One frame of a straight move that takes distance x msNum / msDen
// milliseconds: the position now, true when the move is over (its time is up
// or it was interrupted) and the position is the target.
bool MoveStep(const MoveState& move, uint32_t now, bool interrupted, int32_t msNum,
              int32_t msDen, int32_t* x, int32_t* y);
