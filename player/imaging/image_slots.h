// The 256 numbered image slots. A slot owns its picture; a picture that could
// not be loaded stays in its slot without pixels and draws nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/image.h"

class PackReader;

constexpr int32_t kImageSlotCount = 256;

// ErrorFlags bits raised by the image slots; any nonzero value ends the player
// at the next frame.
constexpr uint32_t kImageSlotErrorFlag = 0x00800000u;
constexpr uint32_t kImageLoadErrorFlag = 0x80000000u;

struct ImageSlots {
  std::array<std::unique_ptr<Image>, kImageSlotCount> slot;
  // While one scene is replaced by another (KeepFreedPictures until
  // DropKeptPictures), the pictures of the graphics pack freed from their
  // slots wait here unchanged, and a load of the same member takes its
  // picture back instead of decoding it again.
  bool keepingFreed = false;
  std::vector<std::unique_ptr<Image>> kept;

  // The slot's picture, or nullptr for an empty slot or a number out of range.
  Image* Get(int32_t index) const {
    return index >= 0 && index < kImageSlotCount ? slot[static_cast<size_t>(index)].get() : nullptr;
  }
};

// Replaces the slot's picture by the member name (its extension made ".rbp")
// of the graphics pack. On failure the slot holds a picture without pixels and
// kImageLoadErrorFlag is raised. Returns 1 on success, 0 on failure.
int LoadImageSlot(ImageSlots& slots, int32_t index, const char* name, PackReader& reader,
                  const std::string& packPath, uint32_t& errorFlags, int32_t* trimX,
                  int32_t* trimY);

// Replaces the slot's picture by a blank one of the virtual size (converted
// to target pixels), format 24 with alpha, else 16. A slot number out of range
// raises kImageSlotErrorFlag and does nothing else. Returns 0 when the picture
// could not be allocated (the slot then holds a picture without pixels).
int CreateImageSlot(ImageSlots& slots, int32_t index, int32_t virtualWidth, int32_t virtualHeight,
                    bool withAlpha, uint32_t& errorFlags);

void FreeImageSlot(ImageSlots& slots, int32_t index);
void FreeAllImageSlots(ImageSlots& slots);

void KeepFreedPictures(ImageSlots& slots);
// Frees the pictures kept and not taken back, and ends keeping.
void DropKeptPictures(ImageSlots& slots);
// The kept picture of that member (as the graphics pack names it, letter case
// aside), taken off the shelf; nullptr when none is kept.
std::unique_ptr<Image> TakeKeptPicture(ImageSlots& slots, const char* member);
