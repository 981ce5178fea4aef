/*
 * Lets the user pick a device from the profile, finds that device's memory card among the
 * removable drives, and settles the movie's file path on the card or, after a warning, in an
 * ordinary folder. OnInitDialog loads the devices and searches for a card. OnOK fixes the chosen
 * device, its card drive and its export folder. RunDeviceDialog then opens a save-file dialog at
 * that folder and bends the picked path to the device's naming rules. SelectDevice must run before
 * Chosen, IsOnCard or NextFreeName see a device, since they go by m_section and m_dataLocate.
 * m_warned, reset by LoadDevices, stops a second no-card warning.
 */
#include "exportcontrol/device/DeviceDialog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "exportcontrol/device/DeviceProfileFile.h"
#include "exportcontrol/device/RemovableDrives.h"
#include "exportcontrol/savedialog/ResourceFormat.h"
#include "exportcontrol/savedialog/ResourceIds.h"
#include "exporters/mov/MovSink.h"
#include "platform/io/IniFile.h"
#include "platform/io/Paths.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Controls.h"
#include "platform/win/Cursor.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"

namespace exportcontrol {

namespace win = platform::win;

namespace {

// ExprRes texts of the device export.
constexpr int kStrNoCardFirst = 61872;
constexpr int kStrNoCardSaveOutside = 61874;
constexpr int kStrMovFilter = 61875;
constexpr int kStrAviFilter = 61876;
constexpr int kStrDeviceSaveTitle = 61877;
constexpr int kStrRenamed = 61878;
constexpr int kStrNotOnCard = 61879;
constexpr int kStrNoFreeName = 61880;
constexpr int kStrThumbnailExists = 61883;
constexpr int kStrNoExportFolder = 61886;

// Caps the numbered loops in FindExportFolder and NextFreeName, so a huge Min..Max range from the
// profile cannot make them probe the disk without end.
constexpr int kMaxNamesTried = 100000;

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Only '/' counts as a separator, so a bare "movie.mov" has an empty folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The dot must come after the last slash, so "/a.b/c" stays whole while "/x/m.mov" gives "/x/m".
std::string WithoutExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of('/');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// A pattern letter 'a' or 'x' (either case) stands for any ASCII letter and 'n' for a digit; any
// other character must match itself, ignoring case. So the pattern "IMGAnnnn" accepts
// "imgb0012.mov", because its 'A' is a letter wildcard.
bool FitsPattern(char c, char p) {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (std::tolower(static_cast<unsigned char>(p))) {
    case 'a':
    case 'x':
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    case 'n':
        return u >= '0' && u <= '9';
    default:
        return std::tolower(u) == std::tolower(static_cast<unsigned char>(p));
    }
}

// Keeps at least one character, so "/" survives while "/data//" becomes "/data".
std::string TrimSeparator(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

}  // namespace

CDeviceDialog::CDeviceDialog(SaveDialogHost& host, win::HINSTANCE resources, win::HWND owner, int savedOutside)
    : m_host(host), m_resources(resources), m_owner(owner), m_savedOutside(savedOutside) {}

void CDeviceDialog::SetDefaultFolder(const std::string& folder) {
    m_defaultFolder = TrimSeparator(folder);
    m_resultFolder = m_defaultFolder;
}

// Resets the warning flag and rereads everything. The count is clamped to 0..999, and a preferred
// device out of range falls back to 0. Sections are read in order, so index n-1 holds
// "Device_<n>".
void CDeviceDialog::LoadDevices() {
    namespace io = platform::io;
    if (m_profile.empty()) m_profile = GetDeviceIniPath();
    m_warned = 0;
    m_devices.clear();
    m_deviceCount = std::clamp(io::ProfileGetInt(m_profile, "Main", "DeviceCount", 0), 0, 999);
    m_myDevice = GetMyDevice(m_profile);
    if (m_myDevice < 0 || m_myDevice >= m_deviceCount) m_myDevice = 0;
    m_saveDevice = io::ProfileGetInt(m_profile, "Main", "SaveDevice", 0);
    for (int n = 1; n <= m_deviceCount; ++n) m_devices.push_back(ReadDeviceSection(m_profile, n));
}

std::vector<int> CDeviceDialog::ListedDevices() const {
    std::vector<int> listed;
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (!platform::io::EqualsNoCase(m_devices[i].name, "unknow")) listed.push_back(static_cast<int>(i));
    return listed;
}

// An index of -1 or one past the table yields an empty root, which callers take as "no card".
std::string CDeviceDialog::DriveRoot(int drive) const {
    return drive >= 0 && drive < static_cast<int>(m_drives.size()) ? m_drives[size_t(drive)] : std::string();
}

// A device without marker folders, or whose section has an error, never matches. Otherwise the
// first drive that holds every marker folder wins, so markers {"DMIC", "MISC"} need both folders
// on the same drive.
int CDeviceDialog::CheckDeviceCard(int device) {
    if (device < 0 || device >= static_cast<int>(m_devices.size())) return -1;
    const DeviceSection& d = m_devices[size_t(device)];
    if (d.checkLocate.empty() || !d.error.empty()) return -1;
    for (size_t drive = 0; drive < m_drives.size(); ++drive) {
        bool all = true;
        for (const std::string& marker : d.checkLocate) all = all && IsFolder(m_drives[drive] + "/" + marker);
        if (all) return static_cast<int>(drive);
    }
    return -1;
}

int CDeviceDialog::FindDeviceCard() {
    const int count = static_cast<int>(m_devices.size());
    for (int i = 0; i < count; ++i) {
        // Starts at the preferred device and wraps: with 4 devices and preferred 2 the order is 2,
        // 3, 0, 1. With no devices the loop does not run, so there is no modulo by zero.
        const int device = (m_myDevice + i) % count;
        const DeviceSection& d = m_devices[size_t(device)];
        if (platform::io::EqualsNoCase(d.name, "unknow")) continue;
        if (d.checkLocate.empty()) return -1;
        const int drive = CheckDeviceCard(device);
        if (drive >= 0) {
            m_myDevice = device;
            return drive;
        }
    }
    return -1;
}

bool CDeviceDialog::SelectDevice(int device) {
    if (device < 0 || device >= static_cast<int>(m_devices.size())) return false;
    m_myDevice = device;
    m_section = m_devices[size_t(device)].section;
    m_mediaType = m_devices[size_t(device)].mediaType;
    m_dataLocate = m_devices[size_t(device)].dataLocate;
    return true;
}

// Finds the device by the section name that SelectDevice stored; it is nullptr before any
// selection.
const DeviceSection* CDeviceDialog::Chosen() const {
    for (const DeviceSection& d : m_devices)
        if (d.section == m_section) return &d;
    return nullptr;
}

bool CDeviceDialog::FindExportFolder(std::string& folder) {
    const DeviceSection* d = Chosen();
    const std::string root = DriveRoot(m_cardDrive);
    if (!d || !d->error.empty() || root.empty()) return false;
    const std::string data = root + "/" + d->dataLocate;
    auto named = [&](const std::string& name) { return name.empty() ? data : data + "/" + name; };
    // Creates the data folder first if it is missing, then the target, one level each; an existing
    // target makes mkdir fail.
    auto create = [&](const std::string& path) {
        if (!IsFolder(data) && mkdir(data.c_str(), 0755) != 0) return false;
        return mkdir(path.c_str(), 0755) == 0;
    };
    if (d->exportDigit == 0) {
        const std::string path = named(d->exportFolder);
        if (IsFolder(path)) {
            folder = path;
            return true;
        }
        if (d->exportCreate && !Exists(path) && create(path)) {
            folder = path;
            return true;
        }
        return false;
    }
    // Puts the zero-padded number in place of "%s", or appends it when there is none. Folder
    // "%sQV" with 3 digits and n=5 gives "005QV"; "MOV" with 3 digits and n=12 gives "MOV012".
    auto numbered = [&](int n) {
        std::string name = d->exportFolder;
        const size_t at = name.find("%s");
        const std::string digits = LastDigits(n, d->exportDigit);
        if (at == std::string::npos) name += digits;
        else name.replace(at, 2, digits);
        return named(name);
    };
    // Takes the first existing numbered folder from exportMin upward; a folder is created, and
    // only at exportMin, when none exists.
    for (int n = d->exportMin; n <= d->exportMax && n - d->exportMin < kMaxNamesTried; ++n) {
        if (IsFolder(numbered(n))) {
            folder = numbered(n);
            return true;
        }
    }
    if (d->exportCreate && !Exists(numbered(d->exportMin)) && create(numbered(d->exportMin))) {
        folder = numbered(d->exportMin);
        return true;
    }
    return false;
}

bool CDeviceDialog::NextFreeName(std::string& path) {
    const DeviceSection* d = Chosen();
    if (!d || !d->error.empty() || d->fileMax < d->fileMin) return false;
    const std::string folder = FolderOf(path);
    const std::string movie = d->MovieExtension();
    const std::string probe = d->thumbnail ? d->thumbExt : movie;
    for (int n = d->fileMin; n <= d->fileMax && n - d->fileMin < kMaxNamesTried; ++n) {
        const std::string stem = folder + "/" + d->filePrefix + LastDigits(n, d->fileDigit);
        if (!Exists(stem + probe)) {
            path = stem + movie;
            return true;
        }
    }
    return false;
}

// An existing file is accepted as is. Otherwise the name's leading characters must fit one
// pattern, and the name may run longer than the pattern; empty patterns are skipped.
bool CDeviceDialog::MatchesFileCheck(const std::string& path) const {
    if (Exists(path)) return true;
    const DeviceSection* d = Chosen();
    if (!d) return false;
    const std::string name = NameOf(path);
    for (const std::string& pattern : d->fileChecks) {
        if (pattern.empty() || name.size() < pattern.size()) continue;
        bool fits = true;
        for (size_t i = 0; i < pattern.size() && fits; ++i) fits = FitsPattern(name[i], pattern[i]);
        if (fits) return true;
    }
    return false;
}

// The drive root is compared case-sensitively and the data folder without case. The path must be
// the data folder itself or lie below it: with root "/m/CARD" and data folder "DMIC",
// "/m/CARD/dmic/a.mov" qualifies but "/m/CARD/DMICX/a.mov" does not.
bool CDeviceDialog::IsOnCard(const std::string& path) const {
    const std::string root = DriveRoot(m_cardDrive);
    if (root.empty() || m_dataLocate.empty()) return false;
    // A root of "/" already ends in a separator and must not become "//".
    const std::string base = root == "/" ? root : root + "/";
    if (path.size() <= base.size() || path.compare(0, base.size(), base) != 0) return false;
    const std::string rest = path.substr(base.size());
    if (!StartsWithNoCase(rest, m_dataLocate)) return false;
    return rest.size() == m_dataLocate.size() || rest[m_dataLocate.size()] == '/';
}

bool CDeviceDialog::CheckQuickTime() { return CMovSink::CheckMovLayer() == 1; }

// Uses resource text textId unless explicit text is given, and returns the id of the button
// pressed.
int CDeviceDialog::Ask(int textId, win::UINT buttons, const std::string& text) {
    return m_host.MessageBox(m_owner, text.empty() ? m_host.ResourceString(textId) : text,
                             m_host.ResourceString(kStrCaption), buttons);
}

// Drives are scanned only when none were set beforehand. Without a card, and unless saving
// outside, the user is warned once and the search is retried, since a card may have been inserted
// meanwhile. m_warned then keeps OnOK from asking again.
void CDeviceDialog::OnInitDialog(win::HWND dialog) {
    LoadDevices();
    if (!m_drives.size()) m_drives = RemovableDrives();
    int drive = FindDeviceCard();
    if (drive < 0 && !m_savedOutside) {
        Ask(kStrNoCardFirst, win::MB_OK);
        drive = FindDeviceCard();
        m_warned = 1;
        m_resultFolder = m_defaultFolder;
    }
    m_cardDrive = drive;
    // Without a window handle only the device and card state is set up.
    if (!dialog) return;
    const win::HWND list = win::GetDlgItem(dialog, kIdDeviceList);
    int selection = 0, index = 0;
    for (int device : ListedDevices()) {
        win::SendMessage(list, win::CB_ADDSTRING, 0,
                         reinterpret_cast<win::LPARAM>(m_devices[size_t(device)].name.c_str()));
        win::SendMessage(list, win::CB_SETITEMDATA, static_cast<win::WPARAM>(index), device);
        if (device == m_myDevice) selection = index;
        ++index;
    }
    win::SendMessage(list, win::CB_SETCURSEL, static_cast<win::WPARAM>(selection), 0);
}

// Takes the device from the list's selection, else the preferred one. A missing card may be
// accepted with OK, leaving the card drive at -1. If no export folder is found, the default folder
// is used and the card drive is cleared. The preferred device is saved only when SaveDevice is set
// and an export folder was found.
int CDeviceDialog::OnOK(win::HWND dialog) {
    int device = m_myDevice;
    if (dialog) {
        const win::HWND list = win::GetDlgItem(dialog, kIdDeviceList);
        const auto index = win::SendMessage(list, win::CB_GETCURSEL, 0, 0);
        if (index >= 0) device = static_cast<int>(win::SendMessage(list, win::CB_GETITEMDATA, static_cast<win::WPARAM>(index), 0));
    }
    if (!SelectDevice(device)) return 0;
    const int drive = CheckDeviceCard(device);
    if (drive < 0 && !m_warned && !m_savedOutside) {
        if (Ask(kStrNoCardSaveOutside, win::MB_OKCANCEL) == win::IDCANCEL) return 0;
        m_warned = 1;
    }
    m_cardDrive = drive;
    std::string folder;
    if (FindExportFolder(folder)) {
        m_cardFolder = folder;
        if (m_saveDevice) SaveMyDevice(device);
    } else {
        if (!m_warned && !m_savedOutside && Ask(kStrNoExportFolder, win::MB_OKCANCEL) == win::IDCANCEL) return 0;
        m_warned = 1;
        m_cardFolder = m_resultFolder = m_defaultFolder;
        m_cardDrive = -1;
    }
    return 1;
}

win::LRESULT CDeviceDialog::Proc(win::HWND dialog, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    // The object pointer travels in WM_INITDIALOG's lParam and is then kept in the window's user
    // data; a command that arrives before then finds it null and is ignored.
    auto* self = reinterpret_cast<CDeviceDialog*>(win::GetWindowLongPtr(dialog, win::GWLP_USERDATA));
    switch (msg) {
    case win::WM_INITDIALOG:
        self = reinterpret_cast<CDeviceDialog*>(l);
        win::SetWindowLongPtr(dialog, win::GWLP_USERDATA, l);
        self->OnInitDialog(dialog);
        return 1;
    case win::WM_COMMAND:
        if (!self) return 0;
        if (win::LOWORD(w) == win::IDOK) {
            win::EndDialog(dialog, self->OnOK(dialog) ? win::IDOK : win::IDCANCEL);
            return 1;
        }
        if (win::LOWORD(w) == win::IDCANCEL) {
            win::EndDialog(dialog, win::IDCANCEL);
            return 1;
        }
        return 0;
    }
    return 0;
}

// The loop reopens the save dialog whenever the user declines a rename, warning or thumbnail
// question. It returns 0 for a media type other than mov or avi, a cancelled file dialog or an
// empty name.
int CDeviceDialog::RunDeviceDialog() {
    if (win::DialogBoxParam(m_resources, win::MAKEINTRESOURCE(kDlgDevice), m_owner, &Proc,
                            reinterpret_cast<win::LPARAM>(this)) != win::IDOK)
        return 0;
    for (;;) {
        int filterText = 0;
        std::string patterns;
        if (platform::io::EqualsNoCase(m_mediaType, "mov")) {
            filterText = kStrMovFilter;
            patterns = "*.mov;*.jpg";
        } else if (platform::io::EqualsNoCase(m_mediaType, "avi")) {
            filterText = kStrAviFilter;
            patterns = "*.avi;*.jpg";
        } else {
            return 0;
        }
        const DeviceSection* d = Chosen();
        const std::string extension = d ? d->MovieExtension() : ".mov";
        std::string initialFolder = m_resultFolder, proposal;
        // On a card, the dialog starts in the card's export folder and, with AutoIncrease,
        // proposes the next free name; only that name's file part is put in the dialog.
        if (m_cardDrive >= 0) {
            initialFolder = m_cardFolder;
            if (d && d->autoIncrease) {
                proposal = m_cardFolder + "/*.*";
                if (!NextFreeName(proposal)) {
                    proposal.clear();
                    Ask(kStrNoFreeName, win::MB_OK);
                }
            }
        }
        // Builds the common dialog's filter: the description, a NUL, the patterns, then a double
        // NUL to end the list.
        std::string filter = m_host.ResourceString(filterText);
        filter.push_back('\0');
        filter += patterns;
        filter.push_back('\0');
        filter.push_back('\0');
        std::vector<char> file(1024, '\0'), title(1024, '\0');
        // Copies at most size-1 characters, so the zero-filled buffer always stays terminated.
        std::strncpy(file.data(), NameOf(proposal).c_str(), file.size() - 1);
        const std::string caption = m_host.ResourceString(kStrDeviceSaveTitle);
        const std::string defExt = extension.substr(1);
        win::OPENFILENAME ofn;
        ofn.hwndOwner = m_owner;
        ofn.lpstrFilter = filter.c_str();
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = static_cast<win::DWORD>(file.size());
        ofn.lpstrFileTitle = title.data();
        ofn.nMaxFileTitle = static_cast<win::DWORD>(title.size());
        ofn.lpstrInitialDir = initialFolder.c_str();
        ofn.lpstrTitle = caption.c_str();
        ofn.lpstrDefExt = defExt.c_str();
        ofn.Flags = win::OFN_HIDEREADONLY | win::OFN_EXPLORER;
        if (!win::GetSaveFileName(&ofn)) return 0;
        std::string path = file.data();
        if (path.empty()) break;
        if (path.find('/') == std::string::npos) path = initialFolder + "/" + path;
        // A bare name is joined to the starting folder, and the extension is forced to the
        // device's: "clip.avi" picked for a mov device becomes "clip.mov".
        path = WithoutExtension(path) + extension;

        if (IsOnCard(path)) {
            // On the card, a name that fits no file pattern is replaced by the next free one and
            // shown to the user; Cancel reopens the dialog.
            if (!MatchesFileCheck(path)) {
                if (!NextFreeName(path)) {
                    Ask(kStrNoFreeName, win::MB_OK);
                    continue;
                }
                const std::string text = FormatResource(m_host.ResourceString(kStrRenamed), {NameOf(path)});
                if (Ask(kStrRenamed, win::MB_OKCANCEL, text) == win::IDCANCEL) continue;
            }
            m_savedOutside = 0;
            m_cardFolder = FolderOf(path);
        } else {
            // Outside the card, the user is warned only when no warning has been given and the
            // last save was not already outside; the folder is remembered as the next starting
            // folder.
            if (!m_savedOutside && !m_warned && Ask(kStrNotOnCard, win::MB_OKCANCEL) == win::IDCANCEL) continue;
            m_savedOutside = 1;
            m_resultFolder = FolderOf(path);
        }
        m_thumbnail = d ? d->thumbnail : 0;
        // An existing thumbnail beside the movie asks a question: Yes keeps thumbnail output on,
        // No turns it off, and Cancel reopens the dialog.
        if (m_thumbnail && d && Exists(WithoutExtension(path) + d->thumbExt)) {
            const int answer = Ask(kStrThumbnailExists, win::MB_YESNOCANCEL);
            if (answer == win::IDCANCEL) continue;
            if (answer == win::IDNO) m_thumbnail = 0;
        }
        m_file = path;
        return 1;
    }
    return 0;
}

}  // namespace exportcontrol
