#include "exportcontrol/device/DeviceProfileFile.h"

#include <cstdint>
#include <span>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"
#include "platform/io/UserFolders.h"

namespace exportcontrol {

namespace {
constexpr const char* kProfileName = "device/qvdevice.ini";
}

std::string GetDeviceIniPath() { return platform::io::FindDataFile(kProfileName, platform::io::UserFolderKind::Config); }

bool SaveMyDevice(int device, std::string* error) {
    namespace io = platform::io;
    const std::string user = io::UserFilePath(io::UserFolderKind::Config, kProfileName, error);
    if (user.empty()) return false;
    if (io::FindInFolder(io::UserFolder(io::UserFolderKind::Config), kProfileName).empty()) {
        const std::string shipped = io::FindInstallFile(kProfileName);
        std::vector<uint8_t> bytes;
        if (!shipped.empty() && (!io::ReadFileBytes(shipped, bytes, error, uint64_t(1) << 20) ||
                                 !io::WriteFileAtomically(user, std::span<const uint8_t>(bytes), error)))
            return false;
    }
    return io::ProfileWrite(user, "Main", "Mydevice", std::to_string(device).c_str(), error);
}

}  // namespace exportcontrol
