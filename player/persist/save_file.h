// The save file: a fixed 26,984-byte image of one scene state followed by a
// small picture of the screen. The image is held as a plain record and turned
// into bytes (and back) field by field, little-endian, so that the file is the
// same on every host.
//
// Image layout:
//   0      "YMN0"                     25836  i32 message number
//   4      u32 thumbnail offset       25840  i32 weather kind
//   8      save time (20)             25844  i32 weather strength
//   28     scene heading (64)         25848  i32 condition flag
//   92     u32 mascot icon            25852  i32 message window shown
//   96     u32 script position        25856  i32 click-mark flag
//   100    u32 repeat count           25860  i32 music track (-1 none)
//   104    i16 day phase              25864  i32 music loop flag
//   106    script name (32)           25868  i32 effect number (-1 none)
//   138    voice name (64)            25872  i32 effect loop flag
//   202    speaker name (32)          25876  four figure records of 116 bytes
//   234    cells 0-12799, i16 each    26340  background name (32)
//   25834  i16 quick-save sequence    26372  i32 background x, 26376 y
//                                     26380  choice record (604 bytes)
// The thumbnail follows at the offset stored at 4: a 16-bit bitmap file
// whose rows run bottom to top, each pixel RGB565.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/image.h"
#include "player/script/script_state.h"
#include "player/script/script_variables.h"

constexpr size_t kSaveImageSize = 26984;
constexpr int32_t kSaveSlotCount = 500;      // ordinary slots 0-499
constexpr int32_t kQuickSaveSlot = 500;      // quick slots 500-502
constexpr int32_t kQuickSaveCount = 3;
constexpr int32_t kSavedFigureCount = 4;
constexpr size_t kSaveTimeSize = 20;
constexpr size_t kSceneHeadingSize = 64;
constexpr size_t kVoiceNameSize = 64;
constexpr size_t kSpeakerNameSize = 32;
constexpr size_t kFigureNameSize = 32;
constexpr size_t kBackgroundNameSize = 32;
constexpr size_t kBitmapHeaderSize = 54;
// Largest thumbnail side a reader accepts; the player makes 128 x 96.
constexpr int32_t kThumbnailSideMax = 1024;

// Byte offsets inside the image.
namespace save_at {
constexpr size_t kMagic = 0, kThumbnailOffset = 4, kTime = 8, kHeading = 28, kMascotIcon = 92,
                 kPosition = 96, kRepeat = 100, kDayPhase = 104, kScript = 106, kVoice = 138,
                 kSpeaker = 202, kCells = 234, kQuickSequence = 25834, kMessageNumber = 25836,
                 kWeatherKind = 25840, kWeatherStrength = 25844, kCondition = 25848,
                 kWindowShown = 25852, kClickMark = 25856, kMusicTrack = 25860,
                 kMusicLoop = 25864, kEffect = 25868, kEffectLoop = 25872, kFigures = 25876,
                 kFigureSize = 116, kBackground = 26340, kBackgroundX = 26372,
                 kBackgroundY = 26376, kChoice = 26380, kChoiceSize = 604;
}  // namespace save_at

// One figure slot as a save keeps it.
struct SavedFigure {
  int32_t shown = 0;
  char main[kFigureNameSize] = {};
  char overlay[kFigureNameSize] = {};
  int32_t x = 0;
  int32_t y = 0;
  int32_t mainTrimX = 0;
  int32_t mainTrimY = 0;
  int32_t overlayTrimX = 0;
  int32_t overlayTrimY = 0;
  int32_t zoom = 0;
  int32_t centreX = 0;
  int32_t centreY = 0;
  int32_t baseX = 0;
  int32_t baseY = 0;
  int32_t tall = 0;
};

struct SaveImage {
  char magic[4] = {'Y', 'M', 'N', '0'};
  uint32_t thumbnailOffset = kSaveImageSize;
  char time[kSaveTimeSize] = {};
  char heading[kSceneHeadingSize] = {};
  uint32_t mascotIcon = 0;
  uint32_t position = 0;
  uint32_t repeatCount = 0;
  int16_t dayPhase = 0;
  char script[kScriptNameSize] = {};
  char voice[kVoiceNameSize] = {};
  char speaker[kSpeakerNameSize] = {};
  std::array<int16_t, kSceneVariableCount> cells{};
  // Quick saves only: one more than the newest quick save's when it was
  // written (wrapping, never 0), so that two quick saves of the same second
  // are told apart. 0 in ordinary saves and in quick saves written before
  // the sequence was kept.
  int16_t quickSequence = 0;
  int32_t messageNumber = 0;
  int32_t weatherKind = 0;
  int32_t weatherStrength = 0;
  int32_t conditionFlag = 0;
  int32_t windowShown = 0;
  int32_t clickMark = 0;
  int32_t musicTrack = -1;
  int32_t musicLoop = 0;
  int32_t effect = -1;
  int32_t effectLoop = 0;
  SavedFigure figures[kSavedFigureCount];
  char background[kBackgroundNameSize] = {};
  int32_t backgroundX = 0;
  int32_t backgroundY = 0;
  ChoiceState choice;
};

// The 26,984 bytes of the image.
void EncodeSaveImage(const SaveImage& image, uint8_t* out);
// The image from the first 26,984 bytes; the caller checked the size.
void DecodeSaveImage(const uint8_t* in, SaveImage* image);

// Where the thumbnail lies in a save file.
struct ThumbnailPlace {
  size_t offset = 0;  // of the bitmap header
  int32_t width = 0;
  int32_t height = 0;
};

// Checks a whole save file before anything is taken from it: its size, the
// magic ("YMN" and a digit), a terminating zero in every text field and a
// thumbnail lying wholly inside the file. False with *why saying what is
// wrong.
bool CheckSaveFile(const uint8_t* data, size_t size, ThumbnailPlace* thumbnail, std::string* why);

// Why a save image that passed CheckSaveFile still holds no scene the player
// can restore, from its fields alone: a choice of more options than a choice
// holds, or a position or zoom beyond the 16-bit operands every scene is made
// of. Empty when there is none. (The script position and the picture names
// are checked against the game's data by the load.)
std::string SavedSceneFault(const SaveImage& image);

// A 16-bit bitmap file of w x h taken from top-down RGB565 pixels.
std::vector<uint8_t> EncodeThumbnail(const uint16_t* pixels, int32_t width, int32_t height);

// The save time "YYYY-MM-DD hh:mm:ss" packed into 32 bits:
// (year % 100) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | second / 2.
uint32_t PackSaveTime(const char* time);

// "save%z3.dat" with slot + 1; quick slots 500-502 give 501-503.
std::string SaveFileName(int32_t slot);

// What the save screens show of one file.
struct SaveSummary {
  uint32_t mascotIcon = 0;
  char script[kScriptNameSize] = {};
  uint32_t packedTime = 0;
  Image thumbnail;  // format 16, rows top to bottom
};

// The summary of the save file's bytes; false when CheckSaveFile refuses them.
bool ParseSaveSummary(const uint8_t* data, size_t size, SaveSummary* summary);
// Reads the save file at path. False when it is absent or fails CheckSaveFile
// (a file the loader would refuse is not offered).
bool ReadSaveSummary(const std::string& path, SaveSummary* summary);

// The index (0-2) of the newest quick save in the folder by the save time in
// its header, -1 when there is none. Saves of the same second are told apart
// by their sequences, and by the files' modification times when one of them
// has none.
int32_t NewestQuickSave(const std::string& saveFolder);
// Where the next quick save goes and the sequence it carries: slot 500 with
// none present, else the one after the newest, so that the three are
// overwritten oldest first.
struct QuickSaveTarget {
  int32_t slot = kQuickSaveSlot;
  int16_t sequence = 1;
};
QuickSaveTarget NextQuickSave(const std::string& saveFolder);

// Writes the save file (image then thumbnail) to a temporary name beside it,
// flushes and renames it over the old one. False with *why when anything
// failed; the old file is then as it was.
bool WriteSaveFile(const std::string& path, const SaveImage& image,
                   const std::vector<uint8_t>& thumbnail, std::string* why);
