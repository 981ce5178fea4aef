// Shows the export control's dialogs one at a time, for a look and for screenshots:
//   qvpack_dialogs_demo --show save|sequence|option|device|progress [--capture file.png]
//                       [--ready file] [--hold ms] [--model file.tjm --script file.tps]
// "save" is the media save dialog with its panel (types AVI), "sequence" the question about
// existing frames, "option" the encoding choice, "device" the device dialog over the
// shipped device profile, "progress" a real AVI export of the model
// and script, shown once its bar has passed the frames' start. --capture writes the
// composed screen as PNG; --ready names a file written once the dialog is up (the
// screenshot script waits for it); --hold keeps the dialog up that many milliseconds. The
// model and script default to the installed astronaut and greeting.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "exportcontrol/device/DeviceDialog.h"
#include "exportcontrol/savedialog/SaveDialog.h"
#include "exportcontrol/savedialog/SequenceDialog.h"
#include "exportcontrol/stages/MediaExport.h"
#include "exportcontrol/stages/demo/StandaloneExportHost.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Controls.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Png.h"
#include "platform/win/Presenter.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"

using namespace platform::win;
using namespace exportcontrol;
namespace fs = std::filesystem;

namespace {

struct Options {
    std::string show = "save", capture, ready, model, script;
    int holdMs = -1;
} g_opt;

void PumpAll() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    PaintPendingNow();
}

// The dialog is up: capture, tell the script, keep it up for the hold time.
void DialogShown() {
    PumpAll();
    if (!g_opt.capture.empty()) {
        std::string err;
        if (!WritePng(g_opt.capture, *ComposeScreen(RGB(58, 110, 165)), true, &err))
            std::fprintf(stderr, "qvpack_dialogs_demo: %s\n", err.c_str());
    }
    if (!g_opt.ready.empty()) std::ofstream(g_opt.ready) << ActivePresenter().name() << "\n";
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(g_opt.holdMs, 0));
    while (std::chrono::steady_clock::now() < until) {
        PumpAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

LRESULT ControlProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (HandleUiCall(m, w, l)) return 0;
    return DefWindowProc(h, m, w, l);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--help") {
            std::puts("usage: qvpack_dialogs_demo --show save|sequence|option|device|progress [--capture file.png] "
                      "[--ready file] [--hold ms] [--model file.tjm --script file.tps]");
            return 0;
        }
        if (!v) {
            std::fprintf(stderr, "qvpack_dialogs_demo: %s needs a value\n", a.c_str());
            return 2;
        }
        if (a == "--show") g_opt.show = v;
        else if (a == "--capture") g_opt.capture = v;
        else if (a == "--ready") g_opt.ready = v;
        else if (a == "--hold") g_opt.holdMs = std::atoi(v);
        else if (a == "--model") g_opt.model = v;
        else if (a == "--script") g_opt.script = v;
        else {
            std::fprintf(stderr, "qvpack_dialogs_demo: unknown option %s\n", a.c_str());
            return 2;
        }
        ++i;
    }
    if (g_opt.model.empty()) g_opt.model = platform::io::FindInstallFile("models/astronaut.tjm");
    if (g_opt.script.empty()) g_opt.script = platform::io::FindInstallFile("samples/greeting.tps");
    WNDCLASS wc;
    wc.lpfnWndProc = ControlProc;
    wc.lpszClassName = "QvPackWnd";
    RegisterClass(wc);
    HWND control = CreateWindow("QvPackWnd", "QvPackWnd", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    StandaloneExportHost host(control, g_opt.model, g_opt.script, QV_EXPRRES_DIR);
    platform::io::PrivateTempDir folder;
    if (!folder.Create("qvpack-demo-")) {
        std::fprintf(stderr, "qvpack_dialogs_demo: no temporary folder\n");
        return 1;
    }
    host.folder = folder.path();
    for (int i = 0; i < 12; ++i) std::ofstream(folder.file("greeting000" + std::to_string(i % 10) + ".bmp")) << "x";
    std::ofstream(folder.file("greeting.avi")) << "x";

    bool shown = false;
    SetDialogResponder([&](HWND dlg) {
        if (shown) return;
        if (g_opt.show == "progress") {
            // Up once the frames are under way.
            HWND bar = GetDlgItem(dlg, 1036);
            for (int i = 0; i < 600 && SendMessage(bar, PBM_GETPOS, 0, 0) < 40; ++i) {
                PumpAll();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        shown = true;
        DialogShown();
        PostMessage(dlg, WM_COMMAND, MAKEWPARAM(g_opt.show == "progress" ? 1076 : IDCANCEL, BN_CLICKED), 0);
    });
    int status = 0;
    if (g_opt.show == "save") {
        MediaOutput out;
        ShowSaveDialog(host, kMediaAvi, out);
    } else if (g_opt.show == "sequence") {
        std::vector<std::string> names;
        for (int i = 0; i < 10; ++i) names.push_back("greeting000" + std::to_string(i) + ".bmp");
        CSequenceDialog(host, folder.path(), names).DoModal(control);
    } else if (g_opt.show == "option") {
        CMediaExport exporter(host);
        exporter.State().output.mediaType = kMediaWmv;
        int index = 0;
        exporter.ChooseEncodeOption(&index);
    } else if (g_opt.show == "device") {
        // The shipped devices, with a card of the first one in a folder of the demo.
        fs::create_directories(folder.file("card/DCIM"));
        CDeviceDialog dialog(host, host.Resources(), control, 0);
        dialog.SetDrives({folder.file("card")});
        dialog.SetDefaultFolder(folder.path());
        dialog.RunDeviceDialog();
    } else if (g_opt.show == "progress") {
        if (g_opt.model.empty() || g_opt.script.empty()) {
            std::fprintf(stderr, "qvpack_dialogs_demo: no model or script installed; give --model and --script\n");
            return 2;
        }
        CMediaExport exporter(host);
        exporter.SetOutputChooser([&](short, MediaOutput& out) {
            out.mediaType = kMediaAvi;
            out.width = 320;
            out.height = 240;
            out.fps = 15;
            out.outputPath = folder.file("talk.avi");
            return true;
        });
        exporter.ExportMedia(kMediaAvi);
    } else {
        std::fprintf(stderr, "qvpack_dialogs_demo: no dialog %s\n", g_opt.show.c_str());
        status = 2;
    }
    SetDialogResponder(nullptr);
    if (status == 0 && !shown) {
        std::fprintf(stderr, "qvpack_dialogs_demo: the %s dialog did not come up\n", g_opt.show.c_str());
        status = 1;
    }
    DestroyWindow(control);
    return status;
}
