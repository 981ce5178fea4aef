/*
 * Exports a WMV movie through ConvertingExport and the wmenc encoder. Export checks its inputs and
 * begins a ConvertStage. It runs the frame check as the first 60 percent and lets the caller
 * choose the profile. It then sets up the encoder and polls it while it runs, mapping encoded time
 * onto 60 to 100 percent. Finally it commits and moves the finished movie over the output.
 * InstallProfile copies .prx profiles into the encoder's profile folder; its success decides
 * whether ProfileName uses the own names or the stock list.
 */
#include "exporters/wmv/WmvSink.h"

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>

#include "common/DigitHelper.h"
#include "exporters/stage/AviPass.h"
#include "exporters/wmv/encoder/WmEncoder.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"

namespace {

// Codes sent to the caller's OnError through SendError.
constexpr int kErrInput = 2, kErrEncoderFile = 5, kErrNoOwnProfiles = 16, kErrCreate = 17, kErrSetup = 18;

const char* const kOwnNames[5] = {
    "Parlamo for Web servers (28.8 Kbps)",
    "Parlamo for Web servers (56 Kbps)",
    "Parlamo for single-channel ISDN (64 Kbps)",
    "Parlamo for e-mail and dual-channel ISDN (128 Kbps)",
    "Parlamo for xDSL/Cable modem",
};

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

CWmvSink::CWmvSink() : m_Convert(60, kTempName, ComputeConvertSpace) {}
CWmvSink::CWmvSink(const CWmvSink&) = default;
CWmvSink& CWmvSink::operator=(const CWmvSink&) = default;
CWmvSink::~CWmvSink() = default;

std::string CWmvSink::ProfileName(int index, bool own) {
    // Only indexes 0 to 4 have names; any other index yields an empty string, which Export reports
    // as an index outside 0 to 4.
    if (index < 0 || index > 4) return {};
    return own ? kOwnNames[index] : StockWmvProfiles()[static_cast<size_t>(index)].name;
}

int CWmvSink::InstallProfile(const char* folder) {
    std::string source;
    if (folder && *folder) {
        source = platform::io::ToNativeSeparators(folder);
        // source is not empty here, so back() is defined; the trailing slash lets the names from
        // readdir be appended directly.
        if (source.back() != '/') source += '/';
    } else {
        source = platform::io::InstallFolder() + "/Profile/";
    }
    std::string why;
    const std::string target = wmenc::ProfileManager().ProfileFolder(&why);
    if (target.empty()) {
        m_strErrorText = "no profile folder: " + why;
        return 0;
    }
    std::vector<std::string> names;
    if (DIR* d = ::opendir(source.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            // Takes only regular files whose names end in ".prx" in any case; the length check
            // excludes a name that is only ".prx".
            if (n.size() > 4 && platform::io::EqualsNoCase(n.substr(n.size() - 4), ".prx") && isFile(source + n))
                names.push_back(n);
        }
        ::closedir(d);
    }
    // With no profile found, the result is 0 and the copy loop does nothing.
    int result = names.empty() ? 0 : 1;
    if (names.empty()) m_strErrorText = "no .prx profile in '" + source + "'";
    for (const auto& n : names) {
        const std::string to = target + "/" + n;
        // A profile already in the target counts as success, so a repeat install with everything
        // present still returns 1.
        if (isFile(to)) continue;  // a profile already there is kept
        std::vector<uint8_t> bytes;
        // The first failed read or write stops the loop and sets the result to 0; profiles copied
        // before it stay in place.
        if (!platform::io::ReadFileBytes(source + n, bytes, &why, 64 * 1024) ||
            !platform::io::WriteFileAtomically(to, bytes, &why)) {
            m_strErrorText = "cannot copy the profile '" + source + n + "': " + why;
            result = 0;
            break;
        }
    }
    // Nothing in this file clears the flag, so a later failed install leaves the own names in use.
    if (result) m_bProfilesInstalled = 1;
    return result;
}

void CWmvSink::RegistProgress(CProgressInterface* progress) { m_Convert.RegistProgress(progress); }

void CWmvSink::SetupWorkingDirectory(const char* path, int deleteSources) {
    m_Convert.SetupWorkingDirectory(path, deleteSources);
}

int CWmvSink::SetMediaInfo(MEDIAINFO* info) { return m_Convert.SetMediaInfo(info); }

MEDIASPACEINFO CWmvSink::CheckSpace(const char* output) { return m_Convert.CheckSpace(output); }

std::string CWmvSink::DigitHelper(int value, int digits) { return ::DigitHelper(value, digits); }

void CWmvSink::SendError(int code) {
    if (CProgressInterface* progress = m_Convert.Progress()) progress->OnError(code);
}

int CWmvSink::Export(void* owner, const char* output) {
    m_strErrorText.clear();
    const MEDIAINFO& media = m_Convert.Media();
    CProgressInterface* const progress = m_Convert.Progress();
    if (!output || !media.lpszWaveName || !media.lpszFrameName || media.nFrameCount <= 0) {
        m_strErrorText = "no output, WAV file, frame template or frame count given";
        SendError(kErrInput);
        return 0;
    }
    // Missing own profiles are reported but do not stop the export; ProfileName then uses the
    // stock names.
    if (!m_bProfilesInstalled) SendError(kErrNoOwnProfiles);
    ConvertStage stage;
    if (!m_Convert.Begin(stage, output, &m_strErrorText)) {
        SendError(kErrInput);
        return 0;
    }
    const std::string movie = stage.File(kMovieName);

    bool failed = false, cancelled = false, aviFailed = false;
    if (!m_Convert.CheckMaterial(owner, &m_strErrorText)) {
        aviFailed = true;
    } else if (progress && !progress->ReportProgress(60)) {
        cancelled = true;
    }
    int index = media.nOption;
    // A declined option choice returns at once. The stage's destructor still removes the folder
    // and releases the lock, and OnFinish is not sent.
    if (!aviFailed && !cancelled && progress && !progress->OnChooseOption(&index)) return 0;
    if (!aviFailed && !cancelled) {
        if (progress) progress->OnStatus(201);
        wmenc::Encoder encoder;
        wmenc::SourceGroup* group = encoder.SourceGroups().Add("SG_1");
        wmenc::Source* audio = group ? group->AddSource(wmenc::kAudio) : nullptr;
        wmenc::Source* video = group ? group->AddSource(wmenc::kVideo) : nullptr;
        std::string why;
        if (!audio || !video) {
            SendError(kErrSetup);
            failed = true;
        } else if (!audio->SetInput(media.lpszFrameName, "", "") || !video->SetInput(media.lpszFrameName, "", "") ||
                   !encoder.File().SetLocalFileName(movie)) {
            SendError(kErrEncoderFile);
            failed = true;
        }
        // The encoder reads the frames and the WAV directly through the Material opener, so no
        // temporary AVI is written.
        encoder.SetMaterial(m_Convert.Material());
        std::unique_ptr<wmenc::ProfileCollection> profiles;
        if (!failed && !(profiles = encoder.ProfileCollectionOf(&why))) {
            m_strErrorText = why;
            SendError(kErrCreate);
            failed = true;
        }
        if (!failed) {
            const std::string wanted = ProfileName(index, m_bProfilesInstalled != 0);
            if (progress) progress->OnStatus(202);
            bool found = false;
            // Names are compared without regard to case; an empty wanted name skips the search
            // entirely.
            for (int i = 0; i < profiles->Count() && !found && !wanted.empty(); ++i)
                if (platform::io::EqualsNoCase(profiles->Item(i).name, wanted)) {
                    group->SetProfile(profiles->Item(i));
                    found = true;
                }
            if (progress) progress->OnStatus(203);
            if (!found) {
                // An index outside 0 to 4 or a missing profile fails rather than writing nothing.
                m_strErrorText = wanted.empty() ? "profile index " + std::to_string(index) + " is not 0 to 4"
                                                : "no profile named '" + wanted + "'";
                SendError(kErrSetup);
                failed = true;
            }
        }
        if (!failed && (!encoder.PrepareToEncode(&why) || !encoder.Start(&why))) {
            m_strErrorText = NameTheOutput(why, movie, output);
            SendError(kErrSetup);
            failed = true;
        }
        if (!failed) {
            using namespace std::chrono_literals;
            // Duration in milliseconds: 300 frames at a rate of 30 give 10000. A rate below 1 is
            // treated as 1.
            const int64_t duration = int64_t(media.nFrameCount) * 1000 / std::max(media.nFrameRate, 1);
            // Polled every 100 ms; the encoder's start and end wake the polls at once.
            while (encoder.RunState() == wmenc::kStarting && !cancelled) {
                if (progress && !progress->ReportProgress(60)) cancelled = true;
                else encoder.WaitWhile(wmenc::kStarting, 100ms);
            }
            int64_t last = -1;
            // Once encoded time is within 50 ms of the end and stops changing, the fifth unchanged
            // poll ends the loop, since stall counts 4, 3, 2, 1, 0 before breaking.
            int stall = 4;
            while (encoder.RunState() == wmenc::kRunning && !cancelled) {
                encoder.WaitWhile(wmenc::kRunning, 100ms);
                const int64_t t = encoder.EncodedMilliseconds();
                if (t != last || t < duration - 50) {
                    last = t;
                    // Example: duration 10000 and t 5000 give 60 + 5000 * 40 / 10000 = 80; the
                    // result is capped at 100.
                    const int p = static_cast<int>(std::min<int64_t>(100, 60 + t * 40 / std::max<int64_t>(duration, 1)));
                    if (progress && !progress->ReportProgress(p)) cancelled = true;
                    stall = 4;
                } else if (stall-- == 0) {
                    break;
                }
            }
            // Stop runs on every way out of the polls, including cancel and stall.
            encoder.Stop();
            if (!cancelled && encoder.RunState() == wmenc::kFailed) {
                m_strErrorText = NameTheOutput(encoder.LastError(), movie, output);
                SendError(kErrSetup);
                failed = true;
            }
            if (!failed && !cancelled && !encoder.Commit(&why)) {
                m_strErrorText = NameTheOutput(why, movie, output);
                SendError(kErrSetup);
                failed = true;
            }
            // Only a committed movie reaches the output, and the sources are deleted only after
            // that move.
            if (!failed && !cancelled && !stage.Finish(movie, output, media, m_Convert.DeleteSources(), &why)) {
                m_strErrorText = why;
                SendError(kErrEncoderFile);
                failed = true;
            }
            if (!failed && !cancelled && progress) progress->ReportProgress(100);
            // group is not null here: a null group leaves audio and video null, which sets failed
            // and skips this block.
            group->RemoveSource(wmenc::kAudio, 0);
            group->RemoveSource(wmenc::kVideo, 0);
        }
    }
    // The work folder and the lock are released before the caller hears OnFinish.
    stage.End();
    // The movie reaches the output only when complete, so a cancel or failure leaves an
    // older output as it was.
    if (!cancelled && !aviFailed && progress) progress->OnFinish(0);
    // Returns 1 only when the frame check, the encode and the placement all succeeded without a
    // cancel.
    return (!failed && !aviFailed && !cancelled) ? 1 : 0;
}
