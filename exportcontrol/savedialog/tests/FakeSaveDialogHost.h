/*
 * Implements the save-dialog host interface for tests. Strings are read from a registered
 * in-memory bundle, while dialog templates come from the shipped ExprRes library. The install and
 * export folders are public fields that a test sets before showing a dialog. Message boxes are
 * appended to a list and answered by an optional callback instead of being shown. The default
 * path, the message-box list and each message-box call are guarded by one mutex.
 */
#pragma once
// A save-dialog host for tests: the shipped ExprRes bundle for the dialogs, a small set of
// texts of its own that the tests look for, folders the test names, and message boxes that
// are recorded and answered without being shown.
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "exportcontrol/savedialog/SaveDialogHost.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

namespace exportcontrol::test {

// The texts the tests look for; the real bundle ships with the control.
inline constexpr const char* kTestBundle = R"([Strings]
61707=QvPack test
61738=Width:
61739=Height:
61741=Frames/s:
61742=Defaults
61744=Save the media file
61755=Keep square
61756=Only numbers, please.
61790=The page is read-only.
61807=Face 932
61813=Face default
61850=Sound (WAV)
61852=RealMedia options
61853=QuickTime options
61854=Choice 0
61855=Choice 1
61856=Choice 2
61857=Choice 3
61858=Choice 4
61859=Choice 5
61860=Choice MOV
61861=Movie (AVI)
61862=Frames (BMP)
61863=RealMedia (RM)
61865=Windows Media (WMV)
61903=%d files will be replaced.
61904=Please free %d MB on %s.
61905=Speech 1
61906=Speech 2
61907=Rendering frames
61908=Writing the sound
61909=Status 5
61910=Export 100
61911=Export 101
61912=Export 102
61922=Export 403
)";

// Templated on the base, so a test can put this fake over another class that has the same
// overrides.
template <class Base>
class FakeSaveDialogHostOf : public Base {
public:
    // Both handles are acquired here and released in the destructor, so one host object owns them
    // for its whole lifetime.
    FakeSaveDialogHostOf()
        : m_bundle(platform::win::RegisterBuiltinResources(kTestBundle)),
          m_library(platform::win::LoadResourceLibrary(ShippedExprRes())) {}
    // The bundle is freed unconditionally. The library is freed only if it loaded.
    ~FakeSaveDialogHostOf() override {
        platform::win::FreeResourceLibrary(m_bundle);
        if (m_library) platform::win::FreeResourceLibrary(m_library);
    }

    // The bundle the control ships (the test runner names the source tree).
    static std::string ShippedExprRes() {
        // If QV_SOURCE_DIR is unset, the path falls back to "./data/ExprRes" relative to the
        // working directory.
        const char* source = std::getenv("QV_SOURCE_DIR");
        return std::string(source ? source : ".") + "/data/ExprRes";
    }

    std::string DefaultPath() const override {
        std::lock_guard lock(m_mutex);
        return m_defaultPath;
    }
    void SetDefaultPath(const std::string& folder) override {
        std::lock_guard lock(m_mutex);
        m_defaultPath = folder;
    }
    platform::win::HWND Window() const override { return window; }
    // A test sets resourcesAvailable to false to make resource loading fail.
    bool LoadResourceDll() override { return resourcesAvailable; }
    // Returns no module when resources are turned off, even though the library stays loaded.
    platform::win::HINSTANCE Resources() const override { return resourcesAvailable ? m_library : nullptr; }
    // Strings come from the test bundle, not from the shipped library.
    std::string ResourceString(int id) const override {
        // The buffer is zeroed, so an ID missing from the bundle yields an empty string. Longer
        // texts are cut to fit 512 bytes.
        char buffer[512] = {};
        platform::win::LoadString(m_bundle, static_cast<platform::win::UINT>(id), buffer, sizeof buffer);
        return buffer;
    }
    // The default install folder does not exist, so the optional "Profile" and "HelixBin" checks
    // fail unless a test points this at a folder that has them.
    std::string MakeInstallPath(const std::string& name) const override { return installFolder + "/" + name; }
    std::string GetDefaultExportFolder(const std::string& proposal) const override {
        // An empty proposal gets exportFolder. When exportFolder is empty as well, the result is
        // empty.
        return proposal.empty() ? exportFolder : proposal;
    }
    // Each box is recorded as "caption: text". Without a boxAnswer callback, every box is answered
    // with IDOK.
    int MessageBox(platform::win::HWND, const std::string& text, const std::string& caption,
                   platform::win::UINT type) override {
        std::lock_guard lock(m_mutex);
        boxes.push_back(caption + ": " + text);
        return boxAnswer ? boxAnswer(type) : platform::win::IDOK;
    }
    // Returns a copy made under the mutex.
    std::vector<std::string> Boxes() const {
        std::lock_guard lock(m_mutex);
        return boxes;
    }

    platform::win::HWND window = nullptr;
    bool resourcesAvailable = true;
    std::string installFolder = "/nonexistent-install";
    std::string exportFolder;
    // Receives the box's type flags and returns the button to report.
    std::function<int(platform::win::UINT)> boxAnswer;
    std::vector<std::string> boxes;

protected:
    // Mutable so the const accessors can lock it. Protected so a derived host can share it.
    mutable std::mutex m_mutex;

private:
    platform::win::HINSTANCE m_bundle;
    platform::win::HINSTANCE m_library;
    std::string m_defaultPath;
};

using FakeSaveDialogHost = FakeSaveDialogHostOf<SaveDialogHost>;

}  // namespace exportcontrol::test
