#pragma once
// The script editor's top-level window (class "ExpressionClass"): the command bar at the
// top, the voice editor (style 0x9F) in a pane below it, the status line at the bottom.
// It carries out the main program's requests, saves voice scripts and tells the main
// program of each save, and takes over what a second start hands it.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"
#include "tools/qvvoice/SaveDialog.h"
#include "tools/qvvoice/ScriptRequest.h"
#include "tools/qvvoice/VoiceEditor.h"

namespace qvvoice {

inline constexpr const char* kWindowClass = "ExpressionClass";
inline constexpr const char* kPaneClass = "QVVoicePane";
inline constexpr const char* kWindowTitle = "Parlamo talkwriter";
inline constexpr const char* kOpenDialogTitle = "Open a voice";
// The record of WM_COPYDATA a second start sends: its file's path and a NUL (only the NUL:
// no file), at most kMaxHandedBytes in all.
inline constexpr platform::win::ULONG_PTR kHandOverCode = 0x5156;  // "QV"
inline constexpr size_t kMaxHandedBytes = 4096;

inline constexpr int kCommandBarHeight = 28;
inline constexpr int kStatusHeight = 20;
inline constexpr int kStatusId = 1100;

class VoiceWindow final : private VoiceEditorHost {
public:
    VoiceWindow();
    ~VoiceWindow();
    VoiceWindow(const VoiceWindow&) = delete;
    VoiceWindow& operator=(const VoiceWindow&) = delete;

    // Makes and shows the window; false with a reason.
    bool Create(int x, int y, int width, int height, std::string* error);
    platform::win::HWND hwnd() const { return hwnd_; }
    // The shortcuts: true when `m` was one and its command ran.
    bool TranslateShortcut(platform::win::MSG* m);
    VoiceEditor& editor() { return editor_; }

    // A ".wav" is imported with lip-sync, anything else loaded as a voice script (after
    // the question to save changes). False, with a message box, when it cannot be.
    bool OpenFile(const std::string& path);
    // Saves to the current file, or asks where first (always with `ask`). True when saved.
    bool Save(bool ask);
    // Reads the request file and carries out the request when this writing of it was not
    // seen yet; true when one was carried out.
    bool FollowRequest();
    // Takes the request file as it is now as seen (a start with a file of its own).
    void IgnoreCurrentRequest();
    void CarryOut(const RequestPlan& plan);

    const std::string& file() const { return file_; }
    const std::string& status() const { return status_; }
    // Whether the main program answered the last save.
    bool replied() const { return replied_; }
    // The thread's message loop ends when the window goes.
    void QuitOnDestroy() { quitOnDestroy_ = true; }
    // Runs `command` as the command bar does.
    void Command(int command);

private:
    static platform::win::LRESULT Proc(platform::win::HWND, platform::win::UINT, platform::win::WPARAM,
                                       platform::win::LPARAM);
    platform::win::LRESULT OnMessage(platform::win::UINT, platform::win::WPARAM, platform::win::LPARAM);
    void Layout();
    int PlaceCommandBar(int width, bool move);
    // A box or dialog of this window waits for an answer (or a command runs).
    bool BoxOpen() const;
    // That box in front again.
    void RaiseBox();
    void UpdateTitle();
    bool AskOpen();
    bool SpeakText(const std::string& model, const std::string& text);
    void Record();
    int Warn(const std::string& text);

    platform::win::HWND DialogOwner() override { return hwnd_; }
    int SaveContent() override { return Save(false) ? 1 : 0; }
    void ShowStatus(const std::string& text) override;

    VoiceEditor editor_;
    platform::win::HWND hwnd_ = nullptr;
    platform::win::HWND pane_ = nullptr;
    platform::win::HWND statusLine_ = nullptr;
    platform::win::HACCEL accelerators_ = nullptr;
    std::vector<platform::win::HWND> buttons_;
    std::string file_, source_, status_, seenRequest_;
    std::string category_;  // the folder the last request asked new scripts to go to
    // Files (an empty one: read the request again) second starts handed over, opened in turn
    // once no box waits for an answer.
    std::deque<std::string> handed_;
    SaveChoice save_;
    bool replied_ = false;
    bool busy_ = false;
    bool quitOnDestroy_ = false;
    int barHeight_ = kCommandBarHeight;
};

}  // namespace qvvoice
