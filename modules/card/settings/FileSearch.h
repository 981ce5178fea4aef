#pragma once
// The first file of a kind under a folder: entries in name order (case ignored), each
// sub-folder searched completely when it is met; links are not followed.
#include <string>

namespace card::settings {

enum class FileCheck {
    None,   // any file of the extension
    Card,   // a complete card design (its page, ini, pictures and the loading picture)
    Frame,  // a complete frame design
};

// The full path of the first hit, or empty. `extension` with or without its dot.
std::string FindFirstFileOfType(const std::string& folder, const std::string& extension, FileCheck check);

// Whether the card design whose layout file is `contentPath` has all its files.
bool IsCompleteCard(const std::string& contentPath);
bool IsCompleteFrame(const std::string& contentPath);

}  // namespace card::settings
