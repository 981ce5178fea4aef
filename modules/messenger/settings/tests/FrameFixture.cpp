/*
 * Builds test files through cardtest::Put. MakeFrame writes one frame's six data files and its
 * ini, and can leave out one suffix. MakeProgramFolder lays two frames in "classic" plus two
 * models and two scripts. UseCommaLocale switches the C locale to one whose decimal point is a
 * comma. When none of the tried names is installed, it builds one in `scratch` with localedef.
 */
#include "FrameFixture.h"

#include "modules/card/settings/tests/CardFixture.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace frametest {

using cardtest::Put;

void MakeFrame(const std::string& root, const std::string& category, const std::string& name, const std::string& skip,
               const std::string& defaultFont) {
    const std::string folder = root + "/frame/" + category + "/";
    // `skip` is compared with each suffix exactly, so a value that matches none leaves every file
    // in place.
    for (const char* s : {".cnt", ".jpg", "_m.jpg", "_r.jpg", "_s.jpg", ".rgn"})
        if (skip != s) Put(folder + name + s, std::string("data of ") + name + s);
    // The ini quotes each value and adds a defaultfont line only when `defaultFont` is not empty.
    if (skip != ".ini")
        Put(folder + name + ".ini", "[FrameInfo]\r\nName=\"" + name + "\"\r\nThumbnail=\"" + name + "_s.jpg\"\r\nContent=\"" +
                                        name + ".cnt\"\r\nImage=\".jpg\"\r\nrgn=\"" + name + ".rgn\"\r\nmask=\"" + name +
                                        "_m.jpg\"\r\n" + (defaultFont.empty() ? "" : "defaultfont=\"" + defaultFont + "\"\r\n"));
}

void MakeProgramFolder(const std::string& root) {
    MakeFrame(root, "classic", "f1");
    MakeFrame(root, "classic", "f2");
    Put(root + "/tjm/people/a.tjm", "model a");
    Put(root + "/tjm/people/b.tjm", "model b");
    Put(root + "/tps/hello/a.tps", "script a");
    Put(root + "/tps/hello/b.tps", "script b");
}

bool UseCommaLocale(const std::string& scratch) {
    // Checks the decimal point of the C locale now in force.
    auto comma = [] { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; };
    // setlocale returns null for a name that is not installed, so the next name is tried.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
        if (std::setlocale(LC_ALL, name) && comma()) return true;
    // None installed: a small one of our own, numbers with a comma and the rest as "C".
    std::string source;
    for (const char* c : {"LC_CTYPE", "LC_COLLATE", "LC_TIME", "LC_MONETARY", "LC_MESSAGES"})
        source += std::string(c) + "\ncopy \"POSIX\"\nEND " + c + "\n";
    for (const char* c : {"LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"})
        source += std::string(c) + "\ncopy \"de_DE\"\nEND " + c + "\n";
    // Only LC_NUMERIC is written out in full, with a comma as the decimal point and a period as
    // the thousands separator.
    source += "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
    Put(scratch + "/comma.def", source);
    const std::string command = "localedef -i '" + scratch + "/comma.def' -f ANSI_X3.4-1968 '" + scratch +
                                "/xx_XX' > /dev/null 2>&1";
    // localedef's output is discarded. Any non-zero exit means no locale could be built.
    if (std::system(command.c_str()) != 0) return false;
    ::setenv("LOCPATH", scratch.c_str(), 1);
    const bool ok = std::setlocale(LC_ALL, "xx_XX") && comma();
    // On failure the C locale is restored so later tests read numbers as usual.
    if (!ok) std::setlocale(LC_ALL, "C");
    return ok;
}

}  // namespace frametest
