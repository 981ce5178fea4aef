/*
 * Tests TestControl's dispatch table: finding names without regard to case, refusing wrong calls
 * with a given code while leaving the control untouched, and converting arguments to each member's
 * type by the variant rules.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/tests/TestControl.h"

namespace {

using namespace platform::dispatch;
using dispatchtest::TestControl;

TEST(DispatchTable, FindsNamesWithoutRegardToCase) {
    const DispatchTable& t = TestControl::Table();
    struct Case {
        const char* name;
        HRESULT code;
        DISPID id;
    };
    // Only whole names match: "Coun" and "Counts" fail just as the empty name does.
    const Case cases[] = {
        {"Count", S_OK, 1},       {"COUNT", S_OK, 1},         {"bump", S_OK, 5},
        {"backcolor", S_OK, DISPID_BACKCOLOR}, {"BorderStyle", S_OK, DISPID_BORDERSTYLE},
        {"ForeColor", S_OK, DISPID_FORECOLOR}, {"Coun", DISP_E_UNKNOWNNAME, 0}, {"Counts", DISP_E_UNKNOWNNAME, 0},
        {"", DISP_E_UNKNOWNNAME, 0},
    };
    for (const Case& c : cases) {
        // 12345 marks an id that a failed lookup must leave as it was.
        DISPID id = 12345;
        EXPECT_EQ(t.IdOfName(c.name, &id), c.code) << c.name;
        EXPECT_EQ(id, c.code == S_OK ? c.id : 12345) << c.name;
    }
}

struct BadCall {
    const char* what;
    DISPID id;
    InvokeKind kind;
    std::vector<Variant> args;
    HRESULT code;
    // The argument index argError is expected to hold after a conversion failure.
    unsigned argError;
};

TEST(DispatchTable, RefusesWrongCallsAndChangesNothing) {
    const BadCall calls[] = {
        {"unknown id", 99, InvokeKind::PropertyGet, {}, DISP_E_MEMBERNOTFOUND, 0},
        {"put on a method", 5, InvokeKind::PropertyPut, {Variant::Short(1)}, DISP_E_MEMBERNOTFOUND, 0},
        {"method without its argument", 5, InvokeKind::Method, {}, DISP_E_BADPARAMCOUNT, 0},
        {"method with two arguments", 5, InvokeKind::Method, {Variant::Short(1), Variant::Short(2)},
         DISP_E_BADPARAMCOUNT, 0},
        {"get with an argument", 1, InvokeKind::PropertyGet, {Variant::Long(1)}, DISP_E_BADPARAMCOUNT, 0},
        {"put without a value", 1, InvokeKind::PropertyPut, {}, DISP_E_BADPARAMCOUNT, 0},
        {"text for a long", 1, InvokeKind::PropertyPut, {Variant::String("many")}, DISP_E_TYPEMISMATCH, 0},
        {"too big for a short", 5, InvokeKind::Method, {Variant::Long(40000)}, DISP_E_OVERFLOW, 0},
        {"not a BOOL", 4, InvokeKind::PropertyPut, {Variant::String("perhaps")}, DISP_E_TYPEMISMATCH, 0},
        {"border style 2", DISPID_BORDERSTYLE, InvokeKind::PropertyPut, {Variant::Short(2)},
         CTL_E_INVALIDPROPERTYVALUE, 0},
    };
    for (const BadCall& c : calls) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh control, so a change made by one case cannot show up in another.
        auto* control = new TestControl;
        unsigned argError = 77;
        // A refused call must not write the result; argError is compared only after conversion
        // failures, where it names the failing argument.
        Variant result = Variant::String("untouched");
        EXPECT_EQ(control->Invoke(c.id, c.kind, c.args, &result, &argError), c.code);
        if (c.code == DISP_E_TYPEMISMATCH || c.code == DISP_E_OVERFLOW) {
            EXPECT_EQ(argError, c.argError);
        }
        EXPECT_EQ(result, Variant::String("untouched"));
        // These are the defaults (count 7, enabled, border 0, unmodified), so any partial write
        // would show here.
        EXPECT_EQ(control->count, 7);
        EXPECT_TRUE(control->enabled);
        EXPECT_EQ(control->borderStyle(), 0);
        EXPECT_FALSE(control->modified());
        control->Release();
    }
}

TEST(DispatchTable, ConvertsArgumentsToTheMembersTypes) {
    auto* control = new TestControl;
    Variant r;
    // The text "12" converts to the Long count.
    ASSERT_EQ(control->Invoke(1, InvokeKind::PropertyPut, std::vector{Variant::String("12")}, nullptr, nullptr), S_OK);
    EXPECT_EQ(control->count, 12);
    ASSERT_EQ(control->Invoke(5, InvokeKind::Method, std::vector{Variant::Float(2.5f)}, &r, nullptr), S_OK);
    // The method adds its argument to count and returns the sum: 12 + 2 = 14.
    EXPECT_EQ(r, Variant::Long(14));  // 2.5 rounds to 2
    // "0" is neither true nor false as a word, so it converts as the number 0, which is false.
    ASSERT_EQ(control->Invoke(4, InvokeKind::PropertyPut, std::vector{Variant::String("0")}, nullptr, nullptr), S_OK);
    EXPECT_FALSE(control->enabled);
    ASSERT_EQ(control->Invoke(6, InvokeKind::Method, {}, &r, nullptr), S_OK);
    // describe joins the label and the count with a colon.
    EXPECT_EQ(r, Variant::String("hello:14"));
    EXPECT_TRUE(control->modified());
    control->Release();
}

}  // namespace
