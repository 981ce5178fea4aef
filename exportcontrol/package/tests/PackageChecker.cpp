/*
 * Test helpers that check a package byte by byte. CheckPackage reads the whole file, checks the
 * trailer at its end against the expected seed size and entries, then walks each entry header from
 * the seed's end, parses the cabinet in its payload with ReadCabinetInfo, compares its stored
 * stamp and attributes with the source file, and has cabextract test and extract it. Each
 * difference becomes a line in the result's problem list, and an empty list means the package
 * passed.
 */
#include "exportcontrol/package/tests/PackageChecker.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <sys/wait.h>

#include "common/PackageRecords.h"
#include "platform/io/FileIO.h"

namespace packagetest {

namespace {

// Little-endian: bytes 0x34 0x12 give 0x1234; there is no bounds check, so callers check lengths
// first.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }

bool AllZero(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

// The text of a NUL-terminated field and whether everything after its NUL is zero.
std::string Field(const char* p, size_t n, bool& zeroTail) {
    const size_t len = strnlen(p, n);
    // zeroTail is false also when the field holds no NUL at all.
    zeroTail = len < n && AllZero(p + len, n - len);
    return std::string(p, len);
}

}  // namespace

// Runs the command through the shell and gathers its output when asked; -1 when popen fails or the
// command did not exit normally.
int RunCommand(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        if (output) output->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ReadCabinetInfo(const std::vector<uint8_t>& cab, CabinetFileInfo& info) {
    if (cab.size() < 36 || std::memcmp(cab.data(), "MSCF", 4) != 0) return false;
    // Offset of the first file record, from the fixed 36-byte cabinet header.
    const uint32_t filesAt = U32(cab, 16);
    info.folders = U16(cab, 26);
    info.files = U16(cab, 28);
    info.setId = U16(cab, 32);
    if (U16(cab, 30) != 0 || cab.size() < 36 + 8) return false;  // no reserved areas, no chained cabinets
    // The first folder record follows the header at 36; its compression type is 6 bytes in.
    info.compression = U16(cab, 36 + 6);
    if (filesAt + 16 > cab.size()) return false;
    // In the file record the date is at 10, the time at 12, the attributes at 14 and the name from
    // 16.
    info.date = U16(cab, filesAt + 10);
    info.time = U16(cab, filesAt + 12);
    info.attributes = U16(cab, filesAt + 14);
    const size_t nameAt = filesAt + 16;
    // The name is cut at its first NUL, at 256 bytes or at the end of the data.
    const size_t end = std::min(cab.size(), nameAt + 256);
    info.name.assign(reinterpret_cast<const char*>(cab.data()) + nameAt, strnlen(reinterpret_cast<const char*>(cab.data()) + nameAt, end - nameAt));
    return true;
}

// Local modification time in DOS form: years since 1980 in bits 9-15, month in 5-8, day in 0-4;
// hour in 11-15, minute in 5-10 and seconds halved in 0-4, so 59 s is stored as 29.
void ExpectedDosStamp(const std::string& path, uint16_t& date, uint16_t& time) {
    struct stat st {};
    stat(path.c_str(), &st);
    struct tm t {};
    localtime_r(&st.st_mtime, &t);
    date = static_cast<uint16_t>((t.tm_year + 1900 - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    time = static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

CheckedPackage CheckPackage(const std::string& package, uint64_t seedSize, const std::vector<ExpectedEntry>& entries,
                            const std::string& workFolder) {
    CheckedPackage result;
    auto problem = [&](const std::string& what) { result.problems.push_back(what); };
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::io::ReadFileBytes(package, bytes, &error)) return problem(error), result;
    if (bytes.size() < seedSize + sizeof(PACKAGETRAILER)) return problem("shorter than the seed and a trailer"), result;
    PACKAGETRAILER trailer;
    // The trailer is taken from the file's last bytes, wherever the entries end.
    std::memcpy(&trailer, bytes.data() + bytes.size() - sizeof trailer, sizeof trailer);
    if (trailer.magic != kPackageMagic) problem("wrong magic");
    if (!AllZero(trailer.reserved, sizeof trailer.reserved)) problem("reserved trailer bytes not zero");
    bool zeroTail = false;
    result.launchName = Field(trailer.launchName, sizeof trailer.launchName, zeroTail);
    if (!zeroTail) problem("launch name tail not zero");
    result.launchArgs = Field(trailer.launchArgs, sizeof trailer.launchArgs, zeroTail);
    if (!zeroTail) problem("launch arguments tail not zero");
    if (trailer.firstEntryOffset != seedSize) problem("entry-0 offset " + std::to_string(trailer.firstEntryOffset) + " is not the seed size");
    if (trailer.entryCount != entries.size()) problem("entry count " + std::to_string(trailer.entryCount));
    uint64_t pos = seedSize;
    const uint64_t trailerAt = bytes.size() - sizeof trailer;
    // The walk stops before the next entry once any problem is recorded, so later entries do not
    // report follow-on damage.
    for (size_t i = 0; i < entries.size() && result.problems.empty(); ++i) {
        const std::string at = "entry " + std::to_string(i) + ": ";
        PACKAGEENTRY header;
        if (pos + sizeof header > trailerAt) return problem(at + "header crosses the trailer"), result;
        std::memcpy(&header, bytes.data() + pos, sizeof header);
        if (header.headerSize != sizeof header || header.totalSize < sizeof header || pos + header.totalSize > trailerAt)
            return problem(at + "bad sizes"), result;
        if (header.kind != kPackageKindCabinet) problem(at + "kind " + std::to_string(header.kind));
        const std::string name = Field(header.name, sizeof header.name, zeroTail);
        if (!zeroTail) problem(at + "name tail not zero");
        if (name != entries[i].name) problem(at + "named '" + name + "', not '" + entries[i].name + "'");
        const std::vector<uint8_t> cab(bytes.begin() + static_cast<long>(pos + sizeof header),
                                       bytes.begin() + static_cast<long>(pos + header.totalSize));
        pos += header.totalSize;
        CabinetFileInfo info;
        if (!ReadCabinetInfo(cab, info)) {
            problem(at + "payload is no cabinet");
            continue;
        }
        // The low four bits of the compression type give the method, 1 being MSZIP.
        if (info.folders != 1 || info.files != 1 || (info.compression & 0x0F) != 1)
            problem(at + "not one MSZIP folder with one file");
        if (info.setId != 12345) problem(at + "set identifier " + std::to_string(info.setId));
        uint16_t date, time;
        ExpectedDosStamp(entries[i].source, date, time);
        if (info.date != date || info.time != time) problem(at + "stored date differs from the source's");
        struct stat st {};
        stat(entries[i].source.c_str(), &st);
        // An owner-writable source expects the archive bit 0x20 alone; otherwise the read-only bit
        // 0x01 is added, giving 0x21.
        const uint16_t attributes = (st.st_mode & S_IWUSR) ? 0x20 : 0x21;
        if (info.attributes != attributes) problem(at + "attributes " + std::to_string(info.attributes));
        const std::string cabPath = workFolder + "/check.cab";
        const std::string outDir = workFolder + "/check-out";
        if (!platform::io::WriteFileAtomically(cabPath, cab)) return problem("cannot write " + cabPath), result;
        // -t tests the cabinet without writing files.
        if (RunCommand("cabextract -q -t '" + cabPath + "' >/dev/null 2>&1") != 0) problem(at + "cabextract -t fails");
        RunCommand("rm -rf '" + outDir + "' && mkdir -p '" + outDir + "'");
        if (RunCommand("cabextract -q -d '" + outDir + "' '" + cabPath + "' >/dev/null 2>&1") != 0)
            problem(at + "cabextract cannot extract");
        std::vector<uint8_t> extracted, original;
        platform::io::ReadFileBytes(outDir + "/" + info.name, extracted);
        platform::io::ReadFileBytes(entries[i].source, original);
        if (extracted != original) problem(at + "extracted bytes differ from the source");
        // The extracted file may be read-only, so write permission is restored before removal.
        RunCommand("chmod -R u+w '" + outDir + "' && rm -rf '" + outDir + "' '" + cabPath + "'");
    }
    // Checked only when nothing failed, since an early stop leaves pos short of the last entry.
    if (result.problems.empty() && pos != trailerAt) problem("bytes between the last entry and the trailer");
    if (bytes.size() != pos + sizeof trailer) problem("size is not seed + entries + 804");
    return result;
}

}  // namespace packagetest
