// The platform key codes: 16-bit numbers, the same whichever device produced
// the key. Direction keys and the keyboard's own keys use the usual virtual-key
// numbers; the handheld's A, B, C and centre buttons have codes of their own
// that no keyboard key produces, so a configuration file can name either kind
// with two hexadecimal digits ("KEY_C=0D" puts confirm on Enter).
#pragma once

#include <cstdint>

enum PlatformKeyCode : uint16_t {
  kKeyCodeBackspace = 0x08,
  kKeyCodeTab = 0x09,
  kKeyCodeEnter = 0x0D,
  kKeyCodeEscape = 0x1B,
  kKeyCodeSpace = 0x20,
  // Page Up and Page Down turn the pages already read: back and forward.
  kKeyCodePageUp = 0x21,
  kKeyCodePageDown = 0x22,
  kKeyCodeLeft = 0x25,
  kKeyCodeUp = 0x26,
  kKeyCodeRight = 0x27,
  kKeyCodeDown = 0x28,
  // '0'-'9' are 0x30-0x39 and 'A'-'Z' are 0x41-0x5A, as on the keyboard.
  kKeyCodeButtonStart = 0x86,
  kKeyCodeButtonA = 0xC1,
  kKeyCodeButtonB = 0xC2,
  kKeyCodeButtonC = 0xC3,
};

// What the keyboard's named keys do, in a window and in an input script
// alike: the handheld button each stands for. The keys' own codes above stay
// reachable in a script by two hexadecimal digits ("0D").
constexpr uint16_t kRoleOfEnter = kKeyCodeButtonC;
constexpr uint16_t kRoleOfSpace = kKeyCodeButtonC;
constexpr uint16_t kRoleOfEscape = kKeyCodeButtonA;
constexpr uint16_t kRoleOfBackspace = kKeyCodeButtonA;
constexpr uint16_t kRoleOfTab = kKeyCodeButtonB;
constexpr uint16_t kRoleOfHome = kKeyCodeButtonStart;

// A desktop's own inputs, beyond the 16-bit key codes: the habits readers
// bring from other players. The backends turn them into the handheld's keys
// or act on the window; they never reach the engine as they are.
enum DesktopInput : int32_t {
  kDesktopRightButton = 0x10001,  // the cancel key (A)
  kDesktopCtrl,                   // held: the skip key (left)
  kDesktopWheelUp,                // one press of up
  kDesktopWheelDown,              // one press of down
  kDesktopF11,                    // window <-> full screen
  kDesktopAltEnter,               // window <-> full screen
  kDesktopF12,                    // a numbered screenshot
  kDesktopMiddleButton,           // the menu key (B): a click opens the popup menu
  kDesktopCopyPage,               // C while Ctrl is held: the page to the clipboard
};
