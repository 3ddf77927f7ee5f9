// What a reader is told at start when the data folder cannot serve: no
// graphics pack, a damaged one, or one converted for the 320 x 240 screen;
// and whether the folders that keep saves and settings can be written.
#pragma once

#include <string>

#include "player/resources/data_paths.h"

// What a reader does about a data folder that is missing, incomplete or
// damaged.
extern const char* const kConvertAgainAdvice;
// Ends the message of a picture that cannot be read from the graphics pack.
extern const char* const kPictureFaultEnd;

// Why the data folder cannot be played, in words for the reader, naming the
// folder or pack and what to do; empty when its graphics pack is there, opens
// and was converted for this player's 640 x 480 screen. missingPrefix starts
// the text when there is no graphics pack at all.
std::string DataFolderFault(const DataPaths& paths, const std::string& missingPrefix);

// Whether the save folder and the player's own folder (settings,
// screenshots) take new files: a temporary file is made and removed in each.
// Empty when both do; otherwise one line naming the folder at fault and what
// is lost.
std::string UnwritableFolderNotice(const DataPaths& paths);
