#pragma once
#include <memory>
#include <string>

#include "common/MediaInfo.h"
#include "common/ProgressInterface.h"
#include "exporters/stage/ConvertingExport.h"
#include "exporters/wmv/WmvSinkApi.h"

// The WMV exporter: the embedded AVI exporter checks the frames and the WAV, then the
// Windows Media encoder stand-in encodes them, read straight from their files, with the
// profile chosen by the option index (0 to 4): the system's own "Parlamo for ..."
// profiles when InstallProfile installed them, else the stock ones. The movie is made in
// the export's private folder in the working folder and moved over the output when
// complete; the sources are deleted (when asked) only after that.
class WMVSINK_API CWmvSink {
public:
    CWmvSink();
    CWmvSink(const CWmvSink& other);
    CWmvSink& operator=(const CWmvSink& other);
    virtual ~CWmvSink();

    virtual int InstallProfile(const char* folder);
    virtual void RegistProgress(CProgressInterface* progress);
    virtual void SetupWorkingDirectory(const char* path, int deleteSources);
    virtual int SetMediaInfo(MEDIAINFO* info);
    virtual MEDIASPACEINFO CheckSpace(const char* output);
    virtual int Export(void* owner, const char* output);

    std::string DigitHelper(int value, int digits);
    void SendError(int code);
    // The profile name looked for with this index (empty outside 0 to 4).
    static std::string ProfileName(int index, bool own);
    static constexpr const char* kTempName = "_AVI_FORWMV.avi";
    static constexpr const char* kMovieName = "movie.wmv";

    const std::string& ErrorText() const { return m_strErrorText; }

private:
    int m_nReserved = 0;
    ConvertingExport m_Convert;
    int m_bProfilesInstalled = 0;
    std::string m_strErrorText;
};
