#pragma once
// The exporters' option dialog: the encoding choice of a WMV or RealMedia movie and the
// make-web-page and open-web-page switches. UI thread only.
#include "exportcontrol/stages/ExportHost.h"
#include "exportcontrol/stages/MediaExportState.h"

namespace exportcontrol {

class CEncodeOptionDialog {
public:
    CEncodeOptionDialog(ExportHost& host, MediaExportState& state) : m_host(host), m_state(state) {}

    // Modal over `owner`. OK stores the choice and the two switches (and, for WMV and
    // RealMedia, writes the chosen index to *index): 1. Cancel changes nothing: 0.
    int DoModal(platform::win::HWND owner, int* index);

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
