// packageplayer: plays a self-running package that the desktop opens as a file (a package
// saved from a mail is not a program one can start). It unpacks the package as the package
// itself would, but what plays it is this installation's own player for the package's
// launch name, never the program the package carries; a package for any other program is
// refused with a message.
//   packageplayer PACKAGE
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "launcher/Unfurl.h"
#include "platform/io/UserFolders.h"
#include "platform/notice/Notice.h"

int main(int argc, char** argv) {
    auto notice = [](const std::string& text) {
        std::fprintf(stderr, "packageplayer: %s\n", text.c_str());
        platform::notice::ShowNoticeWindow("Talking head package", text);
    };
    const char* usage = "usage: packageplayer PACKAGE\n"
                        "Unpacks a self-running package and plays it with this installation's own player.\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '\0') {
        std::fputs(usage, stderr);
        return 2;
    }
    // The install's own players, under the names packages give them.
    const std::string install = platform::io::InstallFolder();
    const auto player = [&install](const std::string& launchName) -> std::string {
        for (const char* name : {"postplayer.exe", "stillplayer.exe"})
            if (::strcasecmp(launchName.c_str(), name) == 0) return platform::io::FindInFolder(install, name);
        return {};
    };
    return launcher::Unfurl(argv[1], {}, notice, player);
}
