// The first instance in the two-process tests: holds the single-instance lock, publishes a
// window of class "QVZOCommuClass" and writes the first WM_COPYDATA it gets to a file.
//   win_ipc_peer READY_FILE OUT_FILE [leave]
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/win/User.h"
#include "platform/win/ipc/Rendezvous.h"

using namespace platform::win;

namespace {
std::string g_out;

LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
        std::ofstream(g_out) << cds->dwData << ":" << std::string(static_cast<const char*>(cds->lpData), cds->cbData)
                             << ":" << w << "\n";
        PostQuitMessage(0);
        return 77;
    }
    return DefWindowProc(h, msg, w, l);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return 1;
    g_out = argv[2];
    ipc::SingleInstance instance("qvzo-test");
    if (!instance.first()) {
        std::fprintf(stderr, "peer: %s\n", instance.error().c_str());
        return 4;
    }
    WNDCLASS wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "QVZOCommuClass";
    RegisterClass(wc);
    CreateWindowEx(0, "QVZOCommuClass", "commu", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    std::string err;
    if (!ipc::StartWindowServer(&err)) {
        std::fprintf(stderr, "peer: %s\n", err.c_str());
        return 5;
    }
    std::ofstream(argv[1]) << "ready\n";
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
    // "leave": ends without stopping the server, as a program that only exits.
    if (argc == 4 && std::string(argv[3]) == "leave") return 0;
    ipc::StopWindowServer();
    return 0;
}
