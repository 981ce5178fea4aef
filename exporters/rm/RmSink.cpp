#include "exporters/rm/RmSink.h"

#include <cstring>

#include "common/DigitHelper.h"
#include "exporters/avi/SpaceCheck.h"
#include "exporters/rm/RmSinkEncoder.h"
#include "exporters/stage/AviPass.h"
#include "exporters/stage/ConvertSpace.h"
#include "platform/fs/VolumeSpace.h"
#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"
#include "platform/win/registry/Registry.h"

namespace {
// Codes passed to OnError: 2 for unreadable inputs or a stage that cannot begin, 11 for output
// trouble, 14 for a bad audience or a failed engine Init, and 15 for unusable library folders.
constexpr int kErrInput = 2, kErrOutput = 11, kErrInit = 14, kErrLibraries = 15;
constexpr const char* kRights = "(c) 2002-2004 DORNVAL. All rights reserved.";
}  // namespace

CRmSink::CRmSink() = default;
CRmSink::~CRmSink() = default;

int CRmSink::InstallProfile(const char* folder) {
    // The root is capped at 259 characters. A null folder clears it, and Export then falls back to
    // InstallFolder() + "/Realbin".
    m_strRoot = folder ? std::string(folder).substr(0, 259) : std::string();
    return 1;
}

void CRmSink::RegistProgress(CProgressInterface* progress) { m_pProgress = progress; }

// Only the drive and folder of path are kept, so a file path selects its folder. A null path keeps
// the old folder but still stores the flag. Export never passes this flag on to the stage.
void CRmSink::SetupWorkingDirectory(const char* path, int deleteSources) {
    if (path) {
        platform::io::PathParts p = platform::io::SplitPath(path);
        m_strWorkDir = p.drive + p.dir;
    }
    m_bDeleteSources = deleteSources;
}

int CRmSink::SetMediaInfo(MEDIAINFO* info) {
    if (info) m_MediaInfo = *info;
    return 1;
}

// A null output gives an all-default result. When no working folder is set, the output's folder
// becomes the working folder. An empty folder is queried as ".". The facts say whether the frame
// count and both input names are set, so ComputeDirectSpace can tell missing media info from a
// real need.
MEDIASPACEINFO CRmSink::CheckSpace(const char* output) {
    if (!output) return MEDIASPACEINFO{};
    if (m_strWorkDir.empty()) SetupWorkingDirectory(output, m_bDeleteSources);
    const platform::io::PathParts out = platform::io::SplitPath(output);
    const auto work = platform::fs::QueryVolume(m_strWorkDir.empty() ? "." : m_strWorkDir);
    const auto dest = platform::fs::QueryVolume(out.dir.empty() ? std::string(".") : out.drive + out.dir);
    DirectSpaceFacts f;
    f.raw = RawMediaBytes(m_MediaInfo);
    f.countSet = m_MediaInfo.nFrameCount != 0;
    f.inputsSet = m_MediaInfo.lpszWaveName && m_MediaInfo.lpszFrameName && m_MediaInfo.nFrameRate != 0;
    f.sameDrive = platform::fs::SameVolume(work, dest);
    f.workFree = work.freeBytes;
    f.outputFree = dest.freeBytes;
    f.workDrive = work.mountPoint.c_str();
    f.outputDrive = dest.mountPoint.c_str();
    return ComputeDirectSpace(f);
}

std::string CRmSink::DigitHelper(int value, int digits) { return ::DigitHelper(value, digits); }

void CRmSink::SendError(int code) {
    if (m_pProgress) m_pProgress->OnError(code);
}

std::string CRmSink::LibraryFolder(const std::string& root, const char* name) {
    // The separator is added only when the root does not already end in one. For example,
    // "/opt/rb" gives "/opt/rb/Codecs" and "C:\\rb\\" gives "C:\\rb\\Codecs".
    if (!root.empty() && (root.back() == '\\' || root.back() == '/')) return root + name;
    return root + "/" + name;
}

std::string CRmSink::ClipAuthor() {
    using namespace platform::win;
    HKEY key = nullptr;
    char name[256] = {};
    // One byte is held back, so the last byte of name stays zero and strnlen always stops inside
    // the buffer. Only a REG_SZ value is used; any other type, or a missing key, gives the fixed
    // text.
    DWORD size = sizeof name - 1, type = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\DORNVAL\\Parlamo", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        const LSTATUS rc = RegQueryValueEx(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
        RegCloseKey(key);
        if (rc == ERROR_SUCCESS && type == REG_SZ) return std::string(name, strnlen(name, sizeof name));
    }
    return "RM file from Parlamo";
}

// Returns 1 only if the bridge encoded, nothing cancelled, and the stage moved the movie onto the
// target. Status 300 is sent at the start and 301 once the engine is initialised.
int CRmSink::Export(void*, const char* output) {
    m_bCancelled = 0;
    m_strErrorText.clear();
    if (m_pProgress) m_pProgress->OnStatus(300);
    CRmSinkEncoder encoder(this);
    const std::string root = m_strRoot.empty() ? platform::io::InstallFolder() + "/Realbin" : m_strRoot;
    if (!encoder.SetDllCategoryPaths(LibraryFolder(root, "Codecs").c_str(), LibraryFolder(root, "Common").c_str(),
                                     LibraryFolder(root, "Encoder").c_str(), LibraryFolder(root, "Plugins").c_str())) {
        m_strErrorText = "the encoder's library folders under '" + root + "' are not usable: " + encoder.ErrorText();
        SendError(kErrLibraries);
        return 0;
    }
    // snprintf cuts each text to the fixed size of its field and always leaves it terminated.
    std::snprintf(encoder.m_szAuthor, sizeof encoder.m_szAuthor, "%s", ClipAuthor().c_str());
    std::snprintf(encoder.m_szTitle, sizeof encoder.m_szTitle, "%s", "Animated talking photo");
    std::snprintf(encoder.m_szCopyright, sizeof encoder.m_szCopyright, "%s", kRights);
    int index = 0;
    // With no progress interface the index stays 0. A zero answer from OnChooseOption ends the
    // export quietly, with no error code.
    if (m_pProgress && !m_pProgress->OnChooseOption(&index)) return 0;
    // Only the engine's nine audiences are offered.
    if (index < 0 || index > 8) {
        SendError(kErrInit);
        return 0;
    }
    // Exactly one audience is flagged. For example, index 5 sets flags[5] = 1 and every other
    // entry stays 0.
    int flags[32] = {};
    flags[index] = 1;
    // Init returns 0 on success and a nonzero status otherwise.
    if (encoder.Init(0, 0, flags) != 0) {
        SendError(kErrInit);
        return 0;
    }
    if (m_pProgress) m_pProgress->OnStatus(301);
    // The names are checked for null before the bridge sees them. The bridge's own error text is
    // preferred, and the built message is used only when the bridge gave none.
    if (!m_MediaInfo.lpszFrameName || !m_MediaInfo.lpszWaveName ||
        !encoder.BmpSource(m_MediaInfo.lpszFrameName, m_MediaInfo.nFrameRate, m_MediaInfo.nFrameCount) ||
        !encoder.WaveSource(m_MediaInfo.lpszWaveName)) {
        m_strErrorText = encoder.ErrorText();
        if (m_strErrorText.empty())
            m_strErrorText = "the frames '" + std::string(m_MediaInfo.lpszFrameName ? m_MediaInfo.lpszFrameName : "") +
                             "' or the WAV file '" + (m_MediaInfo.lpszWaveName ? m_MediaInfo.lpszWaveName : "") +
                             "' cannot be read";
        SendError(kErrInput);
        return 0;
    }
    if (!output || !*output) {
        SendError(kErrOutput);
        return 0;
    }
    // The engine names its movie NAME.rm; it is made in the export's private folder and
    // moved there when complete.
    const platform::io::PathParts out = platform::io::SplitPath(output);
    // For example, "/out/old.mov" gives the target "/out/old.rm".
    const std::string target = out.drive + out.dir + out.name + ".rm";
    if (m_strWorkDir.empty()) SetupWorkingDirectory(output, m_bDeleteSources);
    ConvertStage stage;
    std::string why;
    if (!stage.Begin(m_MediaInfo, m_strWorkDir, target, &why)) {
        m_strErrorText = why;
        SendError(kErrInput);
        return 0;
    }
    const std::string movie = stage.File("movie.rm");
    if (!encoder.OutputFilename(movie.c_str())) {
        SendError(kErrOutput);
        return 0;
    }
    // m_bCancelled is set by CRmSinkEncoder::OnProgress when the caller refuses a report. A
    // failure that follows a cancel sends no error code.
    int encoded = encoder.Encode();
    if (!encoded && !m_bCancelled) {
        m_strErrorText = encoder.ErrorText().empty() ? "'" + target + "': encoding failed"
                                                     : NameTheOutput(encoder.ErrorText(), movie, target);
        SendError(kErrOutput);
    }
    // This exporter leaves the sources to its caller, whatever the flag says.
    if (encoded && !m_bCancelled && !stage.Finish(movie, target, m_MediaInfo, false, &why)) {
        m_strErrorText = why;
        SendError(kErrOutput);
        encoded = 0;
    }
    return encoded && !m_bCancelled ? 1 : 0;
}
