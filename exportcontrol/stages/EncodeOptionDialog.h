#pragma once
// The exporters' option dialog: the encoding choice of a WMV or RealMedia movie and the
// make-web-page and open-web-page switches. UI thread only.
#include "exportcontrol/stages/ExportHost.h"
#include "exportcontrol/stages/MediaExportState.h"

#include <string>

namespace exportcontrol {

class CEncodeOptionDialog {
public:
    CEncodeOptionDialog(ExportHost& host, MediaExportState& state) : m_host(host), m_state(state) {}

    // Modal over `owner`. OK stores the choice and the two switches (and, for WMV and
    // RealMedia, writes the chosen index to *index): 1. Cancel changes nothing: 0.
    // For RealMedia the index is the encoder's target audience of the chosen text.
    int DoModal(platform::win::HWND owner, int* index);

    static constexpr int kWmvChoices = 5, kRealMediaChoices = 6;
    // The target audience (0 .. 8) of a RealMedia choice 0 .. 5.
    static int RealMediaAudienceOf(int choice);
    // The text of a WMV choice 0 .. 4: the name of the profile it encodes with.
    static std::string WmvChoiceText(int choice);

private:
    static platform::win::LRESULT Proc(platform::win::HWND dialog, platform::win::UINT msg, platform::win::WPARAM w,
                                       platform::win::LPARAM l);
    void OnInit(platform::win::HWND dialog);
    void OnOk(platform::win::HWND dialog);

    ExportHost& m_host;
    MediaExportState& m_state;
    int* m_pIndex = nullptr;
    int m_makePage = 0;
};

}  // namespace exportcontrol
