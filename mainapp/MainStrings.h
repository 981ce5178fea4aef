#pragma once
// The main program's strings: the resource bundle QVZOResource in the program folder over
// the program's own table. The bundle's text is taken unless it is missing or begins
// with "*".
#include <cstdint>
#include <optional>
#include <string>

#include "platform/res/ResourceBundle.h"

namespace mainapp {

class MainStrings {
public:
    // The bundle folder "qvzoresource" of the program folder (found without regard to
    // case); the program's own table alone when it cannot be read.
    explicit MainStrings(const std::string& programFolder);
    MainStrings();  // the program's own table only

    std::string Get(uint32_t id) const;
    // Copies into a caller's buffer; over-long texts are refused (an empty buffer), never
    // cut. False then.
    bool CopyTo(uint32_t id, char* buffer, int size) const;
    const platform::res::ResourceBundle* bundle() const { return bundle_ ? &*bundle_ : nullptr; }
    // The bundle's file of that kind and id (an icon, a cursor, a bitmap); empty when the
    // bundle lacks it.
    std::string FilePath(platform::res::FileKind kind, uint32_t id) const;

    static const platform::res::ResourceBundle& Own();

private:
    std::optional<platform::res::ResourceBundle> bundle_;
};

}  // namespace mainapp
