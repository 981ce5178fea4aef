/*
 * Maps a POSIX locale name to a code page and a code page to a font character set. AnsiCodePage
 * consults the override stored by SetAnsiCodePage first, and otherwise reads the environment again
 * on every call, so locale changes made between calls are seen.
 */
#include "platform/text/CodePage.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <string>

namespace platform::text {
namespace {

// Zero means no override is set. The value is atomic so that setting and reading from different
// threads do not race.
std::atomic<unsigned> g_codePage{0};

std::string LocaleFromEnvironment() {
    // The first variable that is set and non-empty wins. With none of them set, "C" is used, which
    // falls through to 1252.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return "C";
}

}  // namespace

unsigned CodePageForLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const size_t end = locale.find_first_of(".@");
    std::string_view name = locale.substr(0, end);
    const size_t underscore = name.find_first_of("_-");
    std::string language(name.substr(0, underscore));
    std::string territory(underscore == std::string_view::npos ? std::string_view() : name.substr(underscore + 1));
    for (char& c : language) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : territory) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (language == "ja") return 932;
    if (language == "ko") return 949;
    if (language == "ru") return 1251;
    if (language == "zh") return territory == "TW" || territory == "HK" || territory == "MO" ? 950 : 936;
    return 1252;
}

unsigned AnsiCodePage() {
    // The environment is not cached, so every call without an override parses the locale anew.
    if (unsigned set = g_codePage.load()) return set;
    return CodePageForLocale(LocaleFromEnvironment());
}

void SetAnsiCodePage(unsigned codePage) { g_codePage.store(codePage); }

unsigned char CharsetForCodePage(unsigned codePage) {
    switch (codePage) {
    case 932: return 128;
    case 936: return 134;
    case 949: return 129;
    case 950: return 136;
    case 1250: return 238;
    case 1251: return 204;
    case 1253: return 161;
    case 1254: return 162;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    default: return 0;
    }
}

}  // namespace platform::text
