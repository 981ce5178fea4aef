/*
 * Builds the messenger's own page parts. The frame player comes from the sub-page maker and the
 * HTML view is a browse control created on the spot. The format dialog is forwarded, and save and
 * launch file choices go through the common file dialogs. MakeMessengerParts returns a new,
 * separate set on each call, and the launch chooser lives inside that set.
 */
#include "modules/messenger/main/MsgPageParts.h"

#include "modules/common/DialogFilter.h"

#include <vector>

#include "modules/common/CHtmlBrowse.h"
#include "modules/common/CImageFileDialog.h"
#include "modules/messenger/main/SubPageMakers.h"
#include "platform/win/CommonDialogs.h"

namespace messenger {

namespace win = platform::win;

namespace {

class SystemLaunchChooser final : public modules::LaunchFileChooser {
public:
    bool Choose(modules::LaunchDialog kind, win::HWND owner, const std::string& filter, const std::string& folder,
                std::string* chosen) override {
        // Image requests get the image file dialog; anything but OK counts as a cancel and leaves
        // chosen unset.
        if (kind == modules::LaunchDialog::Image) {
            modules::CImageFileDialog dialog(filter, owner, folder);
            if (dialog.DoModal() != win::IDOK) return false;
            *chosen = dialog.GetPathName();
            return true;
        }
        // Other kinds use the plain file helper with false where the save dialog passes true, and
        // only a file that exists can be chosen.
        return modules::RunFileDialog(false, owner, filter, folder, nullptr,
                                      win::OFN_FILEMUSTEXIST | win::OFN_HIDEREADONLY, chosen);
    }
};

class MessengerParts final : public MsgPageParts {
public:
    std::unique_ptr<FramePlayerPort> MakePlayer(const frameplayer::STILLPLAYERINFO& setup, win::HINSTANCE instance,
                                                modules::ModuleCursors* cursors) override {
        return MakeFramePlayer(setup, instance, cursors);
    }
    std::unique_ptr<modules::IHtmlView> MakeHtmlView(CQVZOProcBase* owner, win::HWND parent, const win::RECT& rect,
                                                     win::DWORD style, int id) override {
        auto view = std::make_unique<modules::CHtmlBrowse>();
        // A view whose window cannot be made is dropped here, so the page gets null rather than a
        // half-made view.
        if (!view->Create(owner, parent, rect, style, id)) return nullptr;
        return view;
    }
    bool RunFormatDialog(CQVZOProcBase* page, int format, panel::CControlPreload* preload, win::HCURSOR hand,
                         int* chosen) override {
        return messenger::RunFormatDialog(page, format, preload, hand, chosen);
    }
    bool ChooseSaveFile(win::HWND owner, const std::string& filter, const char* defaultExt, const std::string& folder,
                        std::string* chosen) override {
        return modules::RunFileDialog(true, owner, filter, folder, defaultExt,
                                      win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT, chosen);
    }
    // The chooser is a member, so this pointer stays valid for as long as the parts object does.
    modules::LaunchFileChooser* LaunchChooser() override { return &chooser_; }

private:
    SystemLaunchChooser chooser_;
};

}  // namespace

std::unique_ptr<MsgPageParts> MakeMessengerParts() { return std::make_unique<MessengerParts>(); }

}  // namespace messenger
