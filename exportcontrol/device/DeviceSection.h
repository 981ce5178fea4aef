#pragma once
// One device of the device profile file as far as finding its card and naming the movie
// go: the card's marker folders, its data and export folders and the file naming rules.
// Values that would lead outside the card (".." or separators in DataLocate, ExportFolder
// or FilePrefix) make the section unusable; digit counts are kept to 1..9.
#include <string>
#include <vector>

namespace exportcontrol {

struct DeviceSection {
    std::string section;  // "Device_<n>"
    std::string name;
    std::string mediaType;   // "mov" or "avi" (or whatever the file says)
    std::string dataLocate;  // the card's data folder under the drive root
    std::vector<std::string> checkLocate;  // marker folders under the drive root ('/' separated)
    int exportDigit = 0;     // 0: ExportFolder is fixed; else digits of the folder number
    std::string exportFolder;
    int exportMin = 0, exportMax = 0;
    int exportCreate = 0;
    int autoIncrease = 0;
    std::string filePrefix;
    int fileDigit = 4;
    int fileMin = 0, fileMax = 999;
    int thumbnail = 0;
    std::string thumbExt;
    std::vector<std::string> fileChecks;
    // Empty when the section can be used; else what is wrong with it, in one line.
    std::string error;

    // The extension of the movie file: ".mov", or ".avi" for an "avi" device.
    std::string MovieExtension() const;
};

// Reads section "Device_<number>" of the profile.
DeviceSection ReadDeviceSection(const std::string& profile, int number);

// The last `digits` characters of `value` zero-padded to at least that many.
std::string LastDigits(int value, int digits);

}  // namespace exportcontrol
