#pragma once
#include <memory>
#include <string>

#include "common/MediaInfo.h"
#include "common/ProgressInterface.h"
#include "exporters/hrm/HrmSinkApi.h"
#include "exporters/stage/ConvertingExport.h"

// The RealMedia exporter over the Helix job: the embedded AVI exporter checks the frames
// and the WAV, then a Helix job encodes them, read straight from their files, for the
// target audience chosen through OnChooseOption into the export's private folder; the
// movie then replaces the output, and only after that are the sources deleted (when
// asked). The caller sees the frame pass as 0 to 50 and the job as 50 to 100.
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
    ConvertingExport m_Convert;
    int m_bSecond = 0;
    std::string m_strErrorText;
};
