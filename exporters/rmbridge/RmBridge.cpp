/*
 * Prepares the encoder's library folders and drives one .rm encode through the engine.
 * SetDllCategoryPaths resolves four shipped folders and checks the registry preference for each
 * category. If any category is missing or incomplete, it copies the shipped files into a
 * common-files folder, then hands the registered folders to the engine as a double-null-terminated
 * list. Init creates the engine and sets its pins, clip texts and audiences; OutputFilename needs
 * that engine, and BmpSource and WaveSource store the sources. Encode pushes interleaved audio
 * blocks and frames, then finishes or aborts, and drops both sources. Failures go through the
 * virtual OnError codes with m_strErrorText for detail; a zero from the virtual OnProgress
 * cancels.
 */
#include "exporters/rmbridge/RmBridge.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "exporters/rmbridge/RmBridgeBmpSource.h"
#include "exporters/rmbridge/RmBridgeWaveSource.h"
#include "exporters/rmbridge/engine/BuildEngine.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"
#include "platform/win/registry/Registry.h"

using namespace platform::win;

namespace {

// The category name is appended to this key, and the key's default value holds that category's
// folder.
constexpr const char* kPreferences = "SOFTWARE\\Classes\\Software\\RealNetworks\\Preferences\\";
// Its presence in the encoder folder is what marks a shipped library set as usable.
constexpr const char* kMarker = "ENLV3260.DLL";

// Function-local statics are built on first use and shared by every bridge in the process.
std::mutex& readerMutex() {
    static std::mutex m;
    return m;
}
CRmBridge::VersionReader& versionReader() {
    static CRmBridge::VersionReader reader;
    return reader;
}

// Our library files carry their version as a "FileVersion=" line near their start.
std::string readVersion(const std::string& file) {
    {
        // The lock is held while an installed reader runs too, so SetVersionReader cannot swap it
        // during a call. When no reader is set, the file itself is scanned.
        std::lock_guard<std::mutex> lock(readerMutex());
        if (versionReader()) return versionReader()(file);
    }
    std::vector<uint8_t> bytes;
    // Files larger than 1 << 26 bytes, or unreadable ones, give an empty version.
    if (!platform::io::ReadFileBytes(file, bytes, nullptr, uint64_t(1) << 26)) return {};
    const std::string head(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(std::min<size_t>(bytes.size(), 4096)));
    const size_t at = head.find("FileVersion=");
    if (at == std::string::npos) return {};
    const size_t end = head.find_first_of("\r\n", at);
    return head.substr(at + 12, end == std::string::npos ? std::string::npos : end - at - 12);
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A missing folder gives an empty list. The names are sorted so that checks and copies always run
// in the same order.
std::vector<std::string> filesOf(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The default value of a key, or nothing.
bool readDefault(HKEY root, const std::string& key, std::string& out) {
    // Only a REG_SZ default of at most 1024 bytes is accepted. strnlen keeps an unterminated value
    // inside the buffer, and separators are turned into native ones.
    HKEY k = nullptr;
    if (RegOpenKeyEx(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    char buf[1024] = {};
    DWORD size = sizeof buf, type = 0;
    LSTATUS rc = RegQueryValueEx(k, "", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
    out.assign(buf, strnlen(buf, sizeof buf));
    out = platform::io::ToNativeSeparators(out);
    return true;
}

bool readValue(HKEY root, const std::string& key, const char* name, std::string& out) {
    HKEY k = nullptr;
    if (RegOpenKeyEx(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    char buf[1024] = {};
    DWORD size = sizeof buf, type = 0;
    LSTATUS rc = RegQueryValueEx(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
    out = platform::io::ToNativeSeparators(std::string(buf, strnlen(buf, sizeof buf)));
    return true;
}

// This library's own folder.
std::string ownFolder() {
    Dl_info info{};
    // dladdr on a function of this library gives the path of the loaded library file. The folder
    // is cut at the last '/', and "." is used when nothing is found.
    if (::dladdr(reinterpret_cast<void*>(&ownFolder), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        const size_t slash = path.find_last_of('/');
        if (slash != std::string::npos) return path.substr(0, slash);
    }
    return ".";
}

// A leading '/' or a drive letter with a colon, such as "C:\\x", counts as absolute. Null and
// empty strings do not.
bool absolutePath(const char* p) { return p && (p[0] == '/' || (p[0] && p[1] == ':')); }

}  // namespace

CRmBridge::CRmBridge() = default;
CRmBridge::~CRmBridge() = default;

int CRmBridge::OnProgress(int, int) { return 1; }
int CRmBridge::OnError(int) { return 1; }

std::vector<std::string> CRmBridge::DllAccessPath() { return rmbe::DLLAccessPath(); }

void CRmBridge::SetVersionReader(VersionReader reader) {
    std::lock_guard<std::mutex> lock(readerMutex());
    versionReader() = std::move(reader);
}

// Only '/' counts here, so an empty path becomes "/".
void CRmBridge::EnsureLastSlash(std::string& path) {
    if (path.empty() || path.back() != '/') path += '/';
}

// Both kinds of separator are stripped, but a single character is kept, so "/" stays the root.
void CRmBridge::RemoveLastSlash(std::string& path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
}

// Splits on ',' or '.', keeps only the digits of each part, and caps each part at 1e9, filling at
// most 8 parts. "6,0,9,584" gives 6 0 9 584 and a count of 4. "1.2." gives 1 2 0 and a count of 3,
// because the empty tail still counts; empty text gives one 0.
int CRmBridge::GetVersionCode(const std::string& text, int parts[8]) {
    int n = 0;
    size_t pos = 0;
    while (pos <= text.size() && n < 8) {
        size_t end = text.find_first_of(",.", pos);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(pos, end - pos);
        long v = 0;
        for (char c : part)
            if (c >= '0' && c <= '9') v = std::min<long>(v * 10 + (c - '0'), 1000000000);
        parts[n++] = static_cast<int>(v);
        pos = end + 1;
    }
    return n;
}

// Returns 1 when shipped is newer, -1 when installed is newer, and 0 when they are equal. Only the
// installed count of parts is compared. An unreadable version on either side also gives 1, so the
// copy goes ahead. Example: installed 6.0.9 against shipped 6.0.10 differs at the third part, 10 >
// 9, so the result is 1.
int CRmBridge::CheckVersion(const char* installed, const char* shipped) {
    const std::string a = readVersion(installed ? installed : ""), b = readVersion(shipped ? shipped : "");
    if (a.empty() || b.empty()) return 1;
    int pa[8] = {}, pb[8] = {};
    const int na = GetVersionCode(a, pa);
    GetVersionCode(b, pb);
    for (int i = 0; i < na; ++i) {
        if (pb[i] > pa[i]) return 1;
        if (pb[i] < pa[i]) return -1;
    }
    return 0;
}

// Returns 0 when the category has no registered folder, or when any entry of the shipped folder is
// neither a file nor a folder there. An empty shipped folder passes as long as the category is
// registered.
int CRmBridge::CheckReal(const char* category, const std::string& shipped) {
    std::string registered;
    if (!readDefault(HKEY_LOCAL_MACHINE, std::string(kPreferences) + category, registered)) return 0;
    EnsureLastSlash(registered);
    for (const auto& name : filesOf(shipped))
        if (!isFile(registered + name) && !isFolder(registered + name)) return 0;
    return 1;
}

// Returns 1 once every shipped file is in place. An existing default value keeps its folder;
// otherwise the folder becomes common + "/" + subFolder and is written to the registry.
int CRmBridge::InstallReal(const char* category, const std::string& shipped, const char* subFolder) {
    std::string common;
    if (!readValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir", common)) {
        // Without a machine-wide common-files folder the user's own one serves.
        const std::string marker = platform::io::UserFilePath(platform::io::UserFolderKind::Data, "CommonFiles/.folder");
        if (marker.empty()) return 0;
        // Cutting 8 characters drops "/.folder", which leaves the CommonFiles folder itself.
        common = marker.substr(0, marker.size() - 8);
    }
    RemoveLastSlash(common);
    const std::string key = std::string(kPreferences) + category;
    std::string target;
    HKEY k = nullptr;
    // If the key exists but has no default, one is written without a trailing slash. If the key is
    // missing, it is created with a trailing slash. EnsureLastSlash then makes both forms alike.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WRITE, &k) == ERROR_SUCCESS) {
        RegCloseKey(k);
        if (!readDefault(HKEY_LOCAL_MACHINE, key, target)) {
            target = common + "/" + subFolder;
            if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_WRITE, &k) != ERROR_SUCCESS) return 0;
            LSTATUS rc = RegSetValueEx(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(target.c_str()),
                                       static_cast<DWORD>(target.size() + 1));
            RegCloseKey(k);
            if (rc != ERROR_SUCCESS) return 0;
        }
    } else {
        DWORD disposition = 0;
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &k,
                           &disposition) != ERROR_SUCCESS)
            return 0;
        target = common + "/" + subFolder + "/";
        LSTATUS rc = RegSetValueEx(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(target.c_str()),
                                   static_cast<DWORD>(target.size() + 1));
        RegCloseKey(k);
        if (rc != ERROR_SUCCESS) return 0;
    }
    EnsureLastSlash(target);
    // Every folder along the path.
    for (size_t slash = target.find('/', 1); slash != std::string::npos; slash = target.find('/', slash + 1)) {
        const std::string prefix = target.substr(0, slash);
        if (prefix.size() > 3 && !isFolder(prefix) && ::mkdir(prefix.c_str(), 0755) != 0 && !isFolder(prefix)) {
            m_strErrorText = "cannot make the folder '" + prefix + "'";
            OnError(2);
            return 0;
        }
    }
    std::string from = shipped;
    EnsureLastSlash(from);
    for (const auto& name : filesOf(shipped)) {
        if (!isFile(from + name)) continue;
        const std::string to = target + name;
        // An existing file is overwritten only when CheckVersion says the shipped copy is newer or
        // the version cannot be read.
        if (isFile(to) && CheckVersion(to.c_str(), (from + name).c_str()) != 1) continue;
        std::vector<uint8_t> bytes;
        std::string why;
        if (!platform::io::ReadFileBytes(from + name, bytes, &why) || !platform::io::WriteFileAtomically(to, bytes, &why)) {
            m_strErrorText = "cannot install '" + from + name + "': " + why;
            OnError(2);
            return 0;
        }
    }
    return 1;
}

// Returns -1 when the marker is absent (nothing can be installed), 1 when any category fails
// CheckReal, and 0 when all four are in place. The || stops at the first failing category.
int CRmBridge::CheckNeedInstall() {
    // Install data has lower-case names; the marker is found without regard to case.
    if (platform::io::FindInFolder(m_strEncSdk, kMarker).empty()) {
        m_strErrorText = std::string("no ") + kMarker + " in '" + m_strEncSdk + "'";
        OnError(1);
        return -1;
    }
    return !CheckReal("DT_Codecs", m_strCodecs) || !CheckReal("DT_Common", m_strCommon) ||
                   !CheckReal("DT_EncSDK", m_strEncSdk) || !CheckReal("DT_Plugins", m_strPlugins)
               ? 1
               : 0;
}

int CRmBridge::DoInstall() {
    // && stops at the first failed category, so the categories copied before it stay installed.
    return InstallReal("DT_Codecs", m_strCodecs, "Real/Codecs") && InstallReal("DT_Common", m_strCommon, "Real/Common") &&
                   InstallReal("DT_EncSDK", m_strEncSdk, "Real/Tools") &&
                   InstallReal("DT_Plugins", m_strPlugins, "Real/Plugins")
               ? 1
               : 0;
}

// Relative or null paths resolve against this library's own folder; null gives the folder itself
// once trailing slashes are stripped. Returns 1 only when the check or install succeeds, every
// category has a registered folder, and the engine accepts the list.
int CRmBridge::SetDllCategoryPaths(const char* codecs, const char* common, const char* encSdk, const char* plugins) {
    const std::string own = ownFolder();
    auto resolve = [&](const char* p) {
        std::string s = p ? platform::io::ToNativeSeparators(p) : std::string();
        return absolutePath(s.c_str()) ? s : own + "/" + s;
    };
    m_strCodecs = resolve(codecs);
    m_strCommon = resolve(common);
    m_strEncSdk = resolve(encSdk);
    m_strPlugins = resolve(plugins);
    for (std::string* s : {&m_strCodecs, &m_strCommon, &m_strEncSdk, &m_strPlugins}) RemoveLastSlash(*s);
    const int need = CheckNeedInstall();
    if (need < 0) return 0;
    if (need == 1 && !DoInstall()) return 0;
    // The engine's list is built from the registry, not from the shipped folders, in this fixed
    // order.
    const char* order[4] = {"DT_Plugins", "DT_Codecs", "DT_EncSdk", "DT_Common"};
    std::string list;
    for (const char* category : order) {
        std::string folder;
        if (!readDefault(HKEY_LOCAL_MACHINE, std::string(kPreferences) + category, folder)) {
            m_strErrorText = std::string("no folder registered for ") + category;
            return 0;
        }
        RemoveLastSlash(folder);
        list += std::string(category) + "=" + folder;
        // Each entry ends with its own NUL. The extra NUL after the loop closes the list, e.g.
        // "DT_Plugins=/p\0DT_Codecs=/c\0...\0\0". list.data() keeps the embedded NULs because the
        // string's size counts them.
        list += '\0';
    }
    list += '\0';
    return rmbe::SetDLLAccessPath(list.data()) == 0 ? 1 : 0;
}

// Returns 0 on success, the engine's status if it cannot be created, or 0x80004002 when it lacks
// an audio or a video pin. Settings the target refuses only raise OnError 23 or 24.
long CRmBridge::Init(int setting1, int setting2, const int* audiences) {
    m_nSetting1 = setting1;
    m_nSetting2 = setting2;
    long hr = rmbe::RMACreateRMBuildEngine(m_pEngine);
    if (hr != 0) {
        m_strErrorText = "no RealMedia muxer in this FFmpeg";
        OnError(22);
        return hr;
    }
    m_bAudioPin = m_bVideoPin = false;
    for (const auto& pin : m_pEngine->Pins()) {
        if (pin.mime == rmbe::kAudioMime) m_bAudioPin = true;
        if (pin.mime == rmbe::kVideoMime) m_bVideoPin = true;
    }
    if (!m_bAudioPin || !m_bVideoPin) {
        OnError(21);
        return 0x80004002L;  // no such interface
    }
    m_pEngine->EnablePin(rmbe::kAudioMime, true);
    m_pEngine->EnablePin(rmbe::kVideoMime, true);
    // Only the audio and video pins carry data; event and image-map pins stay off.
    m_pEngine->EnablePin(rmbe::kEventMime, false);
    m_pEngine->EnablePin(rmbe::kImageMapMime, false);
    m_pEngine->ApplyFixedSettings();
    rmbe::ClipProperties& clip = m_pEngine->Clip();
    // The clip texts come from fixed char fields, so strnlen bounds them even when a field is full
    // and unterminated.
    clip.SetTitle(std::string(m_szTitle, strnlen(m_szTitle, sizeof m_szTitle)));
    clip.SetAuthor(std::string(m_szAuthor, strnlen(m_szAuthor, sizeof m_szAuthor)));
    clip.SetCopyright(std::string(m_szCopyright, strnlen(m_szCopyright, sizeof m_szCopyright)));
    clip.SetFlags(1);
    rmbe::TargetSettings& target = m_pEngine->Target();
    if (!target.SetSetting1(setting1)) OnError(23);
    if (!target.SetSetting2(setting2)) OnError(24);
    target.RemoveAllAudiences();
    // Every index below rmbe::kAudiences with a nonzero flag becomes an audience, after any
    // earlier audiences are removed. A null array leaves none.
    for (int i = 0; i < rmbe::kAudiences; ++i)
        if (audiences && audiences[i]) target.AddAudience(i);
    return 0;
}

// A second call replaces the earlier frame source. The template, rate and count are checked only
// when Encode opens frame 0.
int CRmBridge::BmpSource(const char* frameTemplate, int frameRate, int frameCount) {
    if (!frameTemplate) return 0;
    // Frame 0 is read when encoding starts; here the numbers are kept.
    m_pBmp = std::make_unique<CRmBridgeBmpSource>();
    m_strTemplate = frameTemplate;
    m_nFrameRate = frameRate;
    m_nFrameCount = frameCount;
    return 1;
}

int CRmBridge::WaveSource(const char* wav) {
    // A second sound source is refused until Encode drops the first. The WAV is opened here, so an
    // unreadable file fails at once with code 6.
    if (m_pWave || !wav) {
        m_strErrorText = m_pWave ? "the sound source is already set" : "no WAV file";
        OnError(3);
        return 0;
    }
    auto source = std::make_unique<CRmBridgeWaveSource>();
    std::string why;
    if (!source->Open(wav, &why)) {
        m_strErrorText = why;
        OnError(6);
        return 0;
    }
    m_pWave = std::move(source);
    return 1;
}

int CRmBridge::OutputFilename(const char* path) {
    // A null or empty path changes nothing and reports success. Encode then refuses if no output
    // was ever set.
    if (!path || !*path) return 1;
    if (!m_pEngine) return 0;
    const platform::io::PathParts p = platform::io::SplitPath(path);
    // Whatever extension the path has becomes ".rm", so "/t/movie.tmp" gives "/t/movie.rm".
    m_strOutput = p.drive + p.dir + p.name + ".rm";
    return m_pEngine->Clip().SetOutputFilename(m_strOutput) ? 1 : 0;
}

long CRmBridge::SetMetaStringValue(const char* name, const char* value) {
    // 0 on success; -1 when there is no engine, either text is null, or the engine refuses.
    return m_pEngine && name && value && m_pEngine->SetMeta(name, value) ? 0 : -1;
}

long CRmBridge::DoMetaInformation() { return SetMetaStringValue("Generated By", "RealProducer G2 Core SDK"); }

namespace {
// The engine's three notifications as progress 60 to 100.
class FinishNotification : public rmbe::Notification {
public:
    explicit FinishNotification(CRmBridge& bridge) : bridge_(bridge) {}
    void OnStart() override { bridge_.OnProgress(60, 100); }
    // Maps the engine's 0–100 onto 60–100; 50 percent becomes 60 + 50 * 40 / 100 = 80. A zero
    // return from the bridge's OnProgress stops the finishing.
    bool OnProgress(int percent) override { return bridge_.OnProgress(60 + percent * 40 / 100, 100) != 0; }
    void OnDone() override { bridge_.OnProgress(100, 100); }

private:
    CRmBridge& bridge_;
};
}  // namespace

// Returns 1 only when every sample is accepted, nothing is cancelled, and the engine finishes.
// Both sources are dropped on every path that gets past the first two checks, so the next encode
// needs BmpSource and WaveSource again.
int CRmBridge::Encode() {
    if (!m_pWave || !m_pBmp || !m_pEngine) {
        m_strErrorText = "no sources";
        OnError(5);
        return 0;
    }
    // A zero at 0 percent cancels before anything is prepared.
    if (m_strOutput.empty() || !OnProgress(0, 100)) {
        if (m_strOutput.empty()) m_strErrorText = "no output file";
        OnError(5);
        return 0;
    }
    // Setup errors are collected rather than returned, so each one gets its own code. Once a
    // failure is set, the frames are not opened.
    bool failed = false;
    if (DoMetaInformation() != 0) {
        OnError(12);
        failed = true;
    }
    const WAVEFORMATEX& f = m_pWave->Format();
    if (m_pWave->DataBytes() == 0) {
        OnError(8);
        failed = true;
    } else if (!m_pEngine->SetAudioProperties(f.nChannels, static_cast<int>(f.nSamplesPerSec), f.wBitsPerSample)) {
        OnError(12);
        failed = true;
    }
    std::string why;
    if (failed) {
        OnError(13);
    } else if (!m_pBmp->Open(m_strTemplate, m_nFrameRate, m_nFrameCount, &why)) {
        m_strErrorText = why;
        OnError(9);
        failed = true;
    } else if (!m_pEngine->SetVideoProperties(m_pBmp->Width(), m_pBmp->Height(), 0, 0, m_pBmp->Rate())) {
        OnError(13);
        failed = true;
    }
    int result = 1;
    bool prepared = false, stopped = false;
    // Before PrepareToEncode nothing needs aborting; after it, every exit passes through Abort or
    // DoneEncoding.
    if (failed) {
        OnError(4);
        result = 0;
    } else if (!m_pEngine->PrepareToEncode(&why)) {
        m_strErrorText = why;
        OnError(19);
        result = 0;
    } else {
        prepared = true;
        bool audioEnded = false, videoEnded = false;
        // The WAV is read in blocks of the engine's preferred size. A zero size raises OnError 16
        // and leaves audio ended without marking a failure.
        const uint32_t block = m_pEngine->PreferredAudioSampleSize();
        if (block == 0) {
            OnError(16);
            audioEnded = true;
        } else {
            m_pWave->SetBlockSize(block);
            if (!m_pWave->ReadNext(&why)) {
                m_strErrorText = why;
                OnError(10);
                audioEnded = true;
            }
        }
        if (!m_pBmp->ReadNext(&why)) {
            m_strErrorText = why;
            OnError(18);
            videoEnded = true;
        }
        // Each pass pushes at most one audio block and one frame, so the two streams stay
        // interleaved until both end.
        while (!audioEnded || !videoEnded) {
            if (!audioEnded) {
                const auto& buf = m_pWave->Buffer();
                if (!m_pEngine->EncodeAudio({buf.data(), m_pWave->BlockBytes()}, m_pWave->StartMs(), m_pWave->EndMs(),
                                            m_pWave->IsLast())) {
                    OnError(20);
                    audioEnded = true;
                    result = 0;
                } else if (m_pWave->EndMs() < m_pWave->DurationMs() && m_pWave->BlockBytes() > 0) {
                    if (!m_pWave->ReadNext(&why)) {
                        m_strErrorText = why;
                        OnError(10);
                        audioEnded = true;
                        result = 0;
                    }
                } else {
                    audioEnded = true;
                }
            }
            if (!videoEnded) {
                const auto& frame = m_pBmp->Frame();
                if (!m_pEngine->EncodeVideo(frame.bits, frame.imageSize(), m_pBmp->FrameTimeMs(), m_pBmp->IsLast())) {
                    OnError(4);
                    videoEnded = true;
                    result = 0;
                } else if (!m_pBmp->IsLast()) {
                    if (!m_pBmp->ReadNext(&why)) {
                        // A frame of another size than frame 0, or an unreadable one.
                        m_strErrorText = why;
                        OnError(11);
                        videoEnded = true;
                        result = 0;
                    }
                } else {
                    videoEnded = true;
                }
            }
            // Progress follows the audio alone; duration is at least 1, so it never divides by
            // zero. With 3000 ms of sound and a block ending at 1500 ms the report is 30, and once
            // the audio ends it stays at 60 while frames remain.
            const int64_t duration = std::max<int64_t>(m_pWave->DurationMs(), 1);
            const int current = static_cast<int>(std::min<int64_t>(m_pWave->EndMs() * 60 / duration, 60));
            if (!OnProgress(current, 100)) {
                stopped = true;
                break;
            }
        }
        // 60 is reported after the loop even when a sample was refused; only a cancel skips it.
        if (!stopped) OnProgress(60, 100);
    }
    if (prepared) {
        // Abort discards the output, so a cancelled or refused encode writes no movie.
        if (stopped || result == 0) {
            // Nothing reaches the output after a cancel or a refused sample.
            m_pEngine->Abort();
            result = 0;
        } else {
            FinishNotification notification(*this);
            // The notification lives on this stack frame, so it is unregistered before the block
            // ends.
            m_pEngine->RegisterNotification(&notification);
            if (!m_pEngine->DoneEncoding(&why)) {
                m_strErrorText = why;
                result = 0;
            }
            m_pEngine->UnregisterNotification();
        }
    }
    // 100 is reported only on success; a failed encode stops at its last reported value.
    if (result) OnProgress(100, 100);
    m_pBmp.reset();
    m_pWave.reset();
    return result;
}
