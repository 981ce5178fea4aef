// The checks of a cabinet's inputs; the cabinet itself is made by libQvCabinet.so, loaded
// on first use.
#include "exportcontrol/package/Cabinet.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "exportcontrol/package/CabinetLibrary.h"
#include "platform/io/FileIO.h"
#include "platform/io/OwnLibrary.h"
#include "platform/io/Paths.h"

namespace exportcontrol {

namespace {

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

using Loaded = platform::io::OwnLibraryTable<CabinetTable>;

#ifndef QV_CABINET_BUILD_PATH
// Without a build path the loader gets nullptr here.
#define QV_CABINET_BUILD_PATH nullptr
#endif

// The returned entry is shared by every call; its table is null when the library could not be
// loaded, and its error then gives the reason used by WriteCabinet.
const Loaded& Load() {
    return platform::io::OwnLibraryTableOnce<CabinetTable>(
        kCabinetLibrary, "QvCabinetTable", reinterpret_cast<const void*>(&Load),
        QV_CABINET_BUILD_PATH, "cabinet library", "the cabinet library is not available");
}

}  // namespace

// Only a dot inside the last path component counts: "/a/b.exe" gives "/a/b.cab", "x.tar.gz" gives
// "x.tar.cab", "/a.d/b" gives "/a.d/b.cab" and ".hidden" gives ".hidden.cab", as a dot at the
// start of the name is not taken as an extension.
std::string CabinetFileName(const std::string& cabinetPath) {
    const size_t slash = cabinetPath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = cabinetPath.find_last_of('.');
    const std::string stem = dot != std::string::npos && dot > nameStart ? cabinetPath.substr(0, dot) : cabinetPath;
    return stem + ".cab";
}

CabinetStamp StampOf(const struct stat& st) {
    CabinetStamp s;
    struct tm local {};
    const time_t t = st.st_mtime;
    // If localtime_r fails, or the year is before 1980, the defaults of CabinetStamp (1980-01-01
    // 00:00:00) stay.
    if (localtime_r(&t, &local)) {
        const int year = local.tm_year + 1900;
        if (year >= 1980 && year <= 2107) {
            s.year = year;
            s.month = local.tm_mon + 1;
            s.day = local.tm_mday;
            s.hour = local.tm_hour;
            s.minute = local.tm_min;
            // Clearing the low bit rounds odd seconds down, e.g. 59 becomes 58.
            s.second = local.tm_sec & ~1;  // DOS times count two-second steps
        } else if (year > 2107) {
            // Years past 2107 become the latest stamp that can be written.
            s = {2107, 12, 31, 23, 59, 58, 0};
        }
    }
    s.attributes = 0x20;
    // Read-only is set only when the owner's write bit is clear; group and other bits are not
    // looked at.
    if (!(st.st_mode & S_IWUSR)) s.attributes |= 0x01;
    return s;
}

bool WriteCabinet(const std::string& cabinetPath, const std::string& nameInCabinet, const std::string& source,
                  std::string* error, std::string* written) {
    // The name is checked first, then the source, so bad input fails before the library is loaded.
    if (nameInCabinet.empty() || nameInCabinet == "." || nameInCabinet == ".." ||
        nameInCabinet.find_first_of("/\\") != std::string::npos)
        return Fail(error, "cabinet: the name inside '" + nameInCabinet + "' must be a plain file name");
    const std::string target = CabinetFileName(cabinetPath);
    // `written` gets the target even when a later check fails, so the caller can name the cabinet
    // in its message.
    if (written) *written = target;
    struct stat st {};
    if (stat(source.c_str(), &st) != 0) return Fail(error, source + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return Fail(error, source + ": not a regular file");
    if (static_cast<uint64_t>(st.st_size) > kCabinetMaxSize)
        return Fail(error, source + ": larger than a cabinet may be (" + std::to_string(kCabinetMaxSize) + " bytes)");
    // Compares with the target, not `cabinetPath`: writing "Hello.cab" with the cabinet path
    // "Hello.exe" gives the target "Hello.cab" and is refused.
    if (platform::io::SameFile(source, target)) return Fail(error, target + ": the cabinet would replace its own source");
    const CabinetStamp stamp = StampOf(st);

    const Loaded& loaded = Load();
    if (!loaded.table) return Fail(error, target + ": " + loaded.error);
    // The size is passed so the library can size its output buffer without reading the source
    // first.
    return loaded.table->write(target, nameInCabinet, source, static_cast<uint64_t>(st.st_size), stamp, error);
}

}  // namespace exportcontrol
