/*
 * Pulls the shatter's mask and the fade-to-black background out of the graphics pack.
 * ParseShatterMask checks an image record's header and LZSS-unpacks one byte per mask pixel.
 * LoadShatterMask reads the pack member and passes it to the parser. StartShatterFromPack starts
 * the shatter with that mask, or with an empty one on failure. UseGraphicsPackForEffects stores
 * lambdas in an EffectEnv that call these with the given reader and a copy of the pack path, so
 * the effects never handle the pack themselves.
 */
#include "player/scene/effect_resources.h"

#include <memory>

#include "common/little_endian.h"
#include "common/lzss.h"
#include "common/pack_reader.h"
#include "player/imaging/image_slots.h"
#include "player/scene/scene.h"
#include "player/scene/screen_effects.h"

namespace {

// The header holds the type at offset 4, width at 8, height at 12 and two lengths at 28 and 32;
// the compressed plane starts after the header plus the length at 28.
constexpr size_t kRecordHeaderSize = 36;
constexpr uint32_t kRecordTypeJpegAlpha = 32;
// With each side capped here, a mask is at most 4096 x 4096 = 16,777,216 bytes.
constexpr uint32_t kLargestMaskSide = 4096;

}  // namespace

bool ParseShatterMask(const uint8_t* record, size_t size, std::vector<uint8_t>* mask,
                      int32_t* width, int32_t* height) {
  if (record == nullptr || size < kRecordHeaderSize) return false;
  if (ReadU32(record + 4) != kRecordTypeJpegAlpha) return false;
  const uint32_t w = ReadU32(record + 8), h = ReadU32(record + 12);
  // Both lengths are widened to 64 bits, so the sum checked below cannot wrap.
  const uint64_t payload = ReadU32(record + 28), packed = ReadU32(record + 32);
  // Rejects empty or oversized masks before anything is allocated.
  if (w == 0 || h == 0 || w > kLargestMaskSide || h > kLargestMaskSide) return false;
  // Example: size 100, payload 20, packed 50 gives 36 + 20 + 50 = 106 > 100, so the record is
  // refused.
  if (kRecordHeaderSize + payload + packed > size) return false;
  mask->assign(size_t{w} * h, 0);
  const size_t got = LzssDecode(mask->data(), mask->size(), record + kRecordHeaderSize + payload,
                                static_cast<size_t>(packed));
  // A decode that yields fewer than w x h bytes is a failure; width and height are left untouched
  // and the mask is emptied.
  if (got != mask->size()) {
    mask->clear();
    return false;
  }
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

bool LoadShatterMask(PackReader& reader, const std::string& packPath, std::vector<uint8_t>* mask,
                     int32_t* width, int32_t* height) {
  size_t size = 0;
  // PackRead gives null when the member cannot be read, and sets size to the record's length
  // otherwise.
  std::unique_ptr<uint8_t[]> record = PackRead(reader, packPath, kShatterMaskMember, &size);
  return record != nullptr && ParseShatterMask(record.get(), size, mask, width, height);
}

void StartShatterFromPack(Scene& scene, int32_t kind, PackReader& reader,
                          const std::string& packPath) {
  std::vector<uint8_t> mask;
  int32_t w = 0, h = 0;
  // An empty mask makes StartShatter capture the screen without starting a wipe.
  if (!LoadShatterMask(reader, packPath, &mask, &w, &h)) mask.clear();
  StartShatter(scene, kind, std::move(mask), w, h);
}

void ShowBackgroundPicture(Scene& scene, const char* name, PackReader& reader,
                           const std::string& packPath, uint32_t& errorFlags) {
  // Slot 28 is also the slot SceneBackgroundSlotFilled checks.
  constexpr int32_t kBackgroundSlot = 28;
  constexpr int32_t kBackgroundPriority = 48;
  LoadImageSlot(scene.images, kBackgroundSlot, name, reader, packPath, errorFlags, nullptr,
                nullptr);
  // Width and height of -1 make CreateImageLayer use the picture's whole virtual size.
  CreateImageLayer(scene, kBackgroundSlot, kBackgroundSlot, 0, 0, -1, -1, 0, 0, 0, 0,
                   kBackgroundPriority);
}

void UseGraphicsPackForEffects(EffectEnv& env, Scene& scene, PackReader& reader,
                               const std::string& packPath, uint32_t& errorFlags) {
  // The reader is captured by reference and the path by value, so the hook is only usable while
  // the reader lives.
  env.loadShatterMask = [&reader, packPath](std::vector<uint8_t>* mask, int32_t* w, int32_t* h) {
    return LoadShatterMask(reader, packPath, mask, w, h);
  };
  // errorFlags is captured by reference, so load failures raise its bits long after this call
  // returns.
  env.showBackground = [&scene, &reader, packPath, &errorFlags](const char* name) {
    ShowBackgroundPicture(scene, name, reader, packPath, errorFlags);
  };
}
