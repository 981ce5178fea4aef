/*
 * Runs the QuickTime export and a device export. Export checks the material through the embedded
 * ConvertingExport (0 to 60), has CQvqtutil convert it into a movie in a ConvertStage folder, and
 * lets stage.Finish put that movie in place of the output. ExportDevice reads its encoding
 * settings from an ini section and checks every target name before it writes anything. It then
 * builds the movie from the frame sequence and a template, may add an EXIF thumbnail, compares the
 * card's free space with what it needs, and copies the movie and the thumbnail over their targets
 * through temporary files. Free space comes from a process-wide query that can be replaced under a
 * mutex, and otherwise from the volume. The movie layer's percents reach the caller through
 * MovProgress.
 */
#include "exporters/mov/MovSink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <mutex>

#include "common/DigitHelper.h"
#include "exporters/avi/OutputPlace.h"
#include "exporters/mov/qvqtutil/Qvqtutil.h"
#include "exporters/stage/AviPass.h"
#include "platform/fs/VolumeSpace.h"
#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"
#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"
#include "platform/media/WavFileReader.h"

namespace {

// The codes sent through OnError; they are grouped by stage: input, device movie, conversion, card
// space and card copy.
constexpr int kErrInput = 2, kErrDeviceMovie = 7, kErrConvert = 11, kErrCardSpace = 12, kErrCardCopy = 13;

// Reports the movie layer's percent to the exporter's caller.
class MovProgress : public CQvProgress {
public:
    // Holds the address of the caller pointer and reads it at each call; with no caller, every
    // percent is answered with 1.
    explicit MovProgress(CProgressInterface* const* owner) : m_ppOwner(owner) {}
    int Progress(int percent) override { return *m_ppOwner ? (*m_ppOwner)->ReportProgress(percent) : 1; }

private:
    CProgressInterface* const* m_ppOwner;
};

// Function-local statics are built on first use and shared by every sink in the process.
std::mutex& queryMutex() {
    static std::mutex m;
    return m;
}
CMovSink::FreeSpaceQuery& freeSpaceQuery() {
    static CMovSink::FreeSpaceQuery query;
    return query;
}

// The lock is held while the replacement query runs, so SetFreeSpaceQuery waits for it. Without a
// replacement, the volume is asked, and -1 means the free space could not be read.
int64_t freeBytesAt(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(queryMutex());
        if (freeSpaceQuery()) return freeSpaceQuery()(path);
    }
    platform::fs::VolumeInfo v = platform::fs::QueryVolume(path);
    return v.ok ? v.freeBytes : -1;
}

// -1 when the path is missing or is not a regular file.
int64_t fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
}

// Copies a file over another by way of a temporary file beside the target.
bool copyOver(const std::string& from, const std::string& to, std::string* error) {
    // The source is opened first, so a missing source leaves the target untouched.
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) {
        if (error) *error = "cannot read '" + from + "': " + std::strerror(errno);
        return false;
    }
    platform::io::AtomicFileWriter writer;
    // opened records whether the writer ever opened, so a failed Open returns false without
    // calling Commit.
    bool ok = writer.Open(to, error);
    const bool opened = ok;
    std::vector<uint8_t> buf(size_t(1) << 16);
    while (ok) {
        size_t n = std::fread(buf.data(), 1, buf.size(), in);
        // fread returns 0 both at the end and on an error; ferror tells them apart, and on an
        // error the writer is aborted so the target is kept.
        if (n == 0) {
            if (std::ferror(in)) {
                ok = false;
                if (error) *error = "cannot read '" + from + "': " + std::strerror(errno);
                writer.Abort();
            }
            break;
        }
        // A refused write (a full card) is told by Commit, with the file and the reason.
        if (!writer.Write(buf.data(), n)) break;
    }
    std::fclose(in);
    // Commit runs only after a successful open and a clean read, and reports its own failure
    // through error.
    return opened && ok && writer.Commit(error);
}

// The thumbnail's name: the movie's with its extension replaced by `ext`.
std::string ThumbnailBeside(const std::string& movie, const std::string& ext) {
    // "/card/m.mov" with ".jpg" gives "/card/m.jpg"; for "/card/a.b/movie" the only dot comes
    // before the last slash, so ".jpg" is simply appended.
    std::string target = movie;
    const size_t dot = target.find_last_of('.');
    const size_t slash = target.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) target.resize(dot);
    return target + ext;
}

// Why the movie or its thumbnail (when asked for) cannot be written under their names;
// empty when both can.
std::string CheckDeviceNames(const MEDIAINFO& media, const std::string& movie, const std::string& thumbnail) {
    // An empty name means no thumbnail was asked for, and it is skipped.
    for (const std::string& name : {movie, thumbnail})
        if (std::string why = name.empty() ? std::string() : platform::io::WhyNameDoesNotFit(name); !why.empty())
            return why;
    if (thumbnail.empty()) return {};
    // Refused when the thumbnail would land on the movie, whether by the same string or the same
    // file.
    if (thumbnail == movie || platform::io::SameFile(thumbnail, movie))
        return "the thumbnail '" + thumbnail + "' would be the movie itself: give the movie another extension";
    // The thumbnail must not overwrite any of the export's inputs.
    if (std::string why; OutputNamesAnInput(media, thumbnail, &why)) return why;
    struct stat st {};
    if (::stat(thumbnail.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return "'" + thumbnail + "': a folder of that name is in the way of the thumbnail";
    return {};
}

// "./" when the path has no folder part; otherwise the drive and the folder.
std::string folderOf(const char* path) {
    platform::io::PathParts p = platform::io::SplitPath(path);
    return p.dir.empty() ? std::string("./") : p.drive + p.dir;
}

}  // namespace

// An empty function brings back the volume query.
void CMovSink::SetFreeSpaceQuery(FreeSpaceQuery query) {
    std::lock_guard<std::mutex> lock(queryMutex());
    freeSpaceQuery() = std::move(query);
}

CMovSink::CMovSink() : m_Convert(60, kTempName, ComputeMovSpace) {}
CMovSink::CMovSink(const CMovSink&) = default;
CMovSink& CMovSink::operator=(const CMovSink&) = default;
CMovSink::~CMovSink() = default;

int CMovSink::InstallProfile(const char*) { return 1; }

void CMovSink::RegistProgress(CProgressInterface* progress) { m_Convert.RegistProgress(progress); }

void CMovSink::SetupWorkingDirectory(const char* path, int deleteSources) {
    m_Convert.SetupWorkingDirectory(path, deleteSources);
}

int CMovSink::SetMediaInfo(MEDIAINFO* info) { return m_Convert.SetMediaInfo(info); }

MEDIASPACEINFO CMovSink::CheckSpace(const char* output) { return m_Convert.CheckSpace(output); }

int CMovSink::CheckMovLayer() {
    CQvqtutil layer;
    return layer.IsQuickTimeInstalled() ? 1 : 0;
}

std::string CMovSink::DigitHelper(int value, int digits) { return ::DigitHelper(value, digits); }

void CMovSink::SendError(int code) {
    if (CProgressInterface* progress = m_Convert.Progress()) progress->OnError(code);
}

// The failure flag and the error text are reset on each call; a null output returns 0 without
// sending an error.
int CMovSink::Export(void* owner, const char* output) {
    m_bFailed = 0;
    m_strErrorText.clear();
    if (!output) return 0;
    const MEDIAINFO& media = m_Convert.Media();
    CProgressInterface* const caller = m_Convert.Progress();
    if (!media.lpszWaveName || !media.lpszFrameName || media.nFrameCount <= 0) {
        m_strErrorText = "no WAV file, frame template or frame count given";
        SendError(kErrInput);
        return 0;
    }
    ConvertStage stage;
    if (!m_Convert.Begin(stage, output, &m_strErrorText)) {
        SendError(kErrInput);
        return 0;
    }
    const std::string movie = stage.File(kMovieName);
    if (!m_Convert.CheckMaterial(owner, &m_strErrorText)) m_bFailed = 1;
    // A caller that answers 0 to the end of the material pass stops the export, and no error is
    // sent.
    if (caller && !caller->ReportProgress(60)) m_bFailed = 1;
    if (m_bFailed) return 0;
    if (caller) caller->OnStatus(401);
    CQvqtutil layer;
    // Gets the address of the local caller, which stays fixed for this call.
    MovProgress progress(&caller);
    layer.SetProgressPtr(&progress);
    int result = layer.SourceToMov(owner, m_Convert.Material(), movie.c_str());
    if (!result) {
        m_strErrorText = NameTheOutput(layer.LastError(), movie, output);
        SendError(kErrConvert);
    } else if (std::string why; !stage.Finish(movie, output, media, m_Convert.DeleteSources(), &why)) {
        m_strErrorText = why;
        SendError(kErrConvert);
        result = 0;
    }
    return result;
}

// The data size is clamped to UINT32_MAX; an unreadable WAV leaves its reason in the error text.
int CMovSink::DVGetWaveInfo(const char* wav, WAVEFORMATEX* format, uint32_t* dataSize) {
    if (!wav) return 0;
    platform::media::WavFileReader reader;
    std::string why;
    if (!reader.Open(wav, &why)) {
        m_strErrorText = why;
        return 0;
    }
    if (format) *format = reader.Format();
    if (dataSize) *dataSize = static_cast<uint32_t>(std::min<uint64_t>(reader.DataBytes(), UINT32_MAX));
    return 1;
}

// Reads the ini path and section that ExportDevice stored; a missing TimeLimit, or one of 0 or
// less, gives 0, which means no limit.
int CMovSink::DVGetLength() {
    if (!m_pszIniPath || !m_pszSection) return 0;
    const int limit = platform::io::ProfileGetInt(m_pszIniPath, m_pszSection, "TimeLimit", 0);
    return limit > 0 ? limit : 0;
}

// Seconds are rounded up: 8000 Hz, 1 channel and 16 bits make 16000 bytes per second, so 16001
// bytes count as 2 s. A format that works out to 0 bytes per second fails.
int CMovSink::DVCheckLength(const char* wav) {
    const int limit = DVGetLength();
    if (limit <= 0) return 1;
    WAVEFORMATEX f{};
    uint32_t size = 0;
    if (!DVGetWaveInfo(wav, &f, &size)) return 0;
    const uint64_t perSecond = uint64_t(f.nSamplesPerSec) * f.nChannels * f.wBitsPerSample / 8;
    if (perSecond == 0) return 0;
    const uint64_t seconds = (size + perSecond - 1) / perSecond;
    if (seconds > static_cast<uint64_t>(limit)) {
        m_strErrorText = "the voice lasts " + std::to_string(seconds) + " s, the device takes " + std::to_string(limit) + " s";
        return 0;
    }
    return 1;
}

// The Template key defaults to General.bin and is searched for in the install folder. When it is
// not found, the plain install-folder path is still returned, so a missing template only shows up
// later, in the movie layer.
std::string CMovSink::DVGetTemplateName(const char* section) {
    const std::string name =
        m_pszIniPath && section ? platform::io::ProfileGetString(m_pszIniPath, section, "Template", "General.bin")
                                : std::string("General.bin");
    const std::string found = platform::io::FindInFolder(platform::io::InstallFolder(), name);
    return found.empty() ? platform::io::InstallFolder() + "/" + platform::io::ToNativeSeparators(name) : found;
}

// The section and ini path pointers are kept in members after this call returns, and DVGetLength
// reads them. Status 400 is sent before any input is checked.
int CMovSink::ExportDevice(void*, const char* output, const char* iniPath, const char* section, int thumbnail) {
    int result = 1;
    m_bFailed = 0;
    m_strErrorText.clear();
    const MEDIAINFO& media = m_Convert.Media();
    CProgressInterface* const caller = m_Convert.Progress();
    CQvqtutil layer;
    MovProgress progress(&caller);
    m_pszSection = section;
    m_pszIniPath = iniPath;
    if (caller) caller->OnStatus(400);
    layer.SetProgressPtr(&progress);
    if (!output || !media.lpszWaveName || !media.lpszFrameName || media.nFrameCount <= 0) {
        m_strErrorText = "no output, WAV file, frame template or frame count given";
        SendError(kErrInput);
        return 0;
    }
    const std::string ini = iniPath ? iniPath : "";
    const std::string sec = section ? section : "";
    // String settings are cut to 16 characters; without an ini, the defaults are used.
    auto str = [&](const char* key, const char* def) {
        std::string v = ini.empty() ? def : platform::io::ProfileGetString(ini, sec, key, def);
        return v.substr(0, 16);
    };
    auto num = [&](const char* key, int def) { return ini.empty() ? def : platform::io::ProfileGetInt(ini, sec, key, def); };

    WAVEFORMATEX wave{};
    uint32_t waveBytes = 0;
    const bool waveRead = DVGetWaveInfo(media.lpszWaveName, &wave, &waveBytes) != 0;
    QtSequenceCompressionInfo info;
    info.imageCodec = FourCharCode(str("ImageCodec", "jpeg").c_str());
    // -1: the section leaves the quality to the template (else the normal 2).
    info.imageQuality = ini.empty() || platform::io::ProfileGetString(ini, sec, "ImageQuality", "").empty()
                            ? -1
                            : num("ImageQuality", 2);
    info.frameSize = num("FrameSize", 16384);
    info.imageSequence = num("ImageSequence", 0);
    info.width = num("ImageWidth", 160);
    info.height = num("ImageHeight", 120);
    info.frameRate = num("ImageFrameRate", 15);
    info.frameCount = media.nFrameCount;
    info.soundCodec = FourCharCode(str("SoundCodec", "raw ").c_str());
    info.sampleRate = num("SoundSampleRate", 8000);
    info.sampleSize = num("SoundSampleSize", 8);
    // The channel default follows the WAV when it could be read, and is 1 otherwise.
    info.channels = num("SoundChannels", waveRead ? wave.nChannels : 1);
    info.moovFront = num("MoovFront", 0);
    info.fixedVideoFrame = num("FixedVideoFrame", 0);
    info.fixedAudioFrame = num("FixedAudioFrame", 0);
    const std::string thumbExt = str("ThumbExt", ".jpg");
    const int thumbWidth = num("ThumbWidth", 160), thumbHeight = num("ThumbHeight", 120);
    // The default of 120 is clamped to 100, so without the key the thumbnail quality is 100.
    const int thumbQuality = std::clamp(num("ThumbQuality", 120), 1, 100);

    // Every name is checked before the first byte is written: a thumbnail that could not be
    // written once the movie had replaced the output would leave half an export on the card.
    const std::string thumbTarget = thumbnail ? ThumbnailBeside(output, thumbExt) : std::string();
    // The error text is set here and tested in the same line; the stage folder is not created
    // until every name passes.
    if (!(m_strErrorText = CheckDeviceNames(media, output, thumbTarget)).empty()) {
        SendError(kErrInput);
        return 0;
    }
    ConvertStage stage;
    if (!m_Convert.Begin(stage, output, &m_strErrorText)) {
        SendError(kErrInput);
        return 0;
    }
    // For a template whose name part is "pre-", the sequence given to the layer is "pre-.bmp" and
    // the thumbnail source is "pre-0000.bmp", in the same folder.
    const platform::io::PathParts t = platform::io::SplitPath(media.lpszFrameName);
    const std::string sequence = t.drive + t.dir + t.name + ".bmp";
    const std::string firstFrame = t.drive + t.dir + t.name + "0000.bmp";
    const std::string movie = stage.File("dornval.mov");
    const std::string thumb = stage.File("dornval" + thumbExt);
    const std::string exif = stage.File("dorexif" + thumbExt);
    bool exifMade = false;

    // A failed read may leave no text behind, for example a format of 0 bytes per second, so a
    // default message is supplied.
    if (!DVCheckLength(media.lpszWaveName)) {
        if (m_strErrorText.empty()) m_strErrorText = "the voice is unreadable";
        SendError(kErrInput);
        result = 0;
    } else {
        if (caller) caller->OnStatus(401);
        const std::string templ = DVGetTemplateName(section);
        const int made = layer.SequenceToMovTemplate(templ.c_str(), sequence.c_str(), media.lpszWaveName,
                                                     movie.c_str(), &info, media.nFrameRate);
        // Free space is read at the output's folder only after the movie exists, so the movie's
        // real size can be compared with it.
        const int64_t available = freeBytesAt(folderOf(output));
        if (!made || available < 0) {
            m_strErrorText = made ? "the free space of the card is not readable" : NameTheOutput(layer.LastError(), movie, output);
            SendError(kErrDeviceMovie);
            result = 0;
        } else {
            // A thumbnail that cannot be made is not an error: exifMade stays false and only the
            // movie is copied.
            if (thumbnail) {
                if (caller) caller->OnStatus(402);
                exifMade = layer.ExportJpg(firstFrame.c_str(), thumb.c_str(), thumbWidth, thumbHeight, thumbQuality) &&
                           layer.ParseJpgToExif(thumb.c_str(), exif.c_str());
            }
            // A movie of 300000 bytes and an EXIF file of 8000 need 308000 bytes; exactly 308000
            // free passes, because the test is >=.
            const int64_t needed = fileSize(movie) + (exifMade ? fileSize(exif) : 0);
            std::string why;
            if (available >= needed) {
                if (caller) caller->OnStatus(403);
                // The movie is copied first, and the thumbnail only after the movie has succeeded.
                if (!copyOver(movie, output, &why)) {
                    m_strErrorText = why;
                    SendError(kErrCardCopy);
                    result = 0;
                } else if (thumbnail && exifMade) {
                    if (!copyOver(exif, thumbTarget, &why)) {
                        m_strErrorText = why;
                        SendError(kErrCardCopy);
                        result = 0;
                    }
                }
            } else {
                m_strErrorText = "the card has " + std::to_string(available) + " bytes free, the movie needs " +
                                 std::to_string(needed);
                SendError(kErrCardSpace);
                result = 0;
            }
        }
    }
    // Runs on every path after Begin, so the stage folder is always ended.
    stage.End();
    return result;
}
