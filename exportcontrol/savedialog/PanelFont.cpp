/*
 * Chooses the panel font from a code page: the page comes from the override or from the first
 * non-empty of LC_ALL, LC_CTYPE and LANG, matched by language prefix. The page then maps to the
 * ExprRes text holding the face name and to a character set. Pages outside the table get a
 * fallback face with character set 0.
 */
#include "exportcontrol/savedialog/PanelFont.h"

#include <atomic>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>

#include "exportcontrol/savedialog/ResourceIds.h"

namespace exportcontrol {

namespace {
// 0 means no override; atomic load and store.
std::atomic<int> g_override{0};

struct PageFont {
    int codePage, faceText, charSet;
};
constexpr PageFont kFonts[] = {
    {932, 61807, 128},  {936, 61808, 134},  {949, 61809, 129},  {950, 61810, 136},
    {1250, 61812, 238}, {1251, 61811, 204}, {1253, 61816, 161}, {1254, 61817, 162},
    {1255, 61814, 177}, {1256, 61815, 178}, {1257, 61818, 186},
};

struct LanguagePage {
    const char* prefix;  // language, or language_territory
    int codePage;
};
constexpr LanguagePage kLanguages[] = {
    {"ja", 932},   {"zh_TW", 950}, {"zh_HK", 950}, {"zh", 936},   {"ko", 949},   {"cs", 1250}, {"pl", 1250},
    {"hu", 1250},  {"sk", 1250},   {"sl", 1250},   {"hr", 1250},  {"ro", 1250},  {"ru", 1251}, {"uk", 1251},
    {"bg", 1251},  {"be", 1251},   {"sr", 1251},   {"el", 1253},  {"tr", 1254},  {"he", 1255}, {"ar", 1256},
    {"fa", 1256},  {"lt", 1257},   {"lv", 1257},   {"et", 1257},
};
}  // namespace

PanelFontChoice PanelFontFor(int codePage) {
    for (const PageFont& f : kFonts)
        if (f.codePage == codePage) return {f.faceText, f.charSet};
    // Any page not in kFonts, e.g. 1252, lands here.
    return {kStrFontFirst + 6, 0};  // 61813
}

int SystemAnsiCodePage() {
    if (int cp = g_override.load()) return cp;
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // No locale variable set gives 1252.
    if (!locale) return 1252;
    // Order matters: "zh_TW" and "zh_HK" come before "zh", so they get 950 while "zh_CN" falls
    // through to "zh" and 936. The character after the prefix must not be a letter, so
    // "ko_KR.UTF-8" matches "ko" but "kok" does not; "C" matches nothing.
    for (const LanguagePage& l : kLanguages) {
        const size_t n = std::strlen(l.prefix);
        if (std::strncmp(locale, l.prefix, n) == 0 && (locale[n] == 0 || !std::isalpha(static_cast<unsigned char>(locale[n]))))
            return l.codePage;
    }
    return 1252;
}

void SetAnsiCodePageOverride(int codePage) { g_override.store(codePage); }

}  // namespace exportcontrol
