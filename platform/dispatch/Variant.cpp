/*
 * Converts between the variant types through a double. ChangeType reads the held value as a
 * number, or parses a text with NumberFromText, then narrows it with ToInteger or a float range
 * check. A text going to Bool first tries the words true and false, and any value going to String
 * is printed instead of narrowed. The typed accessors give the type's zero on a mismatch, so
 * ChangeType switches on type() before reading. DisplayText builds on ChangeType.
 */
#include "platform/dispatch/Variant.h"

#include <strings.h>

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace platform::dispatch {

namespace {

// stringValue returns this by reference when no string is held, so the reference it hands back
// never dangles.
const std::string kEmptyString;

// A number read from text as the variant conversions read it: spaces around it, a sign,
// digits with a decimal point and an exponent, or "&H" / "&O" followed by hexadecimal or
// octal digits of a 32-bit pattern.
HRESULT NumberFromText(std::string_view text, double& out) {
    // Only spaces and tabs are trimmed, at both ends; an all-blank text is a type mismatch.
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    std::string s(text.substr(b, e - b));
    if (s.empty()) return DISP_E_TYPEMISMATCH;
    // At least one digit must follow the prefix: "&H" alone falls through and fails the character
    // filter on '&'.
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        uint64_t v = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            char c = s[i];
            // 99 stands for any non-digit so that the base check rejects it; in octal, 8 and 9
            // fail the same way.
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
            if (d >= base) return DISP_E_TYPEMISMATCH;
            v = v * uint64_t(base) + uint64_t(d);
            // Checked after each digit, so the 64-bit value never grows far; "&H100000000" fails
            // at its ninth digit.
            if (v > 0xFFFFFFFFull) return DISP_E_OVERFLOW;
        }
        // A 32-bit pattern: &HFFFFFFFF is -1.
        out = double(int32_t(uint32_t(v)));
        return S_OK;
    }
    // This filter stops strtod from accepting words such as inf or nan, hex floats, or inner
    // spaces.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return DISP_E_TYPEMISMATCH;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // A text that strtod stops inside, such as "1-2" or "1e", is a mismatch.
    if (end != s.c_str() + s.size()) return DISP_E_TYPEMISMATCH;
    // Only an overflow to infinity fails; an underflow keeps strtod's tiny or zero result.
    if (errno == ERANGE && std::isinf(v)) return DISP_E_OVERFLOW;
    out = v;
    return S_OK;
}

// Round half to even, then check the range.
HRESULT ToInteger(double v, double lo, double hi, int64_t& out) {
    if (std::isnan(v)) return DISP_E_OVERFLOW;
    double r = std::nearbyint(v);  // the default rounding mode rounds half to even
    // The range is checked after rounding: 32767.4 gives 32767, while 32767.5 rounds to 32768 and
    // overflows a short.
    if (r < lo || r > hi) return DISP_E_OVERFLOW;
    out = int64_t(r);
    return S_OK;
}

std::string FloatText(float f) {
    char b[32];
    // Seven significant digits with trailing zeros dropped: 0.5f prints "0.5" and 1e10f prints
    // "1E+10".
    std::snprintf(b, sizeof b, "%.7G", double(f));
    return b;
}

}  // namespace

const char* VarTypeName(VarType type) {
    switch (type) {
    case VarType::Empty: return "empty";
    case VarType::Short: return "short";
    case VarType::Long: return "long";
    case VarType::Float: return "float";
    case VarType::String: return "string";
    case VarType::Bool: return "BOOL";
    case VarType::Color: return "colour";
    }
    return "unknown";
}

VarType Variant::type() const {
    // Indexed by the std::variant alternative index, so this order must match the order of
    // value_'s alternatives.
    static constexpr VarType kTypes[] = {VarType::Empty, VarType::Short, VarType::Long, VarType::Float,
                                         VarType::String, VarType::Bool, VarType::Color};
    return kTypes[value_.index()];
}

int16_t Variant::shortValue() const { return std::holds_alternative<int16_t>(value_) ? std::get<int16_t>(value_) : 0; }
int32_t Variant::longValue() const { return std::holds_alternative<int32_t>(value_) ? std::get<int32_t>(value_) : 0; }
float Variant::floatValue() const { return std::holds_alternative<float>(value_) ? std::get<float>(value_) : 0.0f; }
const std::string& Variant::stringValue() const {
    return std::holds_alternative<std::string>(value_) ? std::get<std::string>(value_) : kEmptyString;
}
bool Variant::boolValue() const { return std::holds_alternative<bool>(value_) && std::get<bool>(value_); }
OLE_COLOR Variant::colorValue() const {
    return std::holds_alternative<Colour>(value_) ? std::get<Colour>(value_).value : 0;
}

HRESULT Variant::ChangeType(VarType to, Variant* out) const {
    if (!out) return E_POINTER;
    if (to == type()) {
        *out = *this;
        return S_OK;
    }
    // Everything but text becomes a number first; BOOL TRUE is -1.
    double number = 0;
    bool isText = false;
    switch (type()) {
    case VarType::Empty: number = 0; break;
    case VarType::Short: number = shortValue(); break;
    case VarType::Long: number = longValue(); break;
    case VarType::Float: number = floatValue(); break;
    // With TRUE as -1, true converted to Long gives -1 and converted to String gives "-1".
    case VarType::Bool: number = boolValue() ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VarType::Color: number = colorValue(); break;
    case VarType::String: isText = true; break;
    }
    if (to == VarType::String) {
        // Integers print in decimal through int64_t, so the colour 0x8000000F prints as
        // 2147483663.
        if (type() == VarType::Empty) *out = String("");
        else if (type() == VarType::Float) *out = String(FloatText(floatValue()));
        else *out = String(std::to_string(int64_t(number)));
        return S_OK;
    }
    if (to == VarType::Empty) {
        *out = Variant();
        return S_OK;
    }
    if (isText) {
        const std::string& s = stringValue();
        if (to == VarType::Bool) {
            // Only spaces are trimmed here. " TRUE " becomes a BOOL, and any other text goes on to
            // its number, so "0" is false and "2" is true.
            std::string_view t = s;
            while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
            while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
            if (t.size() == 4 && ::strncasecmp(t.data(), "true", 4) == 0) {
                *out = Bool(true);
                return S_OK;
            }
            if (t.size() == 5 && ::strncasecmp(t.data(), "false", 5) == 0) {
                *out = Bool(false);
                return S_OK;
            }
        }
        if (HRESULT hr = NumberFromText(s, number); Failed(hr)) return hr;
    }
    int64_t integer = 0;
    switch (to) {
    case VarType::Short:
        if (HRESULT hr = ToInteger(number, -32768, 32767, integer); Failed(hr)) return hr;
        *out = Short(int16_t(integer));
        return S_OK;
    case VarType::Long:
        if (HRESULT hr = ToInteger(number, -2147483648.0, 2147483647.0, integer); Failed(hr)) return hr;
        *out = Long(int32_t(integer));
        return S_OK;
    case VarType::Color:
        // A colour from a text or a long may be a system colour (0x80000000 | index),
        // which a long carries as a negative number.
        if (type() == VarType::Long || (isText && number < 0 && number >= -2147483648.0)) {
            if (HRESULT hr = ToInteger(number, -2147483648.0, 2147483647.0, integer); Failed(hr)) return hr;
            *out = Color(OLE_COLOR(uint32_t(int32_t(integer))));
            return S_OK;
        }
        if (HRESULT hr = ToInteger(number, 0, 4294967295.0, integer); Failed(hr)) return hr;
        *out = Color(OLE_COLOR(integer));
        return S_OK;
    case VarType::Float:
        // Only a magnitude above float's largest value fails; values inside the range are rounded
        // to the nearest float.
        if (std::fabs(number) > double(std::numeric_limits<float>::max())) return DISP_E_OVERFLOW;
        *out = Float(float(number));
        return S_OK;
    case VarType::Bool:
        *out = Bool(number != 0);
        return S_OK;
    default:
        // Empty and String were handled above, so only a VarType value outside the enumerators
        // lands here.
        return DISP_E_BADVARTYPE;
    }
}

std::string DisplayText(const Variant& v) {
    // Checked before ChangeType, which would give "-1" for TRUE.
    if (v.type() == VarType::Bool) return v.boolValue() ? "1" : "0";
    Variant text;
    if (Failed(v.ChangeType(VarType::String, &text))) return {};
    return text.stringValue();
}

}  // namespace platform::dispatch
