// The device export's choice before the stages: the device dialog over the ExprRes bundle,
// then the checks that the device takes QuickTime movies and that movies can be made.
#include "exportcontrol/device/DeviceDialog.h"
#include "exportcontrol/device/DeviceProfileFile.h"
#include "exportcontrol/savedialog/ResourceIds.h"
#include "exportcontrol/stages/MediaExport.h"
#include "platform/io/IniFile.h"
#include "platform/io/Paths.h"
#include "platform/win/User.h"
#include "platform/win/process/Opener.h"

namespace exportcontrol {

namespace win = platform::win;

namespace {
constexpr int kStrNeedsQuickTime = 61849;
// Used only when the device profile's Main section names no QuickTimePage.
constexpr const char* kDefaultQuickTimePage = "https://www.apple.com/quicktime/download/";
}  // namespace

// True only when the user chose a path, the device's media type is mov in any case, and QuickTime
// is present. Only then are the output path, the device media type and the device's section,
// profile and thumbnail stored for the device stage.
bool CMediaExport::ChooseDeviceOutput() {
    if (!m_host.Resources()) return false;
    CDeviceDialog dialog(m_host, m_host.Resources(), m_host.Window(), m_state.deviceSavedOutside);
    std::string folder = m_host.GetDefaultExportFolder(m_host.DefaultPath());
    // Without a default export folder the dialog is never shown.
    if (folder.empty()) return false;
    dialog.SetDefaultFolder(folder);
    const int chosen = dialog.RunDeviceDialog();
    // Stored before the chosen check, so the saved-outside setting persists even when the dialog
    // is cancelled.
    m_state.deviceSavedOutside = dialog.SavedOutside();
    if (!chosen) return false;
    if (!platform::io::EqualsNoCase(dialog.MediaType(), "mov")) return false;
    // Without QuickTime, any answer but Cancel opens the download page; either way the export
    // stops here.
    if (!CDeviceDialog::CheckQuickTime()) {
        if (m_host.MessageBox(m_host.Window(), m_host.ResourceString(kStrNeedsQuickTime),
                              m_host.ResourceString(kStrCaption), win::MB_OKCANCEL) != win::IDCANCEL)
            win::OpenUrl(
                platform::io::ProfileGetString(dialog.ProfilePath(), "Main", "QuickTimePage", kDefaultQuickTimePage));
        return false;
    }
    m_state.output.outputPath = dialog.ChosenPath();
    m_state.output.mediaType = kMediaDevice;
    m_state.deviceSection = dialog.SectionName();
    m_state.deviceProfile = dialog.ProfilePath();
    m_state.deviceThumbnail = dialog.Thumbnail();
    return true;
}

}  // namespace exportcontrol
