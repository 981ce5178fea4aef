/*
 * Maps each display type to the file pattern of its items and tests file names against that
 * pattern without regard to case; the test and the pattern have to be kept in step by hand.
 */
#include "album/data/DisplayType.h"

#include <cctype>

namespace album {

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool StartsWithNoCase(const std::string& s, char c) { return !s.empty() && Lower(s.front()) == c; }

bool EndsWithNoCase(const std::string& s, const char* tail) {
    const std::string t(tail);
    if (s.size() < t.size()) return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (Lower(s[s.size() - t.size() + i]) != t[i]) return false;
    return true;
}

}  // namespace

const char* ItemPattern(DisplayType type) {
    switch (type) {
    case DisplayType::Models: return "*.tjm";
    case DisplayType::Scripts: return "*.tps";
    case DisplayType::Cards: return "c*.ini";
    case DisplayType::Frames: return "f*.ini";
    }
    // Reached only by a value outside the enumeration, which then behaves like Models.
    return "*.tjm";
}

bool IsItemFileName(const std::string& name, DisplayType type) {
    switch (type) {
    // More than four characters guarantees at least one character in front of ".tjm", as "*.tjm"
    // needs.
    case DisplayType::Models: return name.size() > 4 && EndsWithNoCase(name, ".tjm");
    case DisplayType::Scripts: return name.size() > 4 && EndsWithNoCase(name, ".tps");
    // Five characters are the least a leading 'c' and a trailing ".ini" need without sharing a
    // character: "c.ini" matches and "c.in" does not.
    case DisplayType::Cards: return name.size() >= 5 && StartsWithNoCase(name, 'c') && EndsWithNoCase(name, ".ini");
    case DisplayType::Frames: return name.size() >= 5 && StartsWithNoCase(name, 'f') && EndsWithNoCase(name, ".ini");
    }
    return false;
}

DisplayType DisplayTypeFromInt(int value) {
    // 2 gives Cards; -1 or 4 give Models.
    return value >= 0 && value <= 3 ? static_cast<DisplayType>(value) : DisplayType::Models;
}

}  // namespace album
