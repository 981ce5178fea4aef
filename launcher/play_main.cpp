// packageplayer: plays a self-running package that the desktop opens as a file (a package
// saved from a mail is not a program one can start). It unpacks the package as the package
// itself would, but what plays it is this installation's own player for the package's
// launch name, never the program the package carries; a package for any other program is
// refused with a message.
//   packageplayer PACKAGE
#include <cstdio>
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
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: packageplayer PACKAGE\n");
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
