// The message window: the box at the bottom of the screen in which the
// scenario's lines appear. It owns the window's layers (cut from one sheet
// picture), the page of glyph cells with its typewriter, the page wait that
// decides when the reader has finished a page, the window buttons and the
// text log. Its cells are drawn onto the back buffer after composition, only
// where something changed beneath them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "player/scene/scene.h"
#include "player/text/glyph_cell.h"
#include "player/text/message_window_services.h"
#include "player/text/text_log.h"

class Engine;
struct GlyphBitmap;
class MessageFont;

// Image slot of the window sheet and the layer slots of the window's parts.
constexpr int32_t kMessageSheetSlot = 255;
inline constexpr const char* kMessageSheetName = "AdvData\\GRP\\SYSTEM\\Messwin.tqz";
enum MessageWindowLayer : int32_t {
  kLayerWindowFrame = 500,
  kLayerWindowBody = 501,
  kLayerWindowButton1 = 502,  // .. 505 for buttons 1-4
  kLayerWindowDecoration1 = 506,
  kLayerWindowDecoration2 = 507,
  kLayerWindowHideButton = 508,
  kLayerClickMark = 509,
  kLayerButtonHint = 510,
};

// The window, the name and text origins and the areas the reader taps, in
// virtual units.
constexpr int32_t kWindowX = 6, kWindowY = 380, kWindowW = 736, kWindowH = 208;
constexpr int32_t kTextAreaX = 6, kTextAreaY = 418, kTextAreaW = 736, kTextAreaH = 170;
constexpr int32_t kTextOriginX = 38, kTextOriginY = 76;  // from the window's corner
constexpr int32_t kNameCentreX = 128, kNameOriginY = 12;
constexpr uint32_t kTextWhite = 0xFFFFFF;
constexpr uint32_t kNameColour = 0xF0FFD0;        // red 208, green 255, blue 240 (0x00BBGGRR)
constexpr uint32_t kLoggedTextColour = 0xCCCCCC;  // light grey
constexpr int32_t kRubyMax = 32;

struct RubyState {
  bool inRuby = false;
  int32_t baseCount = 0;
  int32_t rubyCount = 0;
  std::array<uint16_t, kRubyMax> ruby{};
  int32_t startX = 0;  // target pixels
  int32_t y = 0;
};

struct MessageWindow : ComposeOverlay {
  MessageWindow(Engine& engine, Scene& scene, std::unique_ptr<MessageWindowServices> services);
  ~MessageWindow() override;
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  // Composition's calls: before it, every cell of the page shown that a
  // dirty rectangle touches is marked and its whole cell recomposed; after
  // it, the marked cells are drawn.
  void BeforeCompose(DirtyRectList& dirty) override;
  void AfterCompose(const Surface& backBuffer) override;

  Engine& engine;
  Scene& scene;
  std::unique_ptr<MessageWindowServices> services;
  // The font the cells are drawn in (the engine's) and the window's own
  // bitmap that characters are rasterised into.
  MessageFont* font = nullptr;
  std::unique_ptr<GlyphBitmap> bitmap;

  // The page.
  std::array<GlyphCell, kPageCellCount> cells{};
  int32_t cellCount = 0;
  // Window position in thousandths of a target pixel; size in target pixels.
  int64_t windowX1000 = 0;
  int64_t windowY1000 = 0;
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  int32_t originX = 0;  // target pixels
  int32_t originY = 0;
  int32_t penX = 0;
  int32_t penY = 0;
  int32_t charSpacing = 0;  // virtual
  int32_t lineSpacing = 14;
  int32_t fontSize = 28;
  int32_t sizePercent = 100;
  int32_t charsPerLine = 24;
  int32_t lines = 3;  // not enforced
  int32_t lineChars = 0;
  int32_t pageLines = 0;
  std::string text;    // the text being typed
  size_t laidOut = 0;  // bytes of it laid out
  uint32_t nextCharTime = 0;
  int32_t speedFactor = 1;
  bool instant = false;
  // This page is laid out at once (a page rolled back to); the next page
  // types again.
  bool wholePage = false;
  uint32_t textColour = kTextWhite;
  bool textShown = false;
  bool hiddenByReader = false;
  bool logOpen = false;
  int32_t logIndex = -1;
  RubyState ruby;
  TextLog log;

  // The engine's message state: read and written by the script and saves.
  bool windowShown = false;
  std::string speakerName;  // at most 31 bytes
  std::string lastText;     // the last Text's text (255 bytes) and speaker
  std::string lastSpeaker;
  std::string voiceName;   // the current voice (63 bytes)
  uint32_t autoClock = 0;  // the automatic advance counts from here
  bool voicePlayed = false;
  bool voicePlaying = false;
  int32_t highlight = -1;  // -1 none, 0 hide button, 1-4 buttons
  bool buttonsUpToDate = false;
  bool clickMark = false;
};

// Holds the message window while a game is in progress; the engine's
// pointer names the window held here, or none.
class MessageWindowSlot {
 public:
  explicit MessageWindowSlot(Engine& engine) : engine_(engine) {}
  // The window goes, and the engine's pointer with it; its layers go with
  // the scene.
  ~MessageWindowSlot();
  MessageWindowSlot(const MessageWindowSlot&) = delete;
  MessageWindowSlot& operator=(const MessageWindowSlot&) = delete;

  // Releases the window held, loads the sheet, creates the window's layers
  // hidden and a fresh window with an empty log; composition draws its text.
  MessageWindow& Build(Scene& scene, std::unique_ptr<MessageWindowServices> services);
  // Removes the layers, frees the sheet and the window.
  void Release();

 private:
  Engine& engine_;
  std::unique_ptr<MessageWindow> window_;
};

void ShowMessageWindow(MessageWindow& w);
void HideMessageWindow(MessageWindow& w);
// The body's opacity from WINDOW_TRANS and the transparency switch.
void ApplyWindowTransparency(MessageWindow& w);

// Typewriter. origin in virtual units from the window's corner; size virtual.
void StartMessage(MessageWindow& w, const char* text, int32_t originX, int32_t originY,
                  int32_t size, uint32_t colour);
// One pass; 1 when the whole text is laid out (or the page is full).
int32_t TypeText(MessageWindow& w, int32_t speed);
void DrawSpeakerName(MessageWindow& w, const char* name);
// The script's Text: StartMessage at the text origin, size 28, white.
void StartPageText(MessageWindow& w, const char* text);
// Lays the kept name and text out at once (the page under a choice).
void RedrawLastMessage(MessageWindow& w, const char* speaker, const char* text);
void ClearMessage(MessageWindow& w);
// A page's text as the typewriter shows it, as plain Shift-JIS: the line
// breaks and spaces the layout drops are gone, and of "｛ruby／base｝" only
// the base is kept.
std::string PlainPageText(const std::string& text);

void SetClickMark(MessageWindow& w, bool on);
void HighlightButton(MessageWindow& w, int32_t button);
int32_t HandleWindowButtons(MessageWindow& w);
// One execution of the page wait; repeat is the script's repeat count of the
// command (0 on the first). 1 when the reader advanced.
int32_t RunPageWait(MessageWindow& w, int32_t repeat);

// The cells drawn now: the log page shown, or the page.
GlyphCell* ShownCells(MessageWindow& w, int32_t* count);
// Sets draw state 1 on every shown cell below state 2 that touches a
// rectangle to compose.
void MarkCellsForRedraw(MessageWindow& w, const DirtyRectList& dirty);
// Draws every shown cell whose draw state is not 0 and sets it to 0.
void DrawCells(MessageWindow& w, const Surface& backBuffer);

// Skip mode, held with the input settings.
bool SkipModeOn(const Engine& engine);
void SetSkipMode(Engine& engine, bool on);
