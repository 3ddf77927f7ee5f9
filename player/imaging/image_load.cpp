/*
 * Fills one image slot from the graphics pack. It reuses a kept picture of the same member when
 * one is shelved and decodes otherwise; a failure leaves a picture without pixels and raises an
 * error flag.
 */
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
  // Freeing first means this slot's old picture can itself be shelved, then taken back just below
  // when the same member is reloaded.
  FreeImageSlot(slots, index);
  auto& slot = slots.slot[static_cast<size_t>(index)];
  char member[64];
  const bool named = name != nullptr && ImageRecordName(name, member);
  if (named) slot = TakeKeptPicture(slots, member);
  if (!slot) {
    slot = std::make_unique<Image>();
    if (!named || DecodeImageRecord(*slot, member, packPath, reader, nullptr, nullptr) == 0) {
      // The slot keeps a picture without pixels; the player ends at the next
      // frame.
      slot->Clear();
      errorFlags |= kImageLoadErrorFlag;
      return 0;
    }
  }
  if (trimX != nullptr) *trimX = slot->trimX;
  if (trimY != nullptr) *trimY = slot->trimY;
  return 1;
}
