// The desktop's message box, drawn by the player itself with its own fonts,
// so that Japanese text shows in any locale and a long line is broken to fit
// rather than cut at the screen's edge.
#pragma once

class FreeTypeFontEngine;
struct SDL_Window;

// Shows the text under the caption in a small window of its own, above
// `owner` when there is one, with an OK button, and returns when it is
// dismissed: the button, Enter, Space, Escape or the box's close button. It
// also gives way to the owner's close button (the close is queued again for
// the game) and to a termination signal (left for the game's loop to take).
// False, having shown nothing, when no font or window could be had.
bool ShowMessageBox(FreeTypeFontEngine& fonts, SDL_Window* owner, const char* textUtf8,
                    const char* captionUtf8);
