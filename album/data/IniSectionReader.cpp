#include "album/data/IniSectionReader.h"

namespace album {

CIniSectionReader::CIniSectionReader(const std::string& section, const std::string& path) : section_(section) {
    ini_.Load(path);
}

bool CIniSectionReader::HasSection() const { return ini_.HasSection(section_); }

std::string CIniSectionReader::Read(const std::string& key, size_t fieldSize) const {
    if (fieldSize == 0) return {};
    return CutToField(ini_.GetString(section_, key), fieldSize - 1);
}

std::string CutToField(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Step back over continuation bytes so that a UTF-8 sequence is kept whole or dropped.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace album
