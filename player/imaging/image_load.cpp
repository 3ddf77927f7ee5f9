#include "common/image_record.h"
#include "common/pack_reader.h"
#include "player/imaging/image_slots.h"

int LoadImageSlot(ImageSlots& slots, int32_t index, const char* name, PackReader& reader,
                  const std::string& packPath, uint32_t& errorFlags, int32_t* trimX,
                  int32_t* trimY) {
  if (trimX != nullptr) *trimX = 0;
  if (trimY != nullptr) *trimY = 0;
  if (index < 0 || index >= kImageSlotCount) {
    errorFlags |= kImageSlotErrorFlag;
    return 0;
  }
  auto& slot = slots.slot[static_cast<size_t>(index)];
  slot.reset();
  slot = std::make_unique<Image>();
  char member[64];
  int16_t h = 0, v = 0;
  if (name == nullptr || !ImageRecordName(name, member) ||
      DecodeImageRecord(*slot, member, packPath, reader, &h, &v) == 0) {
    // The slot keeps a picture without pixels; the player ends at the next
    // frame.
    slot->Clear();
    errorFlags |= kImageLoadErrorFlag;
    return 0;
  }
  if (trimX != nullptr) *trimX = h;
  if (trimY != nullptr) *trimY = v;
  return 1;
}
