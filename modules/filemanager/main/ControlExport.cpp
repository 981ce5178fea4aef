/*
 * Wraps the export control in an ExportSession. OpenControlExport makes the hidden host window
 * under the page and the control inside it, and each session call goes straight to that control.
 * Destroying the session destroys the host.
 */
#include "modules/filemanager/main/ControlExport.h"

#include "modules/common/CQvPackWnd.h"

namespace filemanager {

namespace {

class ControlExport final : public ExportSession {
public:
    // Fails when the host window cannot be made or yields no control. Only a session whose Open
    // succeeded leaves OpenControlExport, so pack_ is set for every forwarding call below.
    bool Open(platform::win::HWND page) {
        if (!host_.Create(page, platform::win::RECT{0, 0, 10, 10}, 0)) return false;
        pack_ = host_.CreateControl();
        return pack_ != nullptr;
    }
    ~ControlExport() override { host_.Destroy(); }
    void SetTjmName(const std::string& path) override { pack_->SetTjmName(path); }
    void SetTpsName(const std::string& path) override { pack_->SetTpsName(path); }
    void SetDefaultPath(const std::string& folder) override { pack_->SetDefaultPath(folder); }
    std::string DefaultPath() override { return pack_->DefaultPath(); }
    bool ExportMedia(int16_t media) override { return pack_->ExportMedia(media); }
    int16_t GetLastErrorCode() override { return pack_->GetLastErrorCode(); }

private:
    modules::CQvPackWnd host_;
    modules::CQvPack* pack_ = nullptr;
};

}  // namespace

std::unique_ptr<ExportSession> OpenControlExport(platform::win::HWND page) {
    auto session = std::make_unique<ControlExport>();
    if (!session->Open(page)) return nullptr;
    return session;
}

}  // namespace filemanager
