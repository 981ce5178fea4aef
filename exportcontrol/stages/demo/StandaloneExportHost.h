#pragma once
// An export host without a control around it, for the demo and benchmark programs: the
// ExprRes bundle of the folder it is given, one folder as install and default export
// folder, the model and script given, message boxes of the window layer, and codes kept
// in memory. Its window's procedure must hand kUiCallMessage to HandleUiCall.
#include <atomic>
#include <string>

#include "exportcontrol/stages/ExportHost.h"
#include "platform/win/Dialog.h"
#include "platform/win/Resources.h"

namespace exportcontrol {

using platform::win::HWND;
using platform::win::UINT;

class StandaloneExportHost : public ExportHost {
public:
    StandaloneExportHost(HWND window, std::string model, std::string script, const std::string& exprRes)
        : m_window(window), m_model(std::move(model)), m_script(std::move(script)),
          m_texts(platform::win::LoadResourceLibrary(exprRes)) {}
    ~StandaloneExportHost() override {
        if (m_texts) platform::win::FreeResourceLibrary(m_texts);
    }
    std::string DefaultPath() const override { return m_default; }
    void SetDefaultPath(const std::string& folder) override { m_default = folder; }
    HWND Window() const override { return m_window; }
    bool LoadResourceDll() override { return m_texts != nullptr; }
    platform::win::HINSTANCE Resources() const override { return m_texts; }
    std::string ResourceString(int id) const override {
        char buffer[512] = {};
        platform::win::LoadString(m_texts, UINT(id), buffer, sizeof buffer);
        return buffer;
    }
    std::string MakeInstallPath(const std::string& name) const override { return folder + "/" + name; }
    std::string GetDefaultExportFolder(const std::string& proposal) const override {
        return proposal.empty() ? folder : proposal;
    }
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        return platform::win::MessageBox(owner, text.c_str(), caption.c_str(), type);
    }
    std::string TjmName() const override { return m_model; }
    std::string TpsName() const override { return m_script; }
    short GetLastErrorCode() const override { return m_code; }
    void SetLastErrorCode(short code) override { m_code = code; }
    void ShowExportError(short code, HWND) override { m_code = code; }
    std::string folder;  // install and default export folder

private:
    HWND m_window;
    std::string m_model, m_script;
    platform::win::HINSTANCE m_texts;
    std::string m_default;
    std::atomic<short> m_code{0};
};

}  // namespace exportcontrol
