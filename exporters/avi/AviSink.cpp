#include "exporters/avi/AviSink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "common/DigitHelper.h"
#include "exporters/avi/AviSaveOptions.h"
#include "exporters/avi/AviSinkPrompter.h"
#include "exporters/avi/OutputPlace.h"
#include "exporters/avi/SpaceCheck.h"
#include "platform/diag/Diagnostics.h"
#include "platform/fs/FileLock.h"
#include "platform/fs/VolumeSpace.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/io/TempDir.h"
#include "platform/media/AviReader.h"
#include "platform/media/AviWriter.h"
#include "platform/media/BmpImage.h"
#include "platform/media/FourCC.h"
#include "platform/media/VideoCodec.h"
#include "platform/wave/WavFile.h"

using platform::diag::Print;
using platform::media::FourCC;

namespace {

constexpr int kErrInput = 2;
constexpr int kErrMemory = 3;
constexpr int kErrSave = 4;
constexpr int kErrImageData = 6;
constexpr int kErrAviWrite = 9;

void removeFile(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A movie renamed over something at the output's name is written out whole at that
// rename: the writer then starts the disk as the movie grows (AviWriter).
bool namesSomething(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The sound goes into a movie in whole blocks: after each frame up to the end of that
// frame's time, then what is left in pieces of a second. Both the first pass and the save
// write it this way, so the first pass of an uncompressed movie is the movie the save
// would write. `done` counts the sound bytes written; false when the writer fails.
uint64_t SoundBytes(const platform::wave::WavData& wave) {
    const uint32_t block = wave.format.nBlockAlign;
    return wave.data.size() / block * block;
}

uint64_t SoundEndOfFrame(size_t frame, uint32_t rate, uint32_t scale, const platform::wave::WavData& wave) {
    return uint64_t(frame + 1) * scale * wave.format.nAvgBytesPerSec / rate;
}

bool WriteSoundUpTo(platform::media::AviWriter& out, const platform::wave::WavData& wave, uint64_t upTo, uint64_t& done) {
    const uint32_t block = wave.format.nBlockAlign;
    upTo = std::min(upTo / block * block, SoundBytes(wave));
    if (upTo <= done) return true;
    if (!out.WriteAudio({wave.data.data() + done, static_cast<size_t>(upTo - done)})) return false;
    done = upTo;
    return true;
}

uint64_t NextSoundPiece(const platform::wave::WavData& wave, uint64_t done) {
    return done + std::max<uint64_t>(wave.format.nAvgBytesPerSec, wave.format.nBlockAlign);
}

// The movie's video format by the save options, and the encoder of a compressed codec
// (none for uncompressed frames). False, and why, for an unknown handler or an encoder
// that cannot be made.
bool MakeVideo(const AviSaveOptions& options, int32_t width, int32_t height, uint32_t rate, uint32_t scale,
               uint32_t imageSize, platform::media::AviVideoSetup& setup,
               std::unique_ptr<platform::media::VideoEncoder>& encoder, std::string& error) {
    using namespace platform::media;
    setup = {};
    setup.width = width;
    setup.height = height;
    setup.rate = rate;
    setup.scale = scale;
    setup.handler = HandlerOf(VideoCodec::Dib);
    setup.imageSize = imageSize;
    encoder.reset();
    const auto codec = CodecOfHandler(options.fccHandler);
    if (!codec) {
        error = "no codec for the handler " + FourCCText(options.fccHandler);
        return false;
    }
    if (*codec == VideoCodec::Dib) return true;
    VideoEncoderSettings s;
    s.codec = *codec;
    s.width = width;
    s.height = height;
    s.rate = rate;
    s.scale = scale;
    if ((options.dwFlags & kAviSaveKeyFrames) && options.dwKeyFrameEvery != 0xFFFFFFFFu)
        s.keyFrameEvery = options.dwKeyFrameEvery;
    if (options.dwQuality <= 10000) s.quality = static_cast<int32_t>(options.dwQuality);
    if (options.dwFlags & kAviSaveDataRate) s.bytesPerSecond = options.dwBytesPerSecond;
    encoder = VideoEncoder::Create(s, &error);
    if (!encoder) return false;
    setup.handler = encoder->Handler();
    setup.compression = encoder->Compression();
    setup.bitCount = encoder->BitCount();
    return true;
}

}  // namespace

struct CAviSink::Impl {
    platform::media::Dib24 frame;  // the current frame as a packed 24-bit DIB
    std::vector<uint8_t> frameFile;  // the bytes of the current frame's file, reused frame after frame
    bool haveFrame = false;
    int32_t width = 0, height = 0;  // frame size of the silent movie
    platform::media::AviWriter silent;  // the first pass: the frames with their sound
    uint64_t silentSound = 0;  // sound bytes written into it
    // A compression chosen before the frames (ChoiceMadeInAdvance): the first pass
    // compresses each frame as it comes and is the movie itself.
    bool answered = false;
    AviSaveOptions answer;
    std::unique_ptr<platform::media::VideoEncoder> encoder;
    std::vector<uint8_t> packet;
    bool silentWasCompressed = false;
    platform::media::AviReader source;  // the first pass, read back for the save
    bool haveSource = false;
    platform::wave::WavData wave;
    bool haveWave = false;
    AviSaveOptions options[2];
    bool offered = false;  // the compression choice was offered
    std::unique_ptr<platform::fs::FileLock> lock;
    bool cancelled = false;  // the save's cancel state
    platform::io::PrivateTempDir work;  // the export's own folder for the two movies
    OutputLock outputLock;  // held from the start until the movie is in place
};

CAviSink::CAviSink() : m_impl(std::make_unique<Impl>()) {
    m_MediaInfo.nFrameRate = 15;
    m_MediaInfo.nWidth = 256;
    m_MediaInfo.nHeight = 256;
    m_MediaInfo.nFrameCount = 0;
    m_MediaInfo.nOption = 1;
    Initialize();
}

CAviSink::CAviSink(const CAviSink& other) : m_impl(std::make_unique<Impl>()) { copySettings(other); }

CAviSink& CAviSink::operator=(const CAviSink& other) {
    if (this != &other) {
        Clean();
        copySettings(other);
    }
    return *this;
}

void CAviSink::copySettings(const CAviSink& other) {
    m_nStreams = 0;
    m_bNoVideo = m_bNoAudio = 1;
    m_strNoSoundPath = other.m_strNoSoundPath;
    m_strPreFilePath = other.m_strPreFilePath;
    m_strTargetPath = other.m_strTargetPath;
    m_nFrameIndex = 0;
    m_strFrameFile = other.m_strFrameFile;
    m_hOwner = other.m_hOwner;
    m_pProgress = other.m_pProgress;
    m_MediaInfo = other.m_MediaInfo;
    m_strWorkDir = other.m_strWorkDir;
    m_bDeleteSources = other.m_bDeleteSources;
}

CAviSink::~CAviSink() {
    Clean();
    UnlockSync();
}

void CAviSink::RegistProgress(CProgressInterface* progress) { m_pProgress = progress; }

void CAviSink::SetupWorkingDirectory(const char* path, int deleteSources) {
    if (path) {
        platform::io::PathParts p = platform::io::SplitPath(path);
        m_strWorkDir = p.drive + p.dir;
    }
    m_bDeleteSources = deleteSources;
}

int CAviSink::SetMediaInfo(MEDIAINFO* info) {
    if (info) m_MediaInfo = *info;
    return 1;
}

MEDIASPACEINFO CAviSink::CheckSpace(const char* output) {
    if (!output) return MEDIASPACEINFO{};
    // The folder only: the caller's choice about the sources stands.
    if (m_strWorkDir.empty()) SetupWorkingDirectory(output, m_bDeleteSources);
    platform::io::PathParts out = platform::io::SplitPath(output);
    auto work = platform::fs::QueryVolume(m_strWorkDir.empty() ? "." : m_strWorkDir);
    auto dest = platform::fs::QueryVolume(out.drive + out.dir);
    AviSpaceFacts f;
    f.raw = RawMediaBytes(m_MediaInfo);
    f.countSet = m_MediaInfo.nFrameCount != 0;
    f.inputsSet = m_MediaInfo.lpszWaveName && m_MediaInfo.lpszFrameName && m_MediaInfo.nFrameRate != 0;
    f.sameDrive = platform::fs::SameVolume(work, dest);
    f.workFree = work.freeBytes;
    f.outputFree = dest.freeBytes;
    f.workDrive = work.mountPoint;
    f.outputDrive = dest.mountPoint;
    return ComputeAviSpace(f);
}

void CAviSink::SendError(int code) {
    if (m_pProgress) m_pProgress->OnError(code);
}

int CAviSink::fail(int code, const std::string& text) {
    // The work files are the export's own business: the message names the output instead.
    m_strErrorText = text;
    if (!m_strTargetPath.empty())
        for (const std::string* work : {&m_strNoSoundPath, &m_strPreFilePath})
            m_strErrorText = platform::io::ReplacePathInText(m_strErrorText, *work, m_strTargetPath);
    SendError(code);
    return 0;
}

// Writing the movie over one of its own inputs would destroy it before it is read.
bool CAviSink::refuseOutputThatIsAnInput() {
    std::string why;
    if (!OutputNamesAnInput(m_MediaInfo, m_strTargetPath, &why)) return false;
    fail(kErrInput, why);
    return true;
}

// The export's folder inside the working folder. What exports killed before their end
// left there goes first; the folders of exports still running stay.
bool CAviSink::makeWorkFolder() {
    std::string parent = m_strWorkDir.empty() ? "." : m_strWorkDir;
    while (parent.size() > 1 && (parent.back() == '/' || parent.back() == '\\')) parent.pop_back();
    platform::io::SweepDeadTempDirs(parent, kWorkFolderPrefix);
    std::string error;
    if (!m_impl->work.CreateOwned(kWorkFolderPrefix, parent, &error)) {
        m_strErrorText = error;
        return false;
    }
    m_strNoSoundPath = m_impl->work.file(kNoSoundName);
    m_strPreFilePath = m_impl->work.file(kPreFileName);
    return true;
}

std::string CAviSink::DigitHelper(int value, int digits) { return ::DigitHelper(value, digits); }

void CAviSink::messageBox(const std::string& text) {
    if (m_MediaInfo.nOption != 0) GetAviSinkPrompter().ShowMessage(m_hOwner, text.c_str(), "AviSink");
}

void CAviSink::Initialize() {
    m_nFrameIndex = 0;
    m_nStreams = 0;
    m_bNoVideo = m_bNoAudio = 1;
    FreeFrames();
    m_impl->width = m_impl->height = 0;
}

void CAviSink::FreeFrames() {
    m_impl->frame = {};
    m_impl->frameFile = {};
    m_impl->haveFrame = false;
}

void CAviSink::Clean() {
    // An unfinished silent movie is removed, never left looking complete.
    if (m_impl->silent.IsOpen()) m_impl->silent.Abort();
    m_impl->source.Close();
    m_impl->haveSource = false;
    m_nStreams = 0;
    m_impl->encoder.reset();
    FreeFrames();
}

int CAviSink::Export(void* owner, const char* output) {
    m_hOwner = owner;
    m_strErrorText.clear();
    if (!output) return 0;
    if (!m_MediaInfo.lpszWaveName || !m_MediaInfo.lpszFrameName || m_MediaInfo.nFrameCount <= 0)
        return fail(kErrInput, "no WAV file, frame template or frame count given");
    Initialize();
    // The folder only: the caller's choice about the sources stands.
    if (m_strWorkDir.empty()) SetupWorkingDirectory(output, m_bDeleteSources);
    m_strTargetPath = output;

    // The sound is read (and checked) before any work, so a bad WAV costs no frames.
    if (!readSound()) return 0;
    // One export at a time writes an output.
    std::string lockWhy;
    const bool refused = refuseOutputThatIsAnInput();
    if (!refused && !m_impl->outputLock.Take(m_strTargetPath, &lockWhy)) fail(kErrSave, lockWhy);
    if (refused || !lockWhy.empty()) {
        m_impl->wave = {};
        m_impl->haveWave = false;
        return 0;
    }

    m_impl->answered = false;
    m_impl->silentWasCompressed = false;
    m_impl->encoder.reset();
    if (m_MediaInfo.nOption != 0) {
        initStreams();
        m_impl->answer = m_impl->options[0];
        m_impl->answered = GetAviSinkPrompter().ChoiceMadeInAdvance(m_impl->answer);
    }

    if (m_pProgress) m_pProgress->OnStatus(100);
    bool ok = true;
    const int count = m_MediaInfo.nFrameCount;
    for (int i = 0; i < count && ok; ++i) {
        m_strFrameFile = FrameFileName(m_MediaInfo.lpszFrameName, i);
        if (!convertBitmap()) {
            ok = false;
            break;
        }
        if (m_pProgress && !m_pProgress->ReportProgress(static_cast<int>(i * 50.0 / count))) ok = false;
    }
    while (ok && m_impl->silentSound < SoundBytes(m_impl->wave))
        if (!WriteSoundUpTo(m_impl->silent, m_impl->wave, NextSoundPiece(m_impl->wave, m_impl->silentSound),
                            m_impl->silentSound)) {
            Print("AVI finish error !\n");
            fail(kErrAviWrite, "cannot add the sound to the first movie: " + m_impl->silent.LastError());
            ok = false;
        }
    if (ok) {
        std::string error;
        if (!m_impl->silent.Close(&error)) {
            Print("AVI finish error !\n");
            fail(kErrAviWrite, "cannot finish the silent movie: " + error);
            ok = false;
        }
    }
    Clean();
    if (m_pProgress) {
        m_pProgress->OnStatus(102);
        // The sources are deleted only once the movie is whole in its place (the save).
        m_pProgress->OnFramesDone();
    }
    if (!ok) {
        m_impl->work.Remove();
        m_impl->outputLock.Release();
        m_impl->wave = {};
        m_impl->haveWave = false;
        if (m_pProgress) m_pProgress->OnStatus(1);
        return 0;
    }
    if (m_pProgress) m_pProgress->OnStatus(101);
    int result = OnAddSound();
    Clean();
    m_impl->work.Remove();
    m_impl->outputLock.Release();
    m_impl->wave = {};
    m_impl->haveWave = false;
    if (m_pProgress) m_pProgress->OnFinish(0);
    return result;
}

bool CAviSink::readSound() {
    std::string why;
    m_impl->haveWave = platform::wave::ReadWavFile(m_MediaInfo.lpszWaveName, m_impl->wave, &why);
    if (m_impl->haveWave && (m_impl->wave.format.nBlockAlign == 0 || m_impl->wave.format.nAvgBytesPerSec == 0)) {
        m_impl->haveWave = false;
        why = "no block size or byte rate in its format";
    }
    if (m_impl->haveWave) return true;
    Print("Unable open wave source !\n");
    const std::string wav = std::string("'") + m_MediaInfo.lpszWaveName + "'";
    fail(kErrInput, why.find(wav) != std::string::npos ? "WAV file: " + why : "WAV file " + wav + ": " + why);
    return false;
}

int CAviSink::CheckSources(void* owner) {
    m_hOwner = owner;
    m_strErrorText.clear();
    if (!m_MediaInfo.lpszWaveName || !m_MediaInfo.lpszFrameName || m_MediaInfo.nFrameCount <= 0)
        return fail(kErrInput, "no WAV file, frame template or frame count given");
    Initialize();
    const bool soundOk = readSound();
    m_impl->wave = {};
    m_impl->haveWave = false;
    if (!soundOk) return 0;
    if (m_pProgress) m_pProgress->OnStatus(100);
    bool ok = true;
    const int count = m_MediaInfo.nFrameCount;
    for (int i = 0; i < count && ok; ++i) {
        m_strFrameFile = FrameFileName(m_MediaInfo.lpszFrameName, i);
        ok = checkBitmap() != 0;
        if (ok && m_pProgress && !m_pProgress->ReportProgress(static_cast<int>(i * 50.0 / count))) ok = false;
    }
    if (m_pProgress) {
        m_pProgress->OnStatus(102);
        m_pProgress->OnFramesDone();
    }
    if (!ok) {
        if (m_pProgress) m_pProgress->OnStatus(1);
        return 0;
    }
    if (m_pProgress) {
        m_pProgress->OnStatus(101);
        m_pProgress->ReportProgress(100);
        m_pProgress->OnFinish(0);
    }
    return 1;
}

// Only the headers of the frame are read: its size, layout and length.
int CAviSink::checkBitmap() {
    std::vector<uint8_t>& head = m_impl->frameFile;
    uint64_t size = 0;
    std::string why;
    if (!platform::io::ReadFileHead(m_strFrameFile, 128, head, size, &why)) return unreadableBitmap(why);
    platform::media::BmpLayout l;
    if (const auto status = platform::media::ReadBmpLayout(head, size, l, &why); status != platform::media::BmpStatus::Ok)
        return badBitmap(static_cast<int>(status), why);
    if (m_nFrameIndex == 0) {
        if (m_MediaInfo.nFrameRate <= 0) {
            Print("AVI initialize error !\n");
            return fail(kErrAviWrite, "no frame rate");
        }
        m_impl->width = l.width;
        m_impl->height = l.height;
    } else if (!sameSizeAsFirst(l.width, l.height)) {
        return 0;
    }
    ++m_nFrameIndex;
    return 1;
}

int CAviSink::unreadableBitmap(const std::string& why) {
    Print(exists(m_strFrameFile) ? "Unable read image source !\n" : "Unable open image source !\n");
    return fail(kErrInput, "frame " + std::to_string(m_nFrameIndex) + ": " + why);
}

// The failure of a frame that cannot be decoded, by its kind.
int CAviSink::badBitmap(int status, const std::string& why) {
    const std::string frame = "frame " + std::to_string(m_nFrameIndex) + " '" + m_strFrameFile + "'";
    switch (static_cast<platform::media::BmpStatus>(status)) {
        case platform::media::BmpStatus::TooShort:
            Print("Unmatched image file size !\n");
            return fail(kErrImageData, frame + ": " + why);
        case platform::media::BmpStatus::NotBmp:
            Print("Invalide image format !\n");
            return fail(kErrInput, frame + ": " + why);
        case platform::media::BmpStatus::Unsupported:
            Print("Unsupported image format !\n");
            return fail(kErrInput, frame + ": " + why);
        case platform::media::BmpStatus::Truncated:
        case platform::media::BmpStatus::Ok:
            break;
    }
    Print("Unmatched image data size !\n");
    return fail(kErrImageData, frame + ": " + why);
}

// Every frame of a movie has the size of the first.
bool CAviSink::sameSizeAsFirst(int32_t width, int32_t height) {
    if (width == m_impl->width && height == m_impl->height) return true;
    Print("Add frame error !\n");
    fail(kErrAviWrite, "frame " + std::to_string(m_nFrameIndex) + " '" + m_strFrameFile + "': " +
                           std::to_string(width) + "x" + std::to_string(height) + " pixels where frame 0 has " +
                           std::to_string(m_impl->width) + "x" + std::to_string(m_impl->height));
    return false;
}

int CAviSink::convertBitmap() {
    if (m_nFrameIndex > 0 && !m_impl->encoder && m_impl->silent.IsOpen()) {
        if (const int moved = moveBitmap(); moved >= 0) return moved;
    }
    std::vector<uint8_t>& bytes = m_impl->frameFile;
    std::string why;
    const std::string frame = "frame " + std::to_string(m_nFrameIndex) + " '" + m_strFrameFile + "'";
    try {
        if (!platform::io::ReadFileBytes(m_strFrameFile, bytes, &why)) return unreadableBitmap(why);
        // A frame that cannot be decoded leaves the current one as it was.
        if (const auto status = platform::media::DecodeBmp(bytes, m_impl->frame, &why);
            status != platform::media::BmpStatus::Ok)
            return badBitmap(static_cast<int>(status), why);
        m_impl->haveFrame = true;
    } catch (const std::bad_alloc&) {
        Print("Insufficient memory !\n");
        return fail(kErrMemory, frame + ": out of memory");
    }
    if (m_nFrameIndex == 0 && !intializeAVIFile()) {
        Print("AVI initialize error !\n");
        return fail(kErrAviWrite, "cannot start the silent movie in '" + m_strWorkDir + "': " + m_strErrorText);
    }
    if (!sameSizeAsFirst(m_impl->frame.width, m_impl->frame.height)) return 0;
    if (!addFrameToAVI()) {
        Print("Add frame error !\n");
        return fail(kErrAviWrite, frame + ": cannot add it to the silent movie: " + m_impl->silent.LastError());
    }
    return 1;
}

// An uncompressed movie takes the pixels of a frame file that stores them as its own
// frames are stored (24 bits, rows bottom-up) straight from the file: only the headers
// are read here. 1 when the frame is in, 0 on a failure told; -1 when this frame goes
// the decoding way (another layout, another size, a file that cannot be read: that way
// tells why).
int CAviSink::moveBitmap() {
    platform::media::BmpLayout l;
    const int fd = platform::media::OpenPackedBmp(m_strFrameFile, l);
    if (fd < 0) return -1;
    if (l.width != m_impl->width || l.height != m_impl->height) {
        ::close(fd);
        return -1;
    }
    const bool added = m_impl->silent.WriteVideoFrom(fd, l.pixelOffset, static_cast<uint32_t>(l.stride * l.height), true);
    ::close(fd);
    if (!added || !addFrameSound()) {
        Print("Add frame error !\n");
        return fail(kErrAviWrite, "frame " + std::to_string(m_nFrameIndex) + " '" + m_strFrameFile +
                                      "': cannot add it to the silent movie: " + m_impl->silent.LastError());
    }
    return 1;
}

int CAviSink::intializeAVIFile() {
    m_strErrorText.clear();
    if (!makeWorkFolder()) {
        messageBox("AVIFileOpen error!\nFILE:\"" + m_strWorkDir + kWorkFolderPrefix + "\"");
        return 0;
    }
    if (m_MediaInfo.nFrameRate <= 0) {
        m_strErrorText = "no frame rate";
        messageBox("AVIFileCreateStream error !");
        return 0;
    }
    const auto& f = m_impl->frame;
    platform::media::AviVideoSetup v;
    v.width = f.width;
    v.height = f.height;
    v.rate = static_cast<uint32_t>(m_MediaInfo.nFrameRate);
    v.handler = FourCC("DIB ");
    v.imageSize = f.imageSize();
    if (m_impl->answered) {
        // An encoder that cannot be made leaves the frames uncompressed here; the save
        // then tries again and tells why.
        std::string why;
        platform::media::AviVideoSetup chosen;
        if (MakeVideo(m_impl->answer, f.width, f.height, v.rate, v.scale, v.imageSize, chosen, m_impl->encoder, why))
            v = chosen;
        m_impl->silentWasCompressed = m_impl->encoder != nullptr;
    }
    m_impl->silentSound = 0;
    if (!m_impl->silent.OpenNew(m_strNoSoundPath, v, &m_impl->wave.format, &m_strErrorText)) {
        messageBox("AVIFileOpen error!\nFILE:\"" + m_strNoSoundPath + "\"");
        return 0;
    }
    m_impl->silent.HandToDiskAsItGrows(namesSomething(m_strTargetPath));
    m_impl->width = f.width;
    m_impl->height = f.height;
    return 1;
}

int CAviSink::addFrameToAVI() {
    const auto& f = m_impl->frame;
    if (!m_impl->haveFrame || !m_impl->silent.IsOpen()) return 0;
    // Every frame of a movie has the size of the first.
    if (f.width != m_impl->width || f.height != m_impl->height) return 0;
    if (auto& encoder = m_impl->encoder) {
        bool key = false;
        std::string why;
        if (!encoder->Encode(f.bits, static_cast<uint32_t>(f.stride), m_impl->packet, key, &why)) {
            Print("AVI compression: " + why + "\n");
            return 0;
        }
        if (!m_impl->silent.WriteVideo(m_impl->packet, key)) return 0;
    } else if (!m_impl->silent.WriteVideo(f.bits, true)) {
        return 0;
    }
    if (!addFrameSound()) return 0;
    // The frame's buffers stay for the next frame, which overwrites them.
    m_impl->haveFrame = false;
    return 1;
}

// The sound up to the end of the frame just added, which is then counted.
bool CAviSink::addFrameSound() {
    if (!WriteSoundUpTo(m_impl->silent, m_impl->wave,
                        SoundEndOfFrame(static_cast<size_t>(m_nFrameIndex), static_cast<uint32_t>(m_MediaInfo.nFrameRate),
                                        1, m_impl->wave),
                        m_impl->silentSound))
        return false;
    ++m_nFrameIndex;
    return true;
}

void CAviSink::AVICleanCatch() {
    for (int i = 0; i < m_MediaInfo.nFrameCount; ++i) removeFile(FrameFileName(m_MediaInfo.lpszFrameName, i));
}

int CAviSink::readFile(const char* path) {
    if (!path) return 0;
    if (m_nStreams >= 10) return 0;
    if (m_impl->haveWave && path == std::string(m_MediaInfo.lpszWaveName)) {
        // The sound was read and checked when the export began.
        m_bNoAudio = 0;
        ++m_nStreams;
        return 1;
    }
    std::string error;
    if (!m_impl->source.Open(path, &error)) {
        Print("AVIFileOpen error !\n");
        return 0;
    }
    int video = m_impl->source.FindStream(FourCC("vids"));
    if (video != 0 || m_impl->source.Truncated()) {
        m_impl->source.Close();
        Print("readFile error !\n");
        return 0;
    }
    m_impl->haveSource = true;
    m_bNoVideo = 0;
    ++m_nStreams;
    return 1;
}

void CAviSink::initStreams() {
    AviSaveOptions& v = m_impl->options[0];
    v = {};
    v.fccType = FourCC("vids");
    v.fccHandler = FourCC("DIB ");
    v.dwKeyFrameEvery = 0xFFFFFFFFu;
    v.dwQuality = 0xFFFFFFFFu;
    v.dwBytesPerSecond = 0;
    v.dwFlags = kAviSaveKeyFrames | kAviSaveValid | kAviSaveDataRate;
    v.dwInterleaveEvery = 1;
    AviSaveOptions& a = m_impl->options[1];
    a = {};
    a.fccType = FourCC("auds");
    a.dwFlags = kAviSaveValid;
    a.dwInterleaveEvery = 1;
    a.audioFormat = m_impl->wave.format;
}

void CAviSink::LockSync() {
    if (!m_impl->lock) m_impl->lock = std::make_unique<platform::fs::FileLock>(kExportLockName);
    std::string error;
    // Without a lock folder the save still runs, only unserialised.
    if (!m_impl->lock->Lock(&error)) Print("AVI export lock: " + error + "\n");
}

void CAviSink::UnlockSync() {
    if (m_impl->lock) m_impl->lock->Unlock();
}

int CAviSink::OnAddSound() {
    m_nStreams = 0;
    m_bNoVideo = m_bNoAudio = 1;
    if (!readFile(m_strNoSoundPath.c_str()) || !readFile(m_MediaInfo.lpszWaveName))
        return fail(kErrSave, "cannot read back the silent movie '" + m_strNoSoundPath + "'");
    initStreams();
    m_impl->offered = false;
    if (m_impl->answered) {
        m_impl->offered = true;
        m_impl->options[0] = m_impl->answer;
    } else if (m_MediaInfo.nOption != 0) {
        m_impl->offered = true;
        if (!GetAviSinkPrompter().ChooseCompression(m_hOwner, m_impl->options[0])) {
            Clean();
            return 0;
        }
    }
    int result = saveAVIWithWAV();
    m_impl->offered = false;
    if (result && m_pProgress) m_pProgress->ReportProgress(100);
    return result;
}

int CAviSink::saveAVIWithWAV() {
    using namespace platform::media;
    const AviSaveOptions options = m_impl->options[0];
    const AviReader& src = m_impl->source;
    const AviStreamInfo& video = src.Streams()[0];
    const auto& wave = m_impl->wave;
    const uint64_t audioBytes = SoundBytes(wave);
    const uint32_t rate = video.rate ? video.rate : static_cast<uint32_t>(m_MediaInfo.nFrameRate);
    const uint32_t scale = video.scale ? video.scale : 1;

    LockSync();
    m_impl->cancelled = false;
    bool failed = false;
    AviWriter out;
    std::unique_ptr<VideoEncoder> encoder;
    AviVideoSetup setup;
    std::string error;
    // Compressed as the frames came, or uncompressed, the first pass is already the movie
    // this save would write.
    const bool compressedAlready = m_impl->silentWasCompressed;
    if (!compressedAlready &&
        !MakeVideo(options, video.bitmap.biWidth, video.bitmap.biHeight, rate, scale, video.bitmap.biSizeImage, setup,
                   encoder, error))
        failed = true;
    const bool firstPassIsTheMovie = !failed && (compressedAlready || !encoder);
    if (!failed && !firstPassIsTheMovie && !out.OpenNew(m_strPreFilePath, setup, &wave.format, &error)) failed = true;
    if (!failed && !firstPassIsTheMovie) out.HandToDiskAsItGrows(namesSomething(m_strTargetPath));

    // Frames with the sound of their own time after each; what sound is left goes last.
    const size_t frames = video.chunks.size();
    uint64_t total = audioBytes;
    for (const auto& c : video.chunks) total += c.size;
    uint64_t done = 0, audioDone = 0;
    int lastPercent = -1;
    auto report = [&]() {
        int p = total ? static_cast<int>(done * 100 / total) : 100;
        if (p == lastPercent || !m_pProgress) return true;
        lastPercent = p;
        if (!m_pProgress->ReportProgress(50 + p / 2)) {
            m_impl->cancelled = true;
            return false;
        }
        m_impl->cancelled = false;
        return true;
    };
    auto writeAudio = [&](uint64_t upTo) {
        const uint64_t before = audioDone;
        if (!WriteSoundUpTo(out, wave, upTo, audioDone)) return false;
        done += audioDone - before;
        return true;
    };
    // The save's start is reported as with any codec.
    if (firstPassIsTheMovie && report()) done = total;
    std::vector<uint8_t> chunk, packet;
    const uint64_t stride = DibStride(static_cast<uint64_t>(std::max(setup.width, 0)), 24);
    for (size_t i = 0; i < frames && !failed && !firstPassIsTheMovie && report(); ++i) {
        if (!src.ReadChunk(0, i, chunk, &error)) {
            failed = true;
            break;
        }
        bool written;
        if (encoder) {
            bool key = false;
            written = chunk.size() == stride * static_cast<uint64_t>(setup.height) &&
                      encoder->Encode(chunk, static_cast<uint32_t>(stride), packet, key, &error) && out.WriteVideo(packet, key);
        } else {
            written = out.WriteVideo(chunk, true);
        }
        done += chunk.size();
        if (!written || !writeAudio(SoundEndOfFrame(i, rate, scale, wave))) failed = true;
    }
    while (!failed && !firstPassIsTheMovie && !m_impl->cancelled && audioDone < audioBytes && report())
        if (!writeAudio(NextSoundPiece(wave, audioDone))) failed = true;
    if (!failed && !m_impl->cancelled) report();

    if (failed && error.empty()) error = out.LastError();
    if (!failed && !firstPassIsTheMovie && !m_impl->cancelled && !out.Close(&error)) failed = true;
    if (failed || m_impl->cancelled) out.Abort();
    UnlockSync();
    m_impl->source.Close();
    m_impl->haveSource = false;

    if (m_impl->cancelled) {
        removeFile(m_strPreFilePath);
        return 0;
    }
    if (failed) {
        // A broken save never reaches the output.
        Print("AVISaveV failed\n");
        if (!error.empty()) Print("AVI save: " + error + "\n");
        removeFile(m_strPreFilePath);
        return fail(kErrSave, "saving '" + m_strTargetPath + "' failed: " + (error.empty() ? "unknown error" : error));
    }
    if (firstPassIsTheMovie && ::rename(m_strNoSoundPath.c_str(), m_strPreFilePath.c_str()) != 0)
        return fail(kErrSave, "saving '" + m_strTargetPath + "' failed: cannot rename '" + m_strNoSoundPath +
                                  "': " + std::strerror(errno));
    if (!replaceTarget()) return fail(kErrSave, m_strErrorText);
    // The sources go only now that the movie is whole in its place.
    if (m_bDeleteSources == 1) {
        if (m_pProgress) AVICleanCatch();
        removeFile(m_MediaInfo.lpszWaveName);
    }
    return 1;
}

// The merged movie takes the output's place in one step: renamed when both lie on one
// file system, else copied beside the output and renamed there.
int CAviSink::replaceTarget() {
    if (PutMovieInPlace(m_strPreFilePath, m_strTargetPath, &m_strErrorText)) return 1;
    Print("AVI copy error: " + m_strErrorText + "\n");
    return 0;
}
