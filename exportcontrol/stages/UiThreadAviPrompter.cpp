/*
 * For its lifetime this object is the installed AVI prompter, and it hands each call to the
 * previous prompter through RunOnUiThread.
 */
#include "exportcontrol/stages/UiThreadAviPrompter.h"

namespace exportcontrol {

UiThreadAviPrompter::UiThreadAviPrompter(ExportHost& host) : m_host(host), m_previous(GetAviSinkPrompter()) {
    SetAviSinkPrompter(this);
}

// m_previous is a reference, so nested prompters must be destroyed in the reverse order of their
// creation.
UiThreadAviPrompter::~UiThreadAviPrompter() { SetAviSinkPrompter(&m_previous); }

void UiThreadAviPrompter::ShowMessage(void* owner, const char* text, const char* caption) {
    m_host.RunOnUiThread([&] { m_previous.ShowMessage(owner, text, caption); });
}

bool UiThreadAviPrompter::ChooseCompression(void* owner, AviSaveOptions& video) {
    bool chosen = false;
    // The lambda captures by reference and writes the previous prompter's answer into chosen.
    m_host.RunOnUiThread([&] { chosen = m_previous.ChooseCompression(owner, video); });
    return chosen;
}

}  // namespace exportcontrol
