/*
 * Reads one "Device_<n>" section into a DeviceSection, cutting strings to fixed lengths and
 * clamping counts. The values are then checked, and any problem is recorded in `error` instead of
 * failing the read, so the device still appears but cannot be used. LastDigits builds the
 * zero-padded numbers used for folder and file names.
 */
#include "exportcontrol/device/DeviceSection.h"

#include <algorithm>
#include <string>

#include "platform/io/IniFile.h"
#include "platform/io/Paths.h"

namespace exportcontrol {

namespace {

// Rejects either separator or any "..", even inside a name such as "a..b".
bool HoldsSeparatorOrParent(const std::string& value) {
    return value.find_first_of("/\\") != std::string::npos || value.find("..") != std::string::npos;
}

// A relative folder path with backslashes taken as separators; empty when it climbs out,
// is absolute or is empty.
std::string RelativeFolder(std::string value) {
    // Each '/'-separated part is tested for ".."; a trailing slash only adds an empty last part.
    // "DCIM/../x" returns empty, while "DCIM\\100" returns "DCIM/100".
    std::replace(value.begin(), value.end(), '\\', '/');
    if (value.empty() || value[0] == '/') return {};
    size_t start = 0;
    while (start <= value.size()) {
        const size_t end = std::min(value.find('/', start), value.size());
        const std::string part = value.substr(start, end - start);
        if (part == "..") return {};
        start = end + 1;
    }
    return value;
}

}  // namespace

std::string DeviceSection::MovieExtension() const {
    return platform::io::EqualsNoCase(mediaType, "avi") ? ".avi" : ".mov";
}

std::string LastDigits(int value, int digits) {
    // Negative values count as 0, and padding runs before the cut: LastDigits(7, 4) is "0007" and
    // LastDigits(12345, 3) is "345".
    std::string text = std::to_string(value < 0 ? 0 : value);
    if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    return text.substr(text.size() - static_cast<size_t>(digits));
}

DeviceSection ReadDeviceSection(const std::string& profile, int number) {
    namespace io = platform::io;
    DeviceSection d;
    d.section = "Device_" + std::to_string(number);
    const std::string& s = d.section;
    d.name = io::ProfileGetString(profile, s, "Name", "unknow");
    d.mediaType = io::ProfileGetString(profile, s, "MediaType", "mov").substr(0, 15);
    d.dataLocate = io::ProfileGetString(profile, s, "DataLocate", "DMIC").substr(0, 63);
    // Each marker is checked; a bad one sets the error but is still stored, so the marker count
    // stays equal to CheckLocate.
    const int checks = std::clamp(io::ProfileGetInt(profile, s, "CheckLocate", 0), 0, 64);
    for (int i = 1; i <= checks; ++i) {
        const std::string key = "CheckLocate" + std::to_string(i);
        const std::string folder = RelativeFolder(io::ProfileGetString(profile, s, key, "DMIC").substr(0, 63));
        if (folder.empty()) d.error = d.section + ": " + key + " must be a folder on the card";
        d.checkLocate.push_back(folder);
    }
    d.exportDigit = io::ProfileGetInt(profile, s, "ExportDigit", 0);
    // Zero keeps its meaning of a fixed folder; any other value is forced into 1..9.
    if (d.exportDigit != 0) d.exportDigit = std::clamp(d.exportDigit, 1, 9);
    d.exportFolder = io::ProfileGetString(profile, s, "ExportFolder", "");
    d.exportMin = io::ProfileGetInt(profile, s, "ExportMin", 0);
    d.exportMax = io::ProfileGetInt(profile, s, "ExportMax", 0);
    d.exportCreate = io::ProfileGetInt(profile, s, "ExportCreate", 0);
    d.autoIncrease = io::ProfileGetInt(profile, s, "AutoIncrease", 0);
    d.filePrefix = io::ProfileGetString(profile, s, "FilePrefix", "IMGA").substr(0, 31);
    d.fileDigit = std::clamp(io::ProfileGetInt(profile, s, "FileDigit", 4), 1, 9);
    d.fileMin = io::ProfileGetInt(profile, s, "FileMin", 0);
    d.fileMax = io::ProfileGetInt(profile, s, "FileMax", 999);
    d.thumbnail = io::ProfileGetInt(profile, s, "Thumbnail", 0);
    d.thumbExt = io::ProfileGetString(profile, s, "ThumbExt", ".jpg").substr(0, 15);
    const int patterns = std::clamp(io::ProfileGetInt(profile, s, "FileCheck", 0), 0, 64);
    for (int i = 1; i <= patterns; ++i)
        d.fileChecks.push_back(io::ProfileGetString(profile, s, "FileCheck_" + std::to_string(i), "").substr(0, 15));

    // Binds references to the already read fields, so they can be checked in one loop. The last
    // failing check decides the error text.
    const struct {
        const char* key;
        const std::string& value;
    } names[] = {{"DataLocate", d.dataLocate}, {"ExportFolder", d.exportFolder}, {"FilePrefix", d.filePrefix},
                 {"ThumbExt", d.thumbExt}};
    for (const auto& n : names)
        if (HoldsSeparatorOrParent(n.value)) d.error = d.section + ": " + n.key + " \"" + n.value + "\" leaves its folder";
    if (d.dataLocate.empty()) d.error = d.section + ": DataLocate is empty";
    return d;
}

}  // namespace exportcontrol
