// X keys to virtual keys and characters: US and German layouts, the keypad with and without
// Num Lock, and the keys the layer leaves out.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "platform/win/WinKeys.h"
#include "platform/win/x11/X11Keyboard.h"

using namespace platform::win;

namespace {

TEST(X11Keyboard, VirtualKeys) {
    struct Case {
        unsigned long base, typed;
        unsigned keycode;
        UINT vk;
    } cases[] = {
        {XK_a, XK_A, 38, 'A'},                       // letters by their unshifted keysym
        {XK_z, XK_z, 29, 'Z'},                       // German: z where a US y is
        {XK_7, XK_slash, 16, '7'},                   // German Shift+7
        {XK_comma, XK_less, 59, VK_OEM_COMMA},       // Ctrl+Shift+comma
        {XK_period, XK_greater, 60, VK_OEM_PERIOD},
        {XK_slash, XK_question, 61, VK_OEM_2},
        {XK_minus, XK_underscore, 20, VK_OEM_MINUS},
        {XK_apostrophe, XK_apostrophe, 48, VK_OEM_7},
        {XK_udiaeresis, XK_Udiaeresis, 34, VK_OEM_4},  // German letters keep the key's place
        {XK_ssharp, XK_question, 20, VK_OEM_MINUS},
        {XK_dead_acute, XK_dead_grave, 21, VK_OEM_PLUS},
        {XK_KP_Home, XK_KP_7, 79, VK_NUMPAD0 + 7},   // Num Lock on
        {XK_KP_Home, XK_KP_Home, 79, VK_HOME},       // and off
        {XK_KP_Add, XK_KP_Add, 86, VK_ADD},
        {XK_KP_Subtract, XK_KP_Subtract, 82, VK_SUBTRACT},
        {XK_KP_Insert, XK_KP_0, 90, VK_NUMPAD0},
        {XK_KP_Enter, XK_KP_Enter, 104, VK_RETURN},
        {XK_F5, XK_F5, 71, VK_F5},
        {XK_Shift_L, XK_Shift_L, 50, VK_SHIFT},
        {XK_ISO_Level3_Shift, XK_ISO_Level3_Shift, 108, 0},  // AltGr is no key of its own
        {XK_dead_circumflex, XK_dead_circumflex, 49, VK_OEM_3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x11::VirtualKey(c.base, c.typed, c.keycode), c.vk) << std::hex << c.base << " / " << c.typed;
}

TEST(X11Keyboard, Characters) {
    struct Case {
        unsigned long keysym;
        char32_t c;
    } cases[] = {
        {XK_at, U'@'}, {XK_adiaeresis, U'ä'}, {XK_ssharp, U'ß'}, {0x10020AC, U'€'}, {XK_EuroSign, U'€'},
        {XK_KP_5, U'5'}, {XK_KP_Decimal, U'.'}, {XK_F1, 0}, {XK_dead_acute, 0}, {XK_Left, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(x11::KeysymToUnicode(c.keysym), c.c) << std::hex << c.keysym;
}

}  // namespace
