// qvfit: the stand-in fitting editor that the main program starts as editor/Dovazoz.exe.
// Shows a picture; three clicks (the eye on the left of the picture, the other eye, the
// mouth centre) place the built-in face, the eye openings and lip lines found around them
// can be dragged, and Enter makes the model, which is saved and reported to the main
// program; Esc leaves without one. Camera and scanner requests are not available.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/io/DataRootOption.h"
#include "platform/io/UserFolders.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Dialog.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"
#include "platform/win/ipc/Rendezvous.h"
#include "tools/qvfit/FitRequest.h"
#include "tools/qvfit/FitWindow.h"

namespace fs = std::filesystem;
using namespace platform::win;

namespace {

constexpr const char* kUsage =
    "usage: qvfit [PICTURE] [--out MODEL.tjm] [--data-root DIR]\n"
    "  Shows the picture; click the eye on the left of the picture, the other eye and the\n"
    "  mouth centre. The eye openings and lip lines found around them are shown: drag their\n"
    "  points where needed and press Enter (Esc leaves). The model goes to --out, else to the album\n"
    "  category of the main program's request, else to the documents folder's \"Parlamo Model\".\n"
    "  Without a picture the request of the main program is read and a picture is asked for.\n";

int Fail(const std::string& text) {
    std::fprintf(stderr, "qvfit: %s\n", text.c_str());
    return 1;
}

// Says so on the terminal and in a box that the user sees (the editor is started from a page,
// whose terminal nobody reads).
int NotAvailable(const char* what, const char* instead = nullptr) {
    std::string text = std::string(what) + " is not available in this fitting editor.";
    if (instead) text += std::string("\n") + instead;
    std::fprintf(stderr, "qvfit: %s\n", text.c_str());
    MessageBox(nullptr, text.c_str(), "Dovazoz", MB_OK | MB_ICONINFORMATION);
    return 1;
}

bool EndsWith(std::string s, const char* tail) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s.size() >= std::strlen(tail) && s.compare(s.size() - std::strlen(tail), std::string::npos, tail) == 0;
}

bool AskForPicture(std::string* picture) {
    char file[4096] = {};
    // The dialog starts in the user's documents, not in the folder the program runs in (the
    // install folder when the main program starts it).
    std::string folder = platform::io::MakeDocumentsFolder();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        const char* home = std::getenv("HOME");
        folder = home && *home ? home : "/";
    }
    OPENFILENAME ofn{};
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrFilter = "Pictures\0*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tga\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "Choose a photo of a face";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (!GetOpenFileName(&ofn)) return false;
    *picture = file;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e)) return Fail(e);
    std::string picture, model;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") return std::fputs(kUsage, stdout), 0;
        if (a == "--out" && i + 1 < argc) model = argv[++i];
        else if (a.rfind("--", 0) != 0 && picture.empty()) picture = a;
        else return std::fputs(kUsage, stderr), 1;
    }
    // The main program's request: read once, with a picture of its own too (the category
    // the model goes to).
    const qvfit::FitRequest request = picture.empty() || model.empty() ? qvfit::TakeFitRequest() : qvfit::FitRequest{};
    if (picture.empty()) {
        if (request.function == "dc") return NotAvailable("Taking a picture from a camera");
        if (request.function == "twain") return NotAvailable("Scanning a picture");
        // Nobody can answer a file dialog on the headless screen.
        if (std::strcmp(ActivePresenter().name(), "headless") == 0) return Fail("no picture given");
        if (!AskForPicture(&picture)) return 0;
    }
    if (EndsWith(picture, ".tjm"))
        return NotAvailable("Changing a model", (fs::path(picture).filename().string() + ": start from a picture instead.").c_str());
    std::string error;
    if (model.empty() && (model = qvfit::FreeModelName(picture, request.category, &error)).empty()) return Fail(error);
    if (!ipc::StartWindowServer(&error)) std::fprintf(stderr, "qvfit: not published: %s\n", error.c_str());
    qvfit::FitWindow window({picture, model});
    if (!window.Create(60, 60, &error)) return Fail(picture + ": " + error);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessage(&m);
        if (window.done() && window.hwnd()) DestroyWindow(window.hwnd());
    }
    ipc::StopWindowServer();
    if (window.cancelled()) return 0;  // the person left on purpose: nothing to report
    if (!window.succeeded()) return Fail(model + ": " + (window.done() ? window.error() : "closed before the model was saved"));
    std::printf("%s\n", model.c_str());
    if (!window.replied()) std::fprintf(stderr, "qvfit: the main program did not answer\n");
    return 0;
}
