/*
 * Reads a package's index from the end of its file. The fixed trailer in the last bytes names the
 * launch program and its arguments, gives the entry count and says where entry 0 begins. Each
 * entry header then gives its own total size, so the next header starts at pos + totalSize. Every
 * field is checked against the file before it is used, and the result tells a file with no trailer
 * (kMissing) from one whose trailer or entries do not fit (kBad).
 */
#include "launcher/PackageIndex.h"

#include <cstring>

#include "common/PackageRecords.h"

namespace launcher {

namespace {

// Only 'A' to 'Z' are folded, so bytes outside ASCII must match exactly.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The text of a NUL-terminated field; false when the field holds no NUL.
bool FieldText(const char* field, size_t size, std::string& out) {
    const size_t len = strnlen(field, size);
    // A field filled to its last byte, such as a name as long as the field, leaves no room for a
    // NUL and is refused.
    if (len == size) return false;
    out.assign(field, len);
    return true;
}

}  // namespace

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The bytes are tested as unsigned values, so bytes of 0x80 and up pass; only ASCII controls,
    // DEL and the two slashes fail.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}

IndexResult ReadPackageIndex(const PackageBytes& bytes, PackageIndex& index, std::string& error) {
    // Reset first, so on kBad the index holds the entries read before the failing one, and on
    // kMissing it holds nothing.
    index = PackageIndex{};
    const uint64_t size = bytes.Size();
    PACKAGETRAILER trailer;
    if (size < sizeof trailer || !bytes.ReadAt(size - sizeof trailer, &trailer, sizeof trailer)) {
        error = "the file is shorter than a package trailer";
        return IndexResult::kMissing;
    }
    if (trailer.magic != kPackageMagic) {
        error = "no package trailer at the end of the file";
        return IndexResult::kMissing;
    }
    auto bad = [&](const std::string& what) {
        error = what;
        return IndexResult::kBad;
    };
    const uint64_t trailerAt = size - sizeof trailer;
    if (!FieldText(trailer.launchName, sizeof trailer.launchName, index.launchName) ||
        !IsPlainFileName(index.launchName))
        return bad("the launch program's name in the trailer is not a plain file name");
    if (!FieldText(trailer.launchArgs, sizeof trailer.launchArgs, index.launchArgs))
        return bad("the launch arguments in the trailer are not terminated");
    for (unsigned char c : index.launchArgs)
        if (c < 0x20 || c == 0x7F) return bad("the launch arguments hold a control character");
    if (trailer.entryCount > kPackageMaxEntries)
        return bad("the trailer counts " + std::to_string(trailer.entryCount) + " entries, more than 256");
    if (trailer.firstEntryOffset > trailerAt)
        return bad("entry 0 would begin at " + std::to_string(trailer.firstEntryOffset) + ", past the trailer");
    uint64_t pos = trailer.firstEntryOffset;
    bool launchFound = false;
    for (uint32_t i = 0; i < trailer.entryCount; ++i) {
        const std::string where = "entry " + std::to_string(i) + " at offset " + std::to_string(pos) + ": ";
        PACKAGEENTRY header;
        // pos never passes trailerAt, because the first offset is checked above and each step adds
        // a totalSize no larger than trailerAt - pos; this subtraction therefore cannot wrap. A
        // count larger than the entries present brings pos to trailerAt, where it fails.
        if (trailerAt - pos < sizeof header || !bytes.ReadAt(pos, &header, sizeof header))
            return bad(where + "its header crosses the trailer");
        if (header.totalSize < sizeof header)
            return bad(where + "total size " + std::to_string(header.totalSize) + " is smaller than its header");
        if (header.totalSize > trailerAt - pos) return bad(where + "it crosses the trailer");
        PackageEntryInfo entry;
        if (!FieldText(header.name, sizeof header.name, entry.name) || !IsPlainFileName(entry.name))
            return bad(where + "its name is not a plain file name");
        entry.kind = header.kind;
        entry.payloadOffset = pos + sizeof header;
        entry.payloadSize = header.totalSize - sizeof header;
        // Duplicate names are not refused here; the launch name need only match one entry, without
        // regard to case.
        if (EqualsNoCase(entry.name, index.launchName)) launchFound = true;
        index.entries.push_back(std::move(entry));
        pos += header.totalSize;
    }
    if (!launchFound) return bad("the launch program '" + index.launchName + "' is none of the package's entries");
    return IndexResult::kOk;
}

}  // namespace launcher
