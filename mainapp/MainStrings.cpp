/*
 * Gives the program's strings from a resource bundle found in the program folder, over the
 * built-in table kOwnStrings. Get passes the bundle (null when absent) and the built-in table to
 * LookUpString, CopyTo copies Get's text into a caller's fixed buffer, and FilePath asks the
 * bundle alone.
 */
#include "mainapp/MainStrings.h"

#include <cstring>

#include "platform/io/UserFolders.h"

namespace mainapp {

namespace {

// A [Strings] section of id=text lines, parsed once by Own(); the raw literal keeps each
// backslash, so "\\" reaches the parser as two characters.
const char* const kOwnStrings = R"([Strings]
1003=Home
1004=Send a WimboCard
1005=Send a Parlamo Messenger
1006=Create a Talking Message
1007=Create a Talking Image
1008=Parlamo file Manager
1009=Getting Started
1010=Are you sure to exit Parlamo ?
1011=Parlamo
1012=Exit
1013=Arial
1014=160
1015=Contents
1016=Tip of the day
1019=Vastrel on the web
1020=Parlamo on the web
1021=About Parlamo
1022=Arial
1023=160
1028=16,140,368,22,DejaVu Sans,140,b,#EFE4BD,Parlamo %ProductVersion
1029=16,166,368,18,DejaVu Sans,100,,#BDE4EF,Zolan Edition, for Linux desktops
1030=16,186,368,18,DejaVu Sans,90,,#BDE4EF,Build %ProductBuild (file version %FileVersion). All rights reserved.
1031=16,206,368,18,DejaVu Sans,90,u,#BDE4EF,https://www.vastrel.example/
1036=Vastrel\\Parlamo\\3.0
1052=Failed to build communication between ZO and editor !
1053=Cannot continue, MMX CPU is the minimum system requirement, close this program ?
1054=Hi-Color or True-Color Display Mode required, change your display color settings and try again.
1055=Parlamo Script
1056=Parlamo Model
1064=Check update
1065=http://update.parlamo.example/chk.asp
1066=Vastrel\\Shared\\Parlamo
)";

}  // namespace

const platform::res::ResourceBundle& MainStrings::Own() {
    // A function-local static built on the first call and shared by every MainStrings.
    static const platform::res::ResourceBundle own = platform::res::ResourceBundle::FromText(kOwnStrings);
    return own;
}

MainStrings::MainStrings() = default;

MainStrings::MainStrings(const std::string& programFolder) {
    const std::string folder = platform::io::FindInFolder(programFolder, "qvzoresource");
    // When no folder is found, bundle_ stays empty, bundle() returns null, and Get uses the
    // built-in table alone.
    if (!folder.empty()) bundle_ = platform::res::ResourceBundle::Open(folder);
}

std::string MainStrings::Get(uint32_t id) const {
    return platform::res::LookUpString(bundle(), Own(), id, platform::res::StringFallback::MissingOrStarStart);
}

std::string MainStrings::FilePath(platform::res::FileKind kind, uint32_t id) const {
    // File paths come only from the bundle; the built-in table holds texts only.
    if (!bundle_) return {};
    return bundle_->FilePath(kind, id).value_or(std::string());
}

bool MainStrings::CopyTo(uint32_t id, char* buffer, int size) const {
    if (!buffer || size <= 0) return false;
    const std::string text = Get(id);
    // Room is needed for the terminator: a 5-character text needs size 6, and with size 5 the
    // buffer is set to "" and false is returned.
    if (text.size() + 1 > size_t(size)) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace mainapp
