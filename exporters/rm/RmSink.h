#pragma once
#include <string>

#include "common/MediaInfo.h"
#include "common/ProgressInterface.h"
#include "exporters/rm/RmSinkApi.h"

// The RealMedia exporter straight from the frames and the WAV through the bridge: the
// caller chooses the target audience (0 to 8) through OnChooseOption and sees the pushed
// samples as 0 to 60 and the engine's finishing as 60 to 100.
class RMSINK_API CRmSink {
public:
    CRmSink();
    CRmSink(const CRmSink& other) = default;
    CRmSink& operator=(const CRmSink& other) = default;
    virtual ~CRmSink();

    virtual int InstallProfile(const char* folder);
    virtual void RegistProgress(CProgressInterface* progress);
    virtual void SetupWorkingDirectory(const char* path, int deleteSources);
    virtual int SetMediaInfo(MEDIAINFO* info);
    virtual MEDIASPACEINFO CheckSpace(const char* output);
    virtual int Export(void* owner, const char* output);

    std::string DigitHelper(int value, int digits);
    void SendError(int code);
    // A library folder under the root ("Codecs", "Common", "Encoder", "Plugins").
    static std::string LibraryFolder(const std::string& root, const char* name);
    // The clip author: the product's registered user name, or the fixed text.
    static std::string ClipAuthor();

    CProgressInterface* Progress() const { return m_pProgress; }
    // Why the last export was refused or failed when the error code alone does not say.
    const std::string& ErrorText() const { return m_strErrorText; }
    int m_bCancelled = 0;

private:
    CProgressInterface* m_pProgress = nullptr;
    int m_nReserved = 0;
    MEDIAINFO m_MediaInfo;
    int m_bDeleteSources = 0;
    std::string m_strWorkDir;
    std::string m_strRoot;
    std::string m_strErrorText;
};
