// The pictures the screen effects take from the graphics pack: the
// shatter's mask, and the background set by the fade to black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PackReader;
struct EffectEnv;
struct Scene;

// Member name of the shatter's mask picture.
inline constexpr const char* kShatterMaskMember = "AdvData\\grp\\SYSTEM\\eff.rbp";

// The mask of the shatter from an image record: it must be of type 32; its
// LZSS-compressed alpha plane, unpacked, is the mask (width x height bytes).
// False for any other type, or for a record whose sizes do not fit its
// length.
bool ParseShatterMask(const uint8_t* record, size_t size, std::vector<uint8_t>* mask,
                      int32_t* width, int32_t* height);
// Reads and parses the mask member of the graphics pack.
bool LoadShatterMask(PackReader& reader, const std::string& packPath, std::vector<uint8_t>* mask,
                     int32_t* width, int32_t* height);
// The leave transitions' start: StartShatter of kind 1 or 2 with the mask of
// the graphics pack (none when it cannot be read).
void StartShatterFromPack(Scene& scene, int32_t kind, PackReader& reader,
                          const std::string& packPath);
// Points the effect hooks that need the graphics pack at it: the shatter's
// mask. The reader must outlive the hooks.
void UseGraphicsPackForEffects(EffectEnv& env, PackReader& reader, const std::string& packPath);
