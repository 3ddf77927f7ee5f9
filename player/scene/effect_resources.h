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
// Loads name into image slot 28 and shows all of it on layer 28 at (0, 0),
// priority 48: the background. A picture that cannot be loaded raises the
// image-load bit of errorFlags.
void ShowBackgroundPicture(Scene& scene, const char* name, PackReader& reader,
                           const std::string& packPath, uint32_t& errorFlags);
// Points the effect hooks that need the graphics pack at it: the shatter's
// mask, and the fade to black's background. Scene, reader and errorFlags must
// outlive the hooks.
void UseGraphicsPackForEffects(EffectEnv& env, Scene& scene, PackReader& reader,
                               const std::string& packPath, uint32_t& errorFlags);
