#pragma once
// The export control: properties that name a model, a script and the look of pages and
// frames, methods that render, convert, pack and mail them, and the last-error code of
// the media export. It has no visible face; its window owns its dialogs.
#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "exportcontrol/control/QvPackDispatch.h"
#include "exportcontrol/mail/MailSender.h"
#include "exportcontrol/package/PackageMethods.h"
#include "exportcontrol/stages/ExportHost.h"
#include "platform/dispatch/ControlBase.h"

namespace exportcontrol {

using platform::dispatch::DISPID;
using platform::dispatch::Variant;

class CMediaExport;

// The control is the media export's host: it gives the export its properties, ExprRes,
// folders, last-error code and boxes, and runs the worker's calls on its window's thread.
class CQvPackCtrl : public platform::dispatch::ControlBase, public ExportHost {
public:
    CQvPackCtrl();
    ~CQvPackCtrl() override;

    uint32_t MiscStatus() override;

    // Properties 1 to 31 by identifier (a value of the property's type).
    const Variant& Property(DISPID id) const;
    std::string StringProperty(DISPID id) const { return Property(id).stringValue(); }

    // The media export's host (see ExportHost.h).
    std::string DefaultPath() const override { return StringProperty(kDefaultPath); }
    void SetDefaultPath(const std::string& folder) override;
    platform::win::HWND Window() const override { return window(); }
    // Loads the ExprRes bundle from the install folder once; true when it is loaded.
    bool LoadResourceDll() override;
    // An ExprRes string ("" when missing or not loaded); any thread.
    std::string ResourceString(int id) const override;
    std::string MakeInstallPath(const std::string& name) const override;
    // The folder the save dialogs propose: `proposal` when it is an existing folder, else
    // the export folder (ExprRes 61839) in the data or documents folder, made when
    // missing. "" without ExprRes.
    std::string GetDefaultExportFolder(const std::string& proposal) const override;
    int MessageBox(platform::win::HWND owner, const std::string& text, const std::string& caption,
                   platform::win::UINT type) override;
    std::string TjmName() const override { return StringProperty(kTjmName); }
    std::string TpsName() const override { return StringProperty(kTpsName); }
    short GetLastErrorCode() const override { return lastError_.load(); }
    void SetLastErrorCode(short code) override { lastError_.store(code); }
    // Stores the code as the last-error code and shows its message, if it has one: a
    // literal text in a box of the control, an ExprRes text in a box owned by `owner`
    // (the progress dialog during an export). Any thread.
    void ShowExportError(short code, platform::win::HWND owner) override;

    platform::win::HINSTANCE Resources() const override { return resources_; }
    bool ExportMedia(int16_t mediaType);
    bool ExportDevice() { return true; }
    // The media export, made at the first ExportMedia (tests set it up beforehand).
    CMediaExport& MediaExport();

    // Mail, packages, script copies and pages over the control's properties. Each answers
    // by its result only; the last-error code belongs to the media export.
    bool SendMail(int16_t type);
    bool PackExe(const std::string& output);
    bool ExportFrame(const std::string& output);
    bool ExportTPS(const std::string& source, const std::string& dest);
    bool PackTJM(const std::string& path);
    bool ExportHTML(const std::string& templatePath, const std::string& page, int16_t copyFiles);
    bool ExportPreviewMail(int16_t type, const std::string& preview);
    bool PackCAB(const std::string& source, const std::string& nameInCabinet, const std::string& cabinet);

protected:
    platform::dispatch::HRESULT InvokeMember(const platform::dispatch::DispatchMember& member,
                                             platform::dispatch::InvokeKind kind, std::vector<Variant>& args,
                                             Variant* result) override;
    void DoPropExchange(platform::dispatch::PropExchange& px) override;
    void OnDraw(platform::win::HDC dc, const platform::win::RECT& bounds) override;
    platform::win::LRESULT WindowProc(platform::win::HWND hwnd, platform::win::UINT msg, platform::win::WPARAM w,
                                      platform::win::LPARAM l) override;
    const char* WindowClassName() const override { return "QvPackCtrl"; }

private:
    // What a page is made from: the model, the script, the player settings (colours as
    // RGB values) and the install folder.
    pages::PageInputs PageInputs() const;
    PackExeInputs PackExeInputsOf() const;
    ExportFrameInputs ExportFrameInputsOf() const;

    std::array<Variant, kQvPackPropertyCount + 1> props_;
    std::atomic<short> lastError_{0};
    platform::win::HINSTANCE resources_ = nullptr;
    std::unique_ptr<CMediaExport> export_;
    // Keeps the attachments for the mail program until the control goes.
    std::unique_ptr<mail::MailSender> mail_;
};

}  // namespace exportcontrol
