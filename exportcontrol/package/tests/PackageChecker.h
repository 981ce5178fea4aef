#pragma once
// Reads a finished package independently of the writer and checks it against the files it
// should carry: the layout, the trailer, and each cabinet through cabextract.
#include <cstdint>
#include <string>
#include <vector>

namespace packagetest {

struct ExpectedEntry {
    std::string name;    // the entry's name
    std::string source;  // the file whose bytes, date and attributes it must carry
};

struct CheckedPackage {
    std::vector<std::string> problems;  // empty when the package is sound
    std::string launchName, launchArgs;
};

// Runs a shell command; its exit status and its standard output.
int RunCommand(const std::string& command, std::string* output = nullptr);

// The DOS date and time and the attributes of the one file of a cabinet, read from its
// header; false when the bytes are no cabinet of one file.
struct CabinetFileInfo {
    uint16_t setId = 0, date = 0, time = 0, attributes = 0, folders = 0, files = 0, compression = 0;
    std::string name;
};
bool ReadCabinetInfo(const std::vector<uint8_t>& cab, CabinetFileInfo& info);
// The DOS date and time of a file's last write in local time.
void ExpectedDosStamp(const std::string& path, uint16_t& date, uint16_t& time);

CheckedPackage CheckPackage(const std::string& package, uint64_t seedSize, const std::vector<ExpectedEntry>& entries,
                            const std::string& workFolder);

}  // namespace packagetest
