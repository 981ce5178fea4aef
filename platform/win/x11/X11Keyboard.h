#pragma once
// From X keys to the layer's virtual keys and characters. Keysyms are passed as their
// numbers so that this header needs no X header.
#include "platform/win/WinTypes.h"

namespace platform::win::x11 {

// The virtual key of a key: `base` is the keysym the key makes without modifiers in the
// active group, `typed` the keysym as typed (the keypad tells digits from navigation by it),
// `keycode` the key's X code (evdev numbering) for keys whose base keysym has no key of its
// own on a US keyboard. 0 for keys the layer does not report (AltGr, dead keys, ...).
UINT VirtualKey(unsigned long base, unsigned long typed, unsigned keycode);
// The Unicode character a keysym stands for; 0 for none (function keys, dead keys).
char32_t KeysymToUnicode(unsigned long keysym);

}  // namespace platform::win::x11
