#pragma once
// Property exchange between a control and its persisted set, one property at a time in
// the control's order: loading (a missing or unconvertible value gives the default),
// saving, or resetting every property to its default.
#include <cstdint>
#include <string>

#include "platform/dispatch/PropertyBag.h"

namespace platform::dispatch {

class PropExchange {
public:
    enum class Mode { Load, Save, Reset };

    // `bag` is read when loading, written when saving, unused when resetting.
    PropExchange(Mode mode, PropertyBag* bag) : mode_(mode), bag_(bag) {}
    Mode mode() const { return mode_; }
    bool loading() const { return mode_ != Mode::Save; }

    // The set's version ("_Version", major in the high word). Loading answers the version
    // found (the given one when missing).
    void ExchangeVersion(uint16_t& major, uint16_t& minor, uint16_t defMajor, uint16_t defMinor);

    void Exchange(const char* name, int16_t& value, int16_t def);
    void Exchange(const char* name, int32_t& value, int32_t def);
    void Exchange(const char* name, float& value, float def);
    void Exchange(const char* name, bool& value, bool def);
    void Exchange(const char* name, std::string& value, const std::string& def);
    void ExchangeColor(const char* name, OLE_COLOR& value, OLE_COLOR def);
    // A value of the default's type.
    void Exchange(const char* name, Variant& value, const Variant& def);

private:
    // Loads `v` from the bag converted to `type`, or the default; saves or resets.
    void Run(const char* name, VarType type, Variant& v, const Variant& def);
    Mode mode_;
    PropertyBag* bag_;
};

}  // namespace platform::dispatch
