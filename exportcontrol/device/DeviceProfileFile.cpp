/*
 * Finds and updates the device profile: a user copy under the config folder wins only when it
 * holds a DeviceCount, otherwise the installed file is used. The preferred device is read from,
 * and written to, the user's copy only.
 */
#include "exportcontrol/device/DeviceProfileFile.h"

#include "platform/io/IniFile.h"
#include "platform/io/UserFolders.h"

namespace exportcontrol {

namespace {
constexpr const char* kProfileName = "device/qvdevice.ini";
}

std::string GetDeviceIniPath() {
    namespace io = platform::io;
    const std::string user = io::FindInFolder(io::UserFolder(io::UserFolderKind::Config), kProfileName);
    // A user file without DeviceCount, such as one holding only MyDevice, falls through to the
    // install copy.
    if (!user.empty() && io::ProfileGetInt(user, "Main", "DeviceCount", -1) >= 0) return user;
    return io::FindInstallFile(kProfileName);
}

int GetMyDevice(const std::string& profile) {
    namespace io = platform::io;
    const std::string user = io::FindInFolder(io::UserFolder(io::UserFolderKind::Config), kProfileName);
    // A missing or negative user value falls back to the profile's own MyDevice.
    const int saved = user.empty() ? -1 : io::ProfileGetInt(user, "Main", "MyDevice", -1);
    return saved >= 0 ? saved : io::ProfileGetInt(profile, "Main", "MyDevice", 0);
}

bool SaveMyDevice(int device, std::string* error) {
    namespace io = platform::io;
    const std::string user = io::UserFilePath(io::UserFolderKind::Config, kProfileName, error);
    if (user.empty()) return false;
    return io::ProfileWrite(user, "Main", "MyDevice", std::to_string(device).c_str(), error);
}

}  // namespace exportcontrol
