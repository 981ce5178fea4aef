#pragma once
#include <memory>
#include <string>

#include "common/MediaInfo.h"
#include "common/ProgressInterface.h"
#include "exporters/avi/AviSink.h"
#include "exporters/hrm/HrmSinkApi.h"
#include "exporters/stage/AviStageProgress.h"

// The RealMedia exporter over the Helix job: the embedded AVI exporter writes a temporary
// AVI ("_AVI_FORRM.avi" in the export's private folder), which a Helix job converts for
// the target audience chosen through OnChooseOption into that folder; the movie then
// replaces the output, and only after that are the sources deleted (when asked). The
// caller sees the AVI pass as 0 to 50 and the job as 50 to 100.
class HRMSINK_API CHrmSink {
public:
    CHrmSink();
    CHrmSink(const CHrmSink& other);
    CHrmSink& operator=(const CHrmSink& other);
    virtual ~CHrmSink();

    virtual int InstallProfile(const char* folder);
    virtual void RegistProgress(CProgressInterface* progress);
    virtual void SetupWorkingDirectory(const char* path, int deleteSources);
    virtual int SetMediaInfo(MEDIAINFO* info);
    virtual MEDIASPACEINFO CheckSpace(const char* output);
    virtual int Export(void* owner, const char* output);

    std::string DigitHelper(int value, int digits);
    void SendError(int code);
    static constexpr const char* kTempName = "_AVI_FORRM.avi";
    static constexpr const char* kMovieName = "movie.rm";
    const std::string& ErrorText() const { return m_strErrorText; }

private:
    int m_nReserved = 0;
    std::string m_strWorkDir;
    MEDIAINFO m_MediaInfo;
    CAviSink m_AviSink;
    int m_bDeleteSources = 0;
    int m_bSecond = 0;
    std::unique_ptr<CAviStageProgress> m_pStage;
    CProgressInterface* m_pProgress = nullptr;
    std::string m_strErrorText;
};
