#pragma once
// The device dialog of a device export: lists the devices of the profile file, finds the
// chosen device's memory card among the removable drives and its export folder there, and
// then asks for the movie's file name on the card with the device's naming rules. Without
// a card the user is warned and may save into an ordinary folder instead.
//
// Devices are numbered from 0 (section "Device_<n+1>"); each list entry carries its own
// device number, so a hidden "unknow" section never shifts the others. Drives are indexes
// into the removable drive table (-1: none).
#include <string>
#include <vector>

#include "exportcontrol/device/DeviceSection.h"
#include "exportcontrol/savedialog/SaveDialogHost.h"
#include "platform/win/Resources.h"

namespace exportcontrol {

inline constexpr int kDlgDevice = 164;
inline constexpr int kIdDeviceList = 1093;

class CDeviceDialog {
public:
    // `resources`: the ExprRes bundle holding template 164.
    CDeviceDialog(SaveDialogHost& host, platform::win::HINSTANCE resources, platform::win::HWND owner,
                  int savedOutside);

    void SetDefaultFolder(const std::string& folder);  // without a trailing separator
    void SetProfilePath(const std::string& profile) { m_profile = profile; }
    void SetDrives(std::vector<std::string> drives) { m_drives = std::move(drives); }

    // 1 when a target was chosen; 0 when the user cancelled.
    int RunDeviceDialog();
    // The dialog's steps (the dialog procedure calls them; tests call them directly).
    void OnInitDialog(platform::win::HWND dialog);
    // 1: end with OK; 0: the user cancelled.
    int OnOK(platform::win::HWND dialog);

    // Reads the profile's "Main" section and the devices (OnInitDialog's first step).
    void LoadDevices();
    // The first device from the preferred one on, wrapping round, whose card is in a
    // removable drive; the preferred device becomes it. -1 when none.
    int FindDeviceCard();
    // The drive holding the card of device `device`, or -1.
    int CheckDeviceCard(int device);
    // The chosen device's export folder on the card drive.
    bool FindExportFolder(std::string& folder);
    // Rewrites `path` (its folder kept) to the next free file name of the chosen device.
    bool NextFreeName(std::string& path);
    bool MatchesFileCheck(const std::string& path) const;
    bool IsOnCard(const std::string& path) const;
    // Movies can be made on this system.
    static bool CheckQuickTime();

    // Choosing a device by its number, as the list and OnOK do.
    bool SelectDevice(int device);

    const std::vector<DeviceSection>& Devices() const { return m_devices; }
    const std::vector<std::string>& Drives() const { return m_drives; }
    int MyDevice() const { return m_myDevice; }
    int CardDrive() const { return m_cardDrive; }
    void SetCardDrive(int drive) { m_cardDrive = drive; }
    int SavedOutside() const { return m_savedOutside; }
    int Warned() const { return m_warned; }
    const std::string& ProfilePath() const { return m_profile; }
    const std::string& SectionName() const { return m_section; }
    const std::string& MediaType() const { return m_mediaType; }
    const std::string& CardFolder() const { return m_cardFolder; }
    const std::string& ResultFolder() const { return m_resultFolder; }
    const std::string& ChosenPath() const { return m_file; }
    int Thumbnail() const { return m_thumbnail; }
    // The listed devices' numbers in list order.
    std::vector<int> ListedDevices() const;

private:
    const DeviceSection* Chosen() const;
    std::string DriveRoot(int drive) const;
    int Ask(int textId, platform::win::UINT buttons, const std::string& text = {});
    static platform::win::LRESULT Proc(platform::win::HWND dialog, platform::win::UINT msg, platform::win::WPARAM w,
                                       platform::win::LPARAM l);

    SaveDialogHost& m_host;
    platform::win::HINSTANCE m_resources;
    platform::win::HWND m_owner;
    std::string m_defaultFolder;
    std::string m_profile;
    std::vector<std::string> m_drives;
    int m_savedOutside = 0;
    int m_cardDrive = -1;
    std::string m_resultFolder;
    std::string m_section;
    std::string m_mediaType;
    std::string m_dataLocate;
    std::string m_cardFolder;
    std::string m_file;
    int m_thumbnail = 0;
    int m_deviceCount = 0;
    int m_myDevice = 0;
    int m_saveDevice = 0;
    int m_warned = 0;
    std::vector<DeviceSection> m_devices;
};

}  // namespace exportcontrol
