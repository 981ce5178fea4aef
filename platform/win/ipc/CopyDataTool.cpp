// qv_copydata: hands WM_COPYDATA to the window of another process of this user, found by
// class and/or title; for tests and the outside editors.
//   qv_copydata [--class NAME] [--title TEXT] [--restore] DATA [BYTES]
// DATA is the record's number (dwData); BYTES its contents (none when left out).
// Exit status: 0 sent (the window's answer is printed), 2 no such window, 3 not delivered,
// 1 bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/ipc/Rendezvous.h"
#include "platform/io/DataRootOption.h"

int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "qv_copydata: %s\n", e.c_str()), 2;
    const char* cls = nullptr;
    const char* title = nullptr;
    bool restore = false;
    std::string positional[2];
    int np = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--class") && i + 1 < argc) {
            cls = argv[++i];
        } else if (!std::strcmp(argv[i], "--title") && i + 1 < argc) {
            title = argv[++i];
        } else if (!std::strcmp(argv[i], "--restore")) {
            restore = true;
        } else if (np < 2) {
            positional[np++] = argv[i];
        } else {
            np = 3;
        }
    }
    char* end = nullptr;
    unsigned long long data = np >= 1 ? std::strtoull(positional[0].c_str(), &end, 0) : 0;
    if ((!cls && !title) || np < 1 || np > 2 || !end || *end) {
        std::fprintf(stderr, "usage: qv_copydata [--class NAME] [--title TEXT] [--restore] DATA [BYTES]\n");
        return 1;
    }
    platform::win::ipc::RemoteWindow w;
    if (!platform::win::ipc::FindRemoteWindow(cls, title, &w)) {
        std::fprintf(stderr, "qv_copydata: no such window\n");
        return 2;
    }
    if (restore) platform::win::ipc::RestoreRemoteWindow(w);
    platform::win::LRESULT result = 0;
    if (!platform::win::ipc::SendRemoteCopyData(w, 0, platform::win::ULONG_PTR(data), positional[1].data(),
                                                uint32_t(positional[1].size()), &result)) {
        std::fprintf(stderr, "qv_copydata: not delivered\n");
        return 3;
    }
    std::printf("%lld\n", static_cast<long long>(result));
    return 0;
}
