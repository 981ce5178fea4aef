#pragma once
// While an AVI export runs on the kernel's worker, the AVI exporter's questions and
// messages go to the prompter that was installed before, but on the UI thread.
#include "exportcontrol/stages/ExportHost.h"
#include "exporters/avi/AviSinkPrompter.h"

namespace exportcontrol {

class UiThreadAviPrompter : public CAviSinkPrompter {
public:
    explicit UiThreadAviPrompter(ExportHost& host);  // installs itself
    ~UiThreadAviPrompter() override;                 // puts the previous one back
    UiThreadAviPrompter(const UiThreadAviPrompter&) = delete;
    UiThreadAviPrompter& operator=(const UiThreadAviPrompter&) = delete;

    void ShowMessage(void* owner, const char* text, const char* caption) override;
    bool ChooseCompression(void* owner, AviSaveOptions& video) override;

private:
    ExportHost& m_host;
    CAviSinkPrompter& m_previous;
};

}  // namespace exportcontrol
