#pragma once
// A module's strings: the resource bundle QVZOResource of the program folder over the
// module's own table. The bundle's text is taken unless it is missing or begins with "*".
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

namespace modules {

// The texts of the kit's own parts (choice pages, editor requests), added to every module's
// table; a module's table may give its own text for any of them.
extern const char* const kKitStrings;

class ModuleStrings {
public:
    // ownTable: the module's built-in table in the bundle's text form ("[Strings]\n1=...").
    // The bundle folder "qvzoresource" of programFolder is found without regard to case;
    // the built-in table alone serves when it cannot be read.
    ModuleStrings(std::string_view ownTable, const std::string& programFolder);
    ~ModuleStrings();
    ModuleStrings(const ModuleStrings&) = delete;
    ModuleStrings& operator=(const ModuleStrings&) = delete;

    std::string Get(uint32_t id) const;
    // LoadModuleString: the text into a caller's buffer; its length, or 0 (an empty
    // buffer) when the id is unknown or the text does not fit.
    int LoadModuleString(uint32_t id, char* buffer, int size) const;

    // The resource library QVZOResource (null when it could not be read) and the module's
    // built-in table, as the window layer's resource handles.
    platform::win::HINSTANCE library() const { return library_; }
    platform::win::HINSTANCE own() const { return own_; }

private:
    platform::win::HINSTANCE own_ = nullptr;
    platform::win::HINSTANCE library_ = nullptr;
};

}  // namespace modules
