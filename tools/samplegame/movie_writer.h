// Movies for a converted data folder: the player's container (a 48-byte
// header, 24-byte index entries, the frames as compact JPEG payloads) in its
// two versions, each with an OGG Vorbis sound track of the same base name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/samplegame/picture.h"

// The container around already encoded frames. Version 2 stores the size
// words complemented; its frames are in the display's portrait orientation.
std::vector<uint8_t> MakeMovieContainer(int version, uint32_t width, uint32_t height,
                                        uint32_t framesPerSecond,
                                        const std::vector<std::vector<uint8_t>>& frames);

// One frame as a payload (empty when the writer fails).
std::vector<uint8_t> EncodeMovieFrame(const Picture& frame, int quality);

// The landscape picture as version-2 frames are stored, in the panel's own
// rows: landscape pixel (x, y) at column y, row width - 1 - x, so the
// picture's top edge runs down the left side, its left end at the bottom.
Picture ToPortrait(const Picture& landscape);

// Writes "op.jmv2" and "ed.jmv" with "op.ogg" and "ed.ogg" into the folder.
// Returns the errors; empty on success.
std::vector<std::string> WriteSampleMovies(const std::string& dataFolder);
