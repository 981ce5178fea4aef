/*
 * Table-driven checks of Variant::ChangeType results and error codes, plus DisplayText and GUID
 * parsing and formatting. Each conversion writes into an output preset to "untouched", so a
 * failing conversion is also checked to leave its output alone.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/Guid.h"
#include "platform/dispatch/Variant.h"

namespace {

using namespace platform::dispatch;

// One conversion row. The expected value is compared only when code is S_OK; otherwise it stays
// empty.
struct Conversion {
    Variant from;
    VarType to;
    HRESULT code;
    Variant expected;  // when code is S_OK
};

// The float rows show round half to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. The limits show
// Short's range: 32767 passes, while 32768 and -32769 overflow. "&HFFFFFFFF" reads as 32 bits and
// gives -1, while "&H100000000" needs 33 bits and overflows. For Color, a Long's bits pass as they
// are, but Short -1 overflows, and Color 0x80000005 is above Long's maximum and overflows back.
TEST(Variant, ConvertsAsWindowsVariantsDo) {
    const Conversion cases[] = {
        // Integers round half to even and overflow outside their range.
        {Variant::Float(2.5f), VarType::Short, S_OK, Variant::Short(2)},
        {Variant::Float(3.5f), VarType::Short, S_OK, Variant::Short(4)},
        {Variant::Float(-2.5f), VarType::Long, S_OK, Variant::Long(-2)},
        {Variant::Long(32767), VarType::Short, S_OK, Variant::Short(32767)},
        {Variant::Long(32768), VarType::Short, DISP_E_OVERFLOW, {}},
        {Variant::Long(-32769), VarType::Short, DISP_E_OVERFLOW, {}},
        {Variant::Float(3e9f), VarType::Long, DISP_E_OVERFLOW, {}},
        // TRUE is -1; any nonzero number is TRUE.
        {Variant::Bool(true), VarType::Short, S_OK, Variant::Short(-1)},
        {Variant::Bool(true), VarType::Long, S_OK, Variant::Long(-1)},
        {Variant::Bool(false), VarType::Float, S_OK, Variant::Float(0)},
        {Variant::Long(2), VarType::Bool, S_OK, Variant::Bool(true)},
        {Variant::Float(0.25f), VarType::Bool, S_OK, Variant::Bool(true)},
        {Variant::Short(0), VarType::Bool, S_OK, Variant::Bool(false)},
        // Text: numbers with spaces, sign, point and exponent; "&H" patterns; words of truth.
        {Variant::String(" 42 "), VarType::Long, S_OK, Variant::Long(42)},
        {Variant::String("-7"), VarType::Short, S_OK, Variant::Short(-7)},
        {Variant::String("2.5"), VarType::Short, S_OK, Variant::Short(2)},
        {Variant::String("1e3"), VarType::Long, S_OK, Variant::Long(1000)},
        {Variant::String("&H10"), VarType::Long, S_OK, Variant::Long(16)},
        {Variant::String("&HFFFFFFFF"), VarType::Long, S_OK, Variant::Long(-1)},
        {Variant::String("0.5"), VarType::Float, S_OK, Variant::Float(0.5f)},
        {Variant::String("True"), VarType::Bool, S_OK, Variant::Bool(true)},
        {Variant::String("false"), VarType::Bool, S_OK, Variant::Bool(false)},
        {Variant::String("-1"), VarType::Bool, S_OK, Variant::Bool(true)},
        {Variant::String("abc"), VarType::Long, DISP_E_TYPEMISMATCH, {}},
        {Variant::String(""), VarType::Short, DISP_E_TYPEMISMATCH, {}},
        {Variant::String("12abc"), VarType::Short, DISP_E_TYPEMISMATCH, {}},
        {Variant::String("yes"), VarType::Bool, DISP_E_TYPEMISMATCH, {}},
        {Variant::String("&HG1"), VarType::Long, DISP_E_TYPEMISMATCH, {}},
        {Variant::String("&H100000000"), VarType::Long, DISP_E_OVERFLOW, {}},
        {Variant::String("70000"), VarType::Short, DISP_E_OVERFLOW, {}},
        // To text: decimal, floats to 7 digits, TRUE as -1, empty as "".
        {Variant::Long(-12), VarType::String, S_OK, Variant::String("-12")},
        {Variant::Float(0.1f), VarType::String, S_OK, Variant::String("0.1")},
        {Variant::Float(1234567.0f), VarType::String, S_OK, Variant::String("1234567")},
        {Variant::Bool(true), VarType::String, S_OK, Variant::String("-1")},
        {Variant(), VarType::String, S_OK, Variant::String("")},
        {Variant::String(static_cast<const char*>(nullptr)), VarType::Long, DISP_E_TYPEMISMATCH, {}},
        // Empty is zero; colours are unsigned, a long's bits pass as they are.
        {Variant(), VarType::Long, S_OK, Variant::Long(0)},
        {Variant(), VarType::Bool, S_OK, Variant::Bool(false)},
        {Variant::Long(int32_t(0x80000005u)), VarType::Color, S_OK, Variant::Color(0x80000005u)},
        {Variant::String("&HFF"), VarType::Color, S_OK, Variant::Color(0xFF)},
        {Variant::Short(-1), VarType::Color, DISP_E_OVERFLOW, {}},
        {Variant::Color(0x00FF00FFu), VarType::Long, S_OK, Variant::Long(0x00FF00FF)},
        {Variant::Color(0x80000005u), VarType::Long, DISP_E_OVERFLOW, {}},
    };
    // Each trace names the source type, its display text and the target, so a failing row can be
    // told apart.
    for (const Conversion& c : cases) {
        SCOPED_TRACE(std::string(VarTypeName(c.from.type())) + " '" + DisplayText(c.from) + "' to " + VarTypeName(c.to));
        Variant out = Variant::String("untouched");
        EXPECT_EQ(c.from.ChangeType(c.to, &out), c.code);
        // On failure, out must still hold the preset string.
        EXPECT_EQ(out, c.code == S_OK ? c.expected : Variant::String("untouched"));
    }
}

// DisplayText shows a Bool as 1 or 0, unlike ChangeType to String, which gives "-1" for TRUE.
TEST(Variant, DisplaysBoolAsOneOrZero) {
    EXPECT_EQ(DisplayText(Variant::Bool(true)), "1");
    EXPECT_EQ(DisplayText(Variant::Bool(false)), "0");
    EXPECT_EQ(DisplayText(Variant::Short(256)), "256");
    EXPECT_EQ(DisplayText(Variant::String("MS Shell Dlg")), "MS Shell Dlg");
}

// Parsing accepts lowercase hex and formatting writes uppercase. The rejected inputs cover an
// empty string, missing braces, one digit short, a non-hex digit and a wrong separator.
TEST(Guid, ReadsAndWritesTheRegistryForm) {
    auto g = ParseGuid("{93672f50-731D-4092-B590-E22241B9FDA8}");
    // ASSERT rather than EXPECT, because g is dereferenced next.
    ASSERT_TRUE(g);
    EXPECT_EQ(g->data1, 0x93672F50u);
    EXPECT_EQ(FormatGuid(*g), "{93672F50-731D-4092-B590-E22241B9FDA8}");
    for (const char* bad : {"", "93672F50-731D-4092-B590-E22241B9FDA8", "{93672F50-731D-4092-B590-E22241B9FDA}",
                            "{93672F50-731D-4092-B590-E22241B9FDAX}", "{93672F50+731D-4092-B590-E22241B9FDA8}"})
        EXPECT_FALSE(ParseGuid(bad)) << bad;
}

}  // namespace
