// unfurler: the program at the head of every self-running package. It reads its own
// file, unpacks the entries into a fresh folder, runs the launch program there, waits for
// it and removes the folder. It takes no arguments; messages go to stderr and, on an X
// display, into a small window.
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "launcher/Unfurl.h"
#include "platform/notice/Notice.h"

// The launcher's mark, an ELF note near the head of its file: the desktop's file-type
// database finds it there (talkinghead.xml), so a package saved as "name.exe" is told from a
// Windows program of that name by its header alone.
asm(".pushsection .note.talkinghead.launcher,\"a\",@note\n"
    ".balign 4\n"
    ".long 12\n"   // name size: "TalkingHead" and its NUL
    ".long 27\n"   // description size: the mark and its NUL
    ".long 1\n"    // type
    ".asciz \"TalkingHead\"\n"
    ".balign 4\n"
    ".asciz \"TalkingHeadPackageLauncher\"\n"
    ".balign 4\n"
    ".popsection\n");

int main() {
    char self[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", self, PATH_MAX);
    auto notice = [](const std::string& text) {
        std::fprintf(stderr, "unfurler: %s\n", text.c_str());
        platform::notice::ShowNoticeWindow("UNFURLER", text);
    };
    if (n <= 0) {
        notice("Missing package data: cannot find the program's own file");
        return launcher::kExitMissingData;
    }
    return launcher::Unfurl(std::string(self, static_cast<size_t>(n)), {}, notice);
}
