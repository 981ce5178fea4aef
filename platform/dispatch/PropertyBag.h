#pragma once
// A persisted property set: names and values in the order they were written, as a
// container keeps them for a control.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dispatch/Variant.h"

namespace platform::dispatch {

class PropertyBag {
public:
    // Writes a value; a name written before (any case) keeps its place.
    void Write(std::string_view name, const Variant& value);
    // The value of a name, without regard to case; null when missing.
    const Variant* Read(std::string_view name) const;
    const std::vector<std::pair<std::string, Variant>>& entries() const { return entries_; }
    std::vector<std::string> names() const;

private:
    std::vector<std::pair<std::string, Variant>> entries_;
};

}  // namespace platform::dispatch
