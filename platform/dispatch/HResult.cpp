/*
 * Turns a result code into text for logs by pairing its hexadecimal form with a short meaning
 * taken from a fixed table of the codes HResult.h declares.
 */
#include "platform/dispatch/HResult.h"

#include <cstdio>

namespace platform::dispatch {

std::string DescribeResult(HRESULT hr) {
    struct Name {
        HRESULT code;
        const char* text;
    };
    static constexpr Name kNames[] = {
        {S_OK, "success"},
        {S_FALSE, "false"},
        {E_NOTIMPL, "not implemented"},
        {E_NOINTERFACE, "no such interface"},
        {E_POINTER, "null pointer"},
        {E_FAIL, "failed"},
        {E_UNEXPECTED, "unexpected"},
        {E_OUTOFMEMORY, "out of memory"},
        {E_INVALIDARG, "invalid argument"},
        {DISP_E_UNKNOWNINTERFACE, "unknown interface"},
        {DISP_E_MEMBERNOTFOUND, "member not found"},
        {DISP_E_PARAMNOTFOUND, "parameter not found"},
        {DISP_E_TYPEMISMATCH, "type mismatch"},
        {DISP_E_UNKNOWNNAME, "unknown name"},
        {DISP_E_BADVARTYPE, "bad variant type"},
        {DISP_E_EXCEPTION, "exception"},
        {DISP_E_OVERFLOW, "overflow"},
        {DISP_E_BADPARAMCOUNT, "wrong number of arguments"},
        {CLASS_E_NOAGGREGATION, "no aggregation"},
        {CLASS_E_CLASSNOTAVAILABLE, "class not available"},
        {REGDB_E_CLASSNOTREG, "class not registered"},
        {SELFREG_E_TYPELIB, "type library not registered"},
        {SELFREG_E_CLASS, "class not registered by its library"},
        {CO_E_CLASSSTRING, "invalid class string"},
        {CO_E_DLLNOTFOUND, "library not found"},
        {CO_E_ERRORINDLL, "error in library"},
        {RPC_E_WRONG_THREAD, "called on the wrong thread"},
        {CTL_E_INVALIDPROPERTYVALUE, "invalid property value"},
    };
    // Sixteen bytes hold "0x", eight digits and the terminator; the cast to uint32_t makes a
    // failure code print as eight unsigned digits rather than as a negative number.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", uint32_t(hr));
    // The table is searched in order; a code it lacks gives only the hexadecimal, so 0x80001234
    // comes back as "0x80001234" while S_FALSE gives "0x00000001 (false)".
    for (const Name& n : kNames)
        if (n.code == hr) return std::string(buffer) + " (" + n.text + ")";
    return buffer;
}

}  // namespace platform::dispatch
