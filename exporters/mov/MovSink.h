#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/MediaInfo.h"
#include "common/ProgressInterface.h"
#include "exporters/mov/MovSinkApi.h"
#include "exporters/stage/ConvertingExport.h"
#include "platform/wave/WaveFormat.h"

// The MOV exporter. Export encodes a QuickTime movie straight from the frames and the WAV
// once the embedded AVI exporter has checked them; ExportDevice builds a small movie for a device's
// memory card straight from the frames and the WAV with the settings of one section of
// the device profile, optionally with a JPEG thumbnail in Exif form, and copies both onto
// the card when it has room. Both work in the export's private folder in the working
// folder and refuse an output that is one of their inputs.
class MOVSINK_API CMovSink {
public:
    CMovSink();
    CMovSink(const CMovSink& other);
    CMovSink& operator=(const CMovSink& other);
    virtual ~CMovSink();

    virtual int InstallProfile(const char* folder);
    virtual void RegistProgress(CProgressInterface* progress);
    virtual void SetupWorkingDirectory(const char* path, int deleteSources);
    virtual int SetMediaInfo(MEDIAINFO* info);
    virtual MEDIASPACEINFO CheckSpace(const char* output);
    virtual int Export(void* owner, const char* output);
    virtual int ExportDevice(void* owner, const char* output, const char* iniPath, const char* section, int thumbnail);

    // 1 when movies can be made.
    static int CheckMovLayer();
    std::string DigitHelper(int value, int digits);
    void SendError(int code);

    // The free bytes available on the drive of a path; tests put their own answer in.
    // Negative when it cannot be read.
    using FreeSpaceQuery = std::function<int64_t(const std::string& path)>;
    static void SetFreeSpaceQuery(FreeSpaceQuery query);

    static constexpr const char* kTempName = "_AVI_FORMOV.avi";
    static constexpr const char* kMovieName = "movie.mov";
    const std::string& ErrorText() const { return m_strErrorText; }

protected:
    int DVGetLength();
    int DVCheckLength(const char* wav);
    int DVGetWaveInfo(const char* wav, WAVEFORMATEX* format, uint32_t* dataSize);
    // The template file: the install folder + the section's "Template" value.
    std::string DVGetTemplateName(const char* section);

private:
    int m_nReserved = 0;
    ConvertingExport m_Convert;
    int m_bFailed = 0;
    const char* m_pszSection = nullptr;
    const char* m_pszIniPath = nullptr;
    std::string m_strErrorText;
};
