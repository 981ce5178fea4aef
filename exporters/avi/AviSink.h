#pragma once
#include <memory>
#include <string>

#include "common/MediaInfo.h"
#include "common/ProgressInterface.h"
#include "exporters/avi/AviSinkApi.h"

// The AVI exporter: numbered BMP frames and a WAV file become one AVI movie. The frames
// go first, with the sound between them, into "_AVI_NOSOUND.avi" (the name the first pass
// has always had); the save then compresses its video into "_AVI_PREFILE.avi" when the
// user chose a codec, or takes it as it is, and that file replaces the output. Both live in a private folder of the export inside the working folder
// ("_AVI_WORK_XXXXXX", owned by the exporting process), so exports into one folder never
// share a file, and an export finds and removes what a killed one left there. The
// converting exporters embed one.
class AVISINK_API CAviSink {
public:
    CAviSink();
    // Copies the settings (media record, folders, progress interface, owner); the copy
    // starts without an export of its own in progress.
    CAviSink(const CAviSink& other);
    CAviSink& operator=(const CAviSink& other);
    virtual ~CAviSink();

    // The exporter contract.
    virtual void RegistProgress(CProgressInterface* progress);
    virtual void SetupWorkingDirectory(const char* path, int deleteSources);
    virtual int SetMediaInfo(MEDIAINFO* info);
    virtual MEDIASPACEINFO CheckSpace(const char* output);
    virtual int Export(void* owner, const char* output);

    // The frame pass of a converting export whose encoder reads the frames and the WAV
    // straight from their files: the WAV and every frame's headers are checked as Export
    // checks them (the same statuses, errors and texts; the frame pass's progress 0 to 50,
    // then 100) and nothing is written. 1 when all of them can be read.
    int CheckSources(void* owner);

    // The steps of an export.
    void Initialize();
    int convertBitmap();
    void FreeFrames();
    int intializeAVIFile();
    int addFrameToAVI();
    int readFile(const char* path);
    void initStreams();
    void LockSync();
    void UnlockSync();
    int saveAVIWithWAV();
    int OnAddSound();
    std::string DigitHelper(int value, int digits);
    void Clean();
    void AVICleanCatch();
    void SendError(int code);

    // Names of the two temporary files in the export's folder.
    static constexpr const char* kNoSoundName = "_AVI_NOSOUND.avi";
    static constexpr const char* kPreFileName = "_AVI_PREFILE.avi";
    // Prefix of the export's private folder in the working folder.
    static constexpr const char* kWorkFolderPrefix = "_AVI_WORK_";

    // Why the last export failed, in one line that names the file concerned; empty after
    // a success or a cancel. The error codes tell the caller the kind of failure.
    const std::string& ErrorText() const { return m_strErrorText; }
    // The user-wide lock under which saves run one at a time.
    static constexpr const char* kExportLockName = "_AVI_EXPORT_LOCK_20030218";

private:
    struct Impl;
    void copySettings(const CAviSink& other);
    void messageBox(const std::string& text);
    int replaceTarget();
    int fail(int code, const std::string& text);
    bool refuseOutputThatIsAnInput();
    bool makeWorkFolder();
    int moveBitmap();
    int checkBitmap();
    int badBitmap(int status, const std::string& why);
    int unreadableBitmap(const std::string& why);
    bool sameSizeAsFirst(int32_t width, int32_t height);
    bool readSound();
    bool addFrameSound();

    std::unique_ptr<Impl> m_impl;
    int m_nStreams = 0;
    int m_bNoVideo = 1;
    int m_bNoAudio = 1;
    std::string m_strNoSoundPath;
    std::string m_strPreFilePath;
    std::string m_strTargetPath;
    int m_nFrameIndex = 0;
    std::string m_strFrameFile;
    void* m_hOwner = nullptr;
    CProgressInterface* m_pProgress = nullptr;
    MEDIAINFO m_MediaInfo;
    std::string m_strWorkDir;
    int m_bDeleteSources = 0;
    std::string m_strErrorText;
};
