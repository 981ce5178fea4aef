/*
 * Lists the mount points of removable media, at most kMaxRemovableDrives of them, to be searched
 * for device cards. An environment list, when set, replaces detection. Otherwise the process's
 * mount table is parsed, and a mount counts when it lies under the user's media folders or its
 * block device is flagged removable in sysfs. Each mount appears once, in table order.
 */
#include "exportcontrol/device/RemovableDrives.h"

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <sstream>


namespace exportcontrol {

namespace {

// Mount table fields escape blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            // Three octal digits form one byte: "\040" gives 4*8 = 32, a blank.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool ReadSmallFile(const std::string& path, std::string& text) {
    std::ifstream in(path);
    if (!in) return false;
    // Only the first line is read, which is all a sysfs flag holds.
    std::getline(in, text);
    return true;
}

// A partition's flag is its disk's: /sys/dev/block/M:m/removable, else the parent's.
bool SysRemovable(const std::string& device) {
    const std::string base = "/sys/dev/block/" + device;
    std::string flag;
    // Tries the device's own flag, then its parent's. A device whose flags cannot be read counts
    // as not removable.
    if (ReadSmallFile(base + "/removable", flag) || ReadSmallFile(base + "/../removable", flag)) return flag == "1";
    return false;
}

bool Under(const std::string& path, const std::string& folder) {
    // Only paths strictly below the folder count, so "/media/user" itself is not a drive.
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

std::vector<std::string> RemovableMounts(const std::string& mountinfo, const std::string& user,
                                         bool (*isRemovable)(const std::string& device)) {
    std::vector<std::string> drives;
    std::istringstream lines(mountinfo);
    std::string line;
    while (drives.size() < kMaxRemovableDrives && std::getline(lines, line)) {
        // id parent major:minor root mount-point options ...
        std::istringstream fields(line);
        std::string id, parent, device, root, mount;
        // Lines with fewer than five fields are skipped.
        if (!(fields >> id >> parent >> device >> root >> mount)) continue;
        mount = Unescape(mount);
        const bool userMedia =
            !user.empty() && (Under(mount, "/media/" + user) || Under(mount, "/run/media/" + user));
        // Devices with major number 0 are never checked in sysfs.
        const bool blockRemovable = device.rfind("0:", 0) != 0 && isRemovable && isRemovable(device);
        if (userMedia || blockRemovable) {
            bool seen = false;
            for (const auto& d : drives) seen = seen || d == mount;
            if (!seen) drives.push_back(mount);
        }
    }
    return drives;
}

std::vector<std::string> RemovableDrives() {
    // A ':'-separated list; empty entries are dropped and trailing slashes trimmed, but "/" is
    // kept.
    if (const char* list = std::getenv("QV_REMOVABLE_DRIVES")) {
        std::vector<std::string> drives;
        std::string text = list;
        size_t start = 0;
        while (start <= text.size() && drives.size() < kMaxRemovableDrives) {
            const size_t end = std::min(text.find(':', start), text.size());
            std::string folder = text.substr(start, end - start);
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            if (!folder.empty()) drives.push_back(folder);
            start = end + 1;
        }
        return drives;
    }
    std::string table;
    {
        std::ifstream in("/proc/self/mountinfo");
        std::ostringstream all;
        all << in.rdbuf();
        table = all.str();
    }
    // Without USER, only the sysfs flag can mark a mount removable.
    const char* user = std::getenv("USER");
    return RemovableMounts(table, user ? user : "", &SysRemovable);
}

}  // namespace exportcontrol
