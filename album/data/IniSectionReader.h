#pragma once
// Reads keys of one section of an ini file, each value cut to the caller's field size.
#include <cstddef>
#include <string>

#include "platform/io/IniFile.h"

namespace album {

class CIniSectionReader {
public:
    // Reads the file once; a missing file reads as empty.
    CIniSectionReader(const std::string& section, const std::string& path);

    bool HasSection() const;
    // The value of `key` (empty when missing), at most fieldSize - 1 bytes; a cut never
    // splits a UTF-8 sequence.
    std::string Read(const std::string& key, size_t fieldSize = 260) const;

private:
    std::string section_;
    platform::io::IniFile ini_;
};

// `text` cut to at most `maxBytes` bytes, without splitting a UTF-8 sequence.
std::string CutToField(const std::string& text, size_t maxBytes);

}  // namespace album
