#pragma once
// The export control: properties that name a model, a script and the look of pages and
// frames, methods that render, convert, pack and mail them, and the last-error code of
// the media export. It has no visible face; its window owns its dialogs.
#include <array>
#include <string>

#include "exportcontrol/control/QvPackDispatch.h"
#include "platform/dispatch/ControlBase.h"

namespace exportcontrol {

using platform::dispatch::DISPID;
using platform::dispatch::Variant;

// What the media export keeps from one export to the next.
struct MediaExportSettings {
    int mediaType = 0;
    int width = 256, height = 256, framesPerSecond = 15;
    bool keepSquare = true, makeWebPage = true, openWebPage = true;
    bool pageOpened = false;
    int wmvOption = 0, realMediaOption = 0;
    std::string outputPath, defaultExtension;
};

class CQvPackCtrl : public platform::dispatch::ControlBase {
public:
    CQvPackCtrl();
    ~CQvPackCtrl() override;

    uint32_t MiscStatus() override;

    // Properties 1 to 31 by identifier (a value of the property's type).
    const Variant& Property(DISPID id) const;
    std::string StringProperty(DISPID id) const { return Property(id).stringValue(); }

    int16_t GetLastErrorCode() const { return lastError_; }
    // Stores the code as the last-error code and shows its message, if it has one.
    void ShowExportError(int code);
    // A box over the progress dialog (the control's window without one): ExprRes text `id`,
    // caption ExprRes 61707, OK.
    void ShowResourceMessage(uint32_t id);
    // Loads the ExprRes bundle from the install folder once; true when it is loaded.
    bool LoadResourceDll();
    platform::win::HINSTANCE resources() const { return resources_; }
    // An ExprRes string ("" when missing or not loaded).
    std::string ResourceString(uint32_t id) const;
    // The folder the save dialogs propose: `path` when it is an existing folder, else the
    // export folder (ExprRes 61839) in the data or documents folder, made when missing.
    // False without ExprRes.
    bool GetDefaultExportFolder(const std::string& path, std::string* out);

    bool ExportMedia(int16_t mediaType);
    bool ExportDevice() { return true; }

    MediaExportSettings& media() { return media_; }
    // The window that owns the export's boxes while a progress dialog is up.
    void SetProgressDialog(platform::win::HWND dialog) { progressDialog_ = dialog; }
    // Attachments the mail leaves for the mail program; deleted when the control goes.
    std::array<std::string, 3>& mailAttachments() { return mailAttachments_; }

protected:
    platform::dispatch::HRESULT InvokeMember(const platform::dispatch::DispatchMember& member,
                                             platform::dispatch::InvokeKind kind, std::vector<Variant>& args,
                                             Variant* result) override;
    void DoPropExchange(platform::dispatch::PropExchange& px) override;
    void OnDraw(platform::win::HDC dc, const platform::win::RECT& bounds) override;
    const char* WindowClassName() const override { return "QvPackCtrl"; }

private:
    std::array<Variant, kQvPackPropertyCount + 1> props_;
    int16_t lastError_ = 0;
    platform::win::HINSTANCE resources_ = nullptr;
    platform::win::HWND progressDialog_ = nullptr;
    MediaExportSettings media_;
    std::array<std::string, 3> mailAttachments_;
};

}  // namespace exportcontrol
