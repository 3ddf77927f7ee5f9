/*
 * Creates, frees and shelves the pictures of the numbered slots. While keeping is on, a freed
 * picture with pixels and a name moves to the kept list instead of being destroyed, and
 * TakeKeptPicture hands it back by name.
 */
#include "player/imaging/image_slots.h"

#include "common/sjis_string.h"
#include "player/imaging/screen_units.h"

int CreateImageSlot(ImageSlots& slots, int32_t index, int32_t virtualWidth, int32_t virtualHeight,
                    bool withAlpha, uint32_t& errorFlags) {
  if (index < 0 || index >= kImageSlotCount) {
    errorFlags |= kImageSlotErrorFlag;
    return 0;
  }
  auto image = std::make_unique<Image>();
  // Converting to target pixels and back records the virtual size the pixels really cover: 801
  // becomes 640 pixels, then 800.
  const int32_t w = ToTargetX(virtualWidth);
  const int32_t h = ToTargetY(virtualHeight);
  const bool ok = w > 0 && h > 0 &&
                  image->Allocate(static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                  withAlpha ? kImageRgb565Alpha : kImageRgb565);
  if (ok) {
    image->virtualWidth = ToVirtualX(w);
    image->virtualHeight = ToVirtualY(h);
  }
  // The slot is replaced even when allocation failed, leaving a picture without pixels.
  FreeImageSlot(slots, index);
  slots.slot[static_cast<size_t>(index)] = std::move(image);
  return ok ? 1 : 0;
}

namespace {

void Free(ImageSlots& slots, std::unique_ptr<Image>& image) {
  if (slots.keepingFreed && image && image->HasPixels() && image->name[0] != '\0') {
    slots.kept.push_back(std::move(image));
  }
  image.reset();
}

}  // namespace

void FreeImageSlot(ImageSlots& slots, int32_t index) {
  if (index >= 0 && index < kImageSlotCount) Free(slots, slots.slot[static_cast<size_t>(index)]);
}

void FreeAllImageSlots(ImageSlots& slots) {
  for (auto& s : slots.slot) Free(slots, s);
}

void KeepFreedPictures(ImageSlots& slots) {
  slots.keepingFreed = true;
}

void DropKeptPictures(ImageSlots& slots) {
  slots.keepingFreed = false;
  slots.kept.clear();
}

std::unique_ptr<Image> TakeKeptPicture(ImageSlots& slots, const char* member) {
  for (auto it = slots.kept.begin(); it != slots.kept.end(); ++it) {
    // Letter case is ignored and the first match is taken; a second kept picture of the same name
    // stays shelved.
    if (!EqualNoCase((*it)->name, member)) continue;
    std::unique_ptr<Image> image = std::move(*it);
    slots.kept.erase(it);
    return image;
  }
  return nullptr;
}
