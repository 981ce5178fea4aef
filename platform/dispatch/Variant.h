#pragma once
// A variant value of the automation layer: the few types the controls use, converted
// into each other as the Windows variant conversions do (integers round half to even,
// TRUE is -1, a number that does not fit is an overflow, a text that is not a number is a
// type mismatch). Strings are UTF-8; a null string reads as "".
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/dispatch/HResult.h"

namespace platform::dispatch {

// The variant type numbers of Windows.
enum class VarType : uint16_t {
    Empty = 0,   // VT_EMPTY
    Short = 2,   // VT_I2
    Long = 3,    // VT_I4
    Float = 4,   // VT_R4
    String = 8,  // VT_BSTR
    Bool = 11,   // VT_BOOL
    Color = 19,  // VT_UI4, as OLE_COLOR travels
};
const char* VarTypeName(VarType type);

using OLE_COLOR = uint32_t;
inline constexpr int16_t VARIANT_TRUE = -1;
inline constexpr int16_t VARIANT_FALSE = 0;

class Variant {
public:
    Variant() = default;
    static Variant Short(int16_t v) { return Variant(v); }
    static Variant Long(int32_t v) { return Variant(v); }
    static Variant Float(float v) { return Variant(v); }
    static Variant String(std::string_view v) { return Variant(std::string(v)); }
    // A null string is the empty one.
    static Variant String(const char* v) { return Variant(std::string(v ? v : "")); }
    static Variant Bool(bool v) { return Variant(v); }
    static Variant Color(OLE_COLOR v) { return Variant(Colour{v}); }

    VarType type() const;
    bool empty() const { return type() == VarType::Empty; }

    // The value held; the type must match (else the type's zero).
    int16_t shortValue() const;
    int32_t longValue() const;
    float floatValue() const;
    const std::string& stringValue() const;
    bool boolValue() const;
    OLE_COLOR colorValue() const;

    // The value as another type, or the conversion's failure (DISP_E_TYPEMISMATCH,
    // DISP_E_OVERFLOW, DISP_E_BADVARTYPE); `out` is only written on success.
    HRESULT ChangeType(VarType to, Variant* out) const;

    bool operator==(const Variant&) const = default;

private:
    struct Colour {
        OLE_COLOR value;
        bool operator==(const Colour&) const = default;
    };
    template <typename T>
    explicit Variant(T v) : value_(std::move(v)) {}
    std::variant<std::monostate, int16_t, int32_t, float, std::string, bool, Colour> value_;
};

// How a host shows a value: text as it is, BOOL as 1 or 0, numbers in decimal.
std::string DisplayText(const Variant& v);

}  // namespace platform::dispatch
