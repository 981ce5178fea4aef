/*
 * Maps X keysyms and key codes to the layer's virtual keys and characters. VirtualKey first checks
 * the typed keysym against the keypad. It then checks the unmodified base keysym against the
 * keypad, function and modifier keys, letters, digits and US punctuation. Last it checks the key's
 * position, and it returns the first match. KeysymToUnicode turns Latin-1, Unicode and keypad
 * keysyms into code points.
 */
#include "platform/win/x11/X11Keyboard.h"

#include <X11/keysym.h>

#include "platform/win/WinKeys.h"

namespace platform::win::x11 {

namespace {

UINT KeypadKey(unsigned long ks) {
    // Keypad digit keysyms are contiguous: XK_KP_7 gives VK_NUMPAD0 + 7.
    if (ks >= XK_KP_0 && ks <= XK_KP_9) return UINT(VK_NUMPAD0 + (ks - XK_KP_0));
    switch (ks) {
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Separator: return VK_DECIMAL;
    case XK_KP_Enter: return VK_RETURN;
    case XK_KP_Equal: return VK_OEM_PLUS;
    case XK_KP_Home: return VK_HOME;
    case XK_KP_End: return VK_END;
    case XK_KP_Left: return VK_LEFT;
    case XK_KP_Right: return VK_RIGHT;
    case XK_KP_Up: return VK_UP;
    case XK_KP_Down: return VK_DOWN;
    case XK_KP_Prior: return VK_PRIOR;
    case XK_KP_Next: return VK_NEXT;
    case XK_KP_Insert: return VK_INSERT;
    case XK_KP_Delete: return VK_DELETE;
    case XK_KP_Begin: return VK_CLEAR;
    case XK_KP_Space: return VK_SPACE;
    case XK_KP_Tab: return VK_TAB;
    }
    return 0;
}

UINT FunctionKey(unsigned long ks) {
    // F1..F24 are contiguous in both numberings: XK_F5 gives VK_F1 + 4.
    if (ks >= XK_F1 && ks <= XK_F24) return UINT(VK_F1 + (ks - XK_F1));
    switch (ks) {
    case XK_Return: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_Tab: case XK_ISO_Left_Tab: return VK_TAB;
    case XK_BackSpace: return VK_BACK;
    case XK_space: return VK_SPACE;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_Delete: return VK_DELETE;
    case XK_Insert: return VK_INSERT;
    case XK_Clear: return VK_CLEAR;
    case XK_Print: return VK_SNAPSHOT;
    case XK_Pause: case XK_Break: return VK_PAUSE;
    case XK_Scroll_Lock: return VK_SCROLL;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Shift_L: case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L: case XK_Control_R: return VK_CONTROL;
    // Alt and Meta on either side are all reported as VK_MENU, and left and right Shift and
    // Control each as one key.
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return VK_MENU;
    case XK_Super_L: return VK_LWIN;
    case XK_Super_R: return VK_RWIN;
    case XK_Menu: return VK_APPS;
    }
    return 0;
}

// The keys between the letters, by the character a US keyboard gives them.
UINT PunctuationKey(unsigned long ks) {
    switch (ks) {
    case XK_comma: return VK_OEM_COMMA;
    case XK_period: return VK_OEM_PERIOD;
    case XK_minus: return VK_OEM_MINUS;
    case XK_equal: case XK_plus: return VK_OEM_PLUS;
    case XK_semicolon: return VK_OEM_1;
    case XK_slash: case XK_numbersign: return VK_OEM_2;
    case XK_grave: return VK_OEM_3;
    case XK_bracketleft: return VK_OEM_4;
    case XK_backslash: return VK_OEM_5;
    case XK_bracketright: return VK_OEM_6;
    case XK_apostrophe: return VK_OEM_7;
    case XK_less: return VK_OEM_102;
    }
    return 0;
}

// Other layouts put letters of their own where a US keyboard has punctuation: such a key
// keeps the virtual key of its place (evdev key codes + 8).
UINT KeyByPlace(unsigned keycode) {
    switch (keycode) {
    case 20: return VK_OEM_MINUS;
    case 21: return VK_OEM_PLUS;
    case 34: return VK_OEM_4;
    case 35: return VK_OEM_6;
    case 47: return VK_OEM_1;
    case 48: return VK_OEM_7;
    case 49: return VK_OEM_3;
    case 51: return VK_OEM_5;
    case 59: return VK_OEM_COMMA;
    case 60: return VK_OEM_PERIOD;
    case 61: return VK_OEM_2;
    case 94: return VK_OEM_102;
    }
    return 0;
}

}  // namespace

UINT VirtualKey(unsigned long base, unsigned long typed, unsigned keycode) {
    // The typed keysym comes first so the keypad reports digits when it types digits: typed
    // XK_KP_7 with base XK_KP_Home gives VK_NUMPAD7, while typed XK_KP_Home gives VK_HOME.
    if (UINT k = KeypadKey(typed)) return k;
    if (UINT k = KeypadKey(base)) return k;
    if (UINT k = FunctionKey(base)) return k;
    // Letters report their upper-case character whatever the case of the base keysym: XK_q gives
    // 'A' + 16, that is 'Q'.
    if (base >= XK_a && base <= XK_z) return UINT('A' + (base - XK_a));
    if (base >= XK_A && base <= XK_Z) return UINT('A' + (base - XK_A));
    // Digits on the main row report their own character, so XK_5 gives '5'.
    if (base >= XK_0 && base <= XK_9) return UINT('0' + (base - XK_0));
    if (UINT k = PunctuationKey(base)) return k;
    // The key's position decides only when the base keysym matched nothing, so a layout's own
    // letters on punctuation keys still get the US key of that place.
    if (UINT k = KeyByPlace(keycode)) return k;
    return 0;
}

char32_t KeysymToUnicode(unsigned long ks) {
    // Latin-1 keysyms equal their code points; keysyms in the control ranges 0x00..0x1F and
    // 0x7F..0x9F fall through and give 0.
    if ((ks >= 0x20 && ks <= 0x7E) || (ks >= 0xA0 && ks <= 0xFF)) return char32_t(ks);  // Latin-1
    // Unicode keysyms carry the code point plus 0x1000000, so keysym 0x1000430 gives U+0430.
    if (ks >= 0x1000100 && ks <= 0x110FFFF) return char32_t(ks - 0x1000000);           // Unicode keysyms
    if (ks >= XK_KP_0 && ks <= XK_KP_9) return char32_t('0' + (ks - XK_KP_0));
    switch (ks) {
    case XK_KP_Space: return ' ';
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    case XK_KP_Multiply: return '*';
    case XK_KP_Divide: return '/';
    case XK_KP_Decimal: return '.';
    case XK_KP_Separator: return ',';
    case XK_KP_Equal: return '=';
    // The euro sign keysym lies outside both ranges above, so it is mapped on its own.
    case XK_EuroSign: return 0x20AC;
    }
    return 0;
}

}  // namespace platform::win::x11
