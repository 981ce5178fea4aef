/*
 * Keeps name/value pairs in first-write order and matches names without regard to ASCII case.
 * Write replaces a matching value in place or appends, and Read returns a pointer into the list
 * that stays valid only until a later appending Write.
 */
#include "platform/dispatch/PropertyBag.h"

#include <strings.h>

namespace platform::dispatch {

namespace {
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

void PropertyBag::Write(std::string_view name, const Variant& value) {
    for (auto& [n, v] : entries_)
        if (SameName(n, name)) {
            v = value;
            return;
        }
    // The stored name keeps the case of its first write.
    entries_.emplace_back(std::string(name), value);
}

const Variant* PropertyBag::Read(std::string_view name) const {
    for (const auto& [n, v] : entries_)
        if (SameName(n, name)) return &v;
    return nullptr;
}

std::vector<std::string> PropertyBag::names() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
}

}  // namespace platform::dispatch
