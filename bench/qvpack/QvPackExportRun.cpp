// One AVI export through the export control's stages, headless, as the side-by-side
// script times it against qvrender + qvexport on the same input:
//   qvpack_export_run --model M.tjm --script S.tps --size W,H --fps N --out OUT.avi
// Exit 0 only when the export succeeded; the last-error code otherwise.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "exportcontrol/stages/MediaExport.h"
#include "exportcontrol/stages/demo/StandaloneExportHost.h"
#include "platform/io/TempDir.h"
#include "platform/win/User.h"

using namespace exportcontrol;
namespace win = platform::win;

namespace {
// Messages HandleUiCall accepts are answered with 0; all others go to the default window
// procedure.
win::LRESULT ControlProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    if (HandleUiCall(m, w, l)) return 0;
    return win::DefWindowProc(h, m, w, l);
}
}  // namespace

int main(int argc, char** argv) {
    std::string model, script, out;
    int width = 256, height = 256, fps = 15;
    // Options come in name-value pairs, and a trailing name without a value is ignored; the
    // defaults are 256x256 at 15 fps.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--model") model = v;
        else if (a == "--script") script = v;
        else if (a == "--out") out = v;
        else if (a == "--fps") fps = std::atoi(v.c_str());
        else if (a == "--size" && std::sscanf(v.c_str(), "%d,%d", &width, &height) == 2) {
        } else {
            // Reached for an unknown name, or for a --size value not in W,H form, since sscanf
            // must fill both numbers.
            std::fprintf(stderr, "qvpack_export_run: bad option %s %s\n", a.c_str(), v.c_str());
            return 2;
        }
    }
    if (model.empty() || script.empty() || out.empty()) {
        std::fprintf(stderr, "usage: qvpack_export_run --model M.tjm --script S.tps --size W,H --fps N --out OUT.avi\n");
        return 2;
    }
    win::WNDCLASS wc;
    wc.lpfnWndProc = ControlProc;
    wc.lpszClassName = "QvPackWnd";
    win::RegisterClass(wc);
    // The control window is handed to the host, and its procedure routes UI calls through
    // ControlProc.
    win::HWND control =
        win::CreateWindow("QvPackWnd", "QvPackWnd", win::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    int code = 0, result = 0;
    {
        // The scope ends before DestroyWindow, so the host and exporter are gone while the control
        // window still exists.
        StandaloneExportHost host(control, model, script, QV_EXPRRES_DIR);
        host.folder = platform::io::SystemTempPath();
        CMediaExport exporter(host);
        // The chooser ignores its first argument and always answers with an AVI of the given size,
        // rate and path.
        exporter.SetOutputChooser([&](short, MediaOutput& o) {
            o.mediaType = kMediaAvi;
            o.width = width;
            o.height = height;
            o.fps = fps;
            o.outputPath = out;
            return true;
        });
        result = exporter.ExportMedia(kMediaAvi);
        // The error code is read before the host is destroyed; it is only printed, and the exit
        // status is 1 on failure.
        code = host.GetLastErrorCode();
    }
    win::DestroyWindow(control);
    if (!result) std::fprintf(stderr, "qvpack_export_run: %s: the export failed with code %d\n", out.c_str(), code);
    return result ? 0 : 1;
}
