/*
 * Each typed Exchange wraps the member and its default in Variants, lets Run act according to the
 * mode, and unwraps the result back into the member, so one routine serves every type and a save
 * writes the member back unchanged.
 */
#include "platform/dispatch/PropExchange.h"

namespace platform::dispatch {

void PropExchange::Run(const char* name, VarType type, Variant& v, const Variant& def) {
    switch (mode_) {
    case Mode::Save:
        // With no bag, a save writes nothing.
        if (bag_) bag_->Write(name, v);
        return;
    case Mode::Reset:
        v = def;
        return;
    case Mode::Load: {
        const Variant* stored = bag_ ? bag_->Read(name) : nullptr;
        Variant converted;
        // A missing bag, a missing entry or a failed conversion all fall back to the default, and
        // no error is reported.
        v = stored && Succeeded(stored->ChangeType(type, &converted)) ? converted : def;
        return;
    }
    }
}

void PropExchange::ExchangeVersion(uint16_t& major, uint16_t& minor, uint16_t defMajor, uint16_t defMinor) {
    // Packs major into the high 16 bits and minor into the low 16 bits: version 2.5 travels as
    // 0x00020005, and the two lines below split it back apart.
    Variant v = Variant::Long(int32_t(uint32_t(major) << 16 | minor));
    Run("_Version", VarType::Long, v, Variant::Long(int32_t(uint32_t(defMajor) << 16 | defMinor)));
    major = uint16_t(uint32_t(v.longValue()) >> 16);
    minor = uint16_t(uint32_t(v.longValue()) & 0xFFFF);
}

void PropExchange::Exchange(const char* name, int16_t& value, int16_t def) {
    Variant v = Variant::Short(value);
    Run(name, VarType::Short, v, Variant::Short(def));
    value = v.shortValue();
}

void PropExchange::Exchange(const char* name, int32_t& value, int32_t def) {
    Variant v = Variant::Long(value);
    Run(name, VarType::Long, v, Variant::Long(def));
    value = v.longValue();
}

void PropExchange::Exchange(const char* name, float& value, float def) {
    Variant v = Variant::Float(value);
    Run(name, VarType::Float, v, Variant::Float(def));
    value = v.floatValue();
}

void PropExchange::Exchange(const char* name, bool& value, bool def) {
    Variant v = Variant::Bool(value);
    Run(name, VarType::Bool, v, Variant::Bool(def));
    value = v.boolValue();
}

void PropExchange::Exchange(const char* name, std::string& value, const std::string& def) {
    Variant v = Variant::String(value);
    Run(name, VarType::String, v, Variant::String(def));
    value = v.stringValue();
}

void PropExchange::Exchange(const char* name, Variant& value, const Variant& def) {
    // When loading, the default's type is the conversion target, so a stored Short read against a
    // Long default is converted to a Long.
    Run(name, def.type(), value, def);
}

void PropExchange::ExchangeColor(const char* name, OLE_COLOR& value, OLE_COLOR def) {
    Variant v = Variant::Color(value);
    Run(name, VarType::Color, v, Variant::Color(def));
    value = v.colorValue();
}

}  // namespace platform::dispatch
