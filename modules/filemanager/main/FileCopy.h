#pragma once
// Copies one file over another the safe way: the bytes go to a temporary name in the
// target's folder (copy_file_range, read/write where the kernel refuses) and the temporary
// file is renamed into place, so a failed copy never leaves a half-written target.
#include <string>

namespace filemanager {

enum class CopyResult {
    Copied,
    SameFile,  // source and target are one file (same device and inode): nothing was done
    Failed,
};

struct CopyOutcome {
    CopyResult result = CopyResult::Failed;
    std::string reason;  // for Failed: what went wrong, in a few words
};

// A target that exists and has no write permission bit is refused as read-only.
CopyOutcome CopyFileInto(const std::string& source, const std::string& target);

}  // namespace filemanager
