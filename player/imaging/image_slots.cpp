#include "player/imaging/image_slots.h"

#include "player/imaging/screen_units.h"

int CreateImageSlot(ImageSlots& slots, int32_t index, int32_t virtualWidth, int32_t virtualHeight,
                    bool withAlpha, uint32_t& errorFlags) {
  if (index < 0 || index >= kImageSlotCount) {
    errorFlags |= kImageSlotErrorFlag;
    return 0;
  }
  auto image = std::make_unique<Image>();
  const int32_t w = ToTargetX(virtualWidth);
  const int32_t h = ToTargetY(virtualHeight);
  const bool ok = w > 0 && h > 0 &&
                  image->Allocate(static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                  withAlpha ? kImageRgb565Alpha : kImageRgb565);
  if (ok) {
    image->virtualWidth = ToVirtualX(w);
    image->virtualHeight = ToVirtualY(h);
  }
  slots.slot[static_cast<size_t>(index)] = std::move(image);
  return ok ? 1 : 0;
}

void FreeImageSlot(ImageSlots& slots, int32_t index) {
  if (index >= 0 && index < kImageSlotCount) slots.slot[static_cast<size_t>(index)].reset();
}

void FreeAllImageSlots(ImageSlots& slots) {
  for (auto& s : slots.slot) s.reset();
}
