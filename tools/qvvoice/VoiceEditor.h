#pragma once
// The voice editor as the script editor hosts it: the edit request is answered with the
// expression dialog, the save request by the host's save, and every status report
// becomes the host's status line.
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"
#include "voxbench/WaveEditor.h"

namespace qvvoice {

// What the editor needs of the window around it.
class VoiceEditorHost {
public:
    virtual platform::win::HWND DialogOwner() = 0;
    // 1 when the content was saved.
    virtual int SaveContent() = 0;
    virtual void ShowStatus(const std::string& text) = 0;

protected:
    ~VoiceEditorHost() = default;
};

// "0.500 - 1.200 s  Expression: Happy 50 %"; a mixed selection shows "(mixed)" for the
// expression and "-" for the level; without a selection only the cursor time is shown.
std::string FormatStatus(const YKVISUALINFO& info, int startMs, int endMs, const std::vector<std::string>& names);

class VoiceEditor : public CWaveEditor {
public:
    // Without a host edit and save requests are refused and status reports dropped.
    explicit VoiceEditor(VoiceEditorHost* host) : host_(host) {}

    int RequireEdit(YKEDITINFO* info) override;
    int RequireSave() override;
    void UpdateStatus(YKVISUALINFO* info, int startMs, int endMs) override;

    // Empties the editor after asking to save changes; false when the user cancelled.
    bool StartEmpty();
    // Loads the voice script spoken from a typed text: new work that no file holds yet, so
    // it is marked as changed (a close or another file asks first). LoadTPS's result.
    int LoadSpokenText(const char* path);
    // Lip-sync of the voice as it is now (through a temporary WAV), the expression
    // ranges marked again. The silence the last lip-sync put in front of the voice (for
    // keys that start before the speech) is taken off first, as long as it is still
    // there: the analysis puts its own in front, and the voice would otherwise grow by it
    // with every lip-sync. 0 on success, else the analysis's result (10 without a voice;
    // the voice is then as it was).
    int LipSyncAgain();

private:
    // The bytes of silence the last lip-sync put in front that are still at the front.
    uint32_t LeadInStillInFront() const;

    VoiceEditorHost* host_;
};

}  // namespace qvvoice
