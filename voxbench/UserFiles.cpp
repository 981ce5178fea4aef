/*
 * Builds the paths of files kept outside the content. The speed file is read from the user's copy
 * when it is readable, otherwise from the library, and is always written to the user's copy.
 * Temporary files are created new in the process's temporary folder.
 */
#include "voxbench/UserFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"

namespace voxbench {

namespace {
constexpr const char* kSpeedFileName = "OsculaData/ParlamoPer.bin";
}

std::string SpeedFileToRead(const std::string& libraryFolder) {
    using platform::io::UserFolderKind;
    const std::string user = platform::io::UserFolder(UserFolderKind::Data) + "/" + kSpeedFileName;
    // Any failure of the read check falls back to the library copy.
    if (::access(user.c_str(), R_OK) == 0) return user;
    return libraryFolder + kSpeedFileName;
}

std::string SpeedFileToWrite() { return platform::io::UserFilePath(platform::io::UserFolderKind::Data, kSpeedFileName); }

std::string ErrorLogPath() { return platform::io::UserFilePath(platform::io::UserFolderKind::State, "murmex.log"); }

std::string MakeTempFile(const std::string& name, int* fd, std::string* error) {
    const std::string folder = platform::io::ProcessTempPath(error);
    if (folder.empty()) return {};
    const std::string path = folder + "/" + name;
    // A missing old file is fine; any other removal failure stops with the path and the system's
    // reason.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        if (error) *error = path + ": cannot remove the old file: " + std::strerror(errno);
        return {};
    }
    const int made = platform::io::CreateNewFile(path, error);
    if (made < 0) return {};
    *fd = made;
    return path;
}

}  // namespace voxbench
