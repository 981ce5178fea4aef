#pragma once
// What the converting exporters (WMV, MOV, HRM) hold and do alike behind the exporter
// contract: the working folder, the media, the delete flag and the caller's progress;
// the embedded AVI exporter, which checks the frames and the WAV with its statuses,
// progress and error codes (scaled by the stage progress); and the material that their
// encoders read straight from the frame files and the WAV, with no temporary movie.
#include <memory>
#include <string>

#include "common/MediaInfo.h"
#include "common/ProgressInterface.h"
#include "exporters/avi/AviSink.h"
#include "exporters/stage/AviPass.h"
#include "exporters/stage/AviStageProgress.h"
#include "exporters/stage/ConvertSpace.h"
#include "platform/media/MovieSource.h"

class ConvertingExport {
public:
    using SpaceRule = MEDIASPACEINFO (*)(const ConvertSpaceFacts&);
    // The frame pass reaches the caller as `span` percent from 0; `tempName` and `rule`
    // are the exporter's free-space question.
    ConvertingExport(int span, const char* tempName, SpaceRule rule);
    ConvertingExport(const ConvertingExport& other);
    ConvertingExport& operator=(const ConvertingExport& other);
    ~ConvertingExport();

    // The contract's calls, as every converting exporter answers them.
    void RegistProgress(CProgressInterface* progress) { m_s.progress = progress; }
    void SetupWorkingDirectory(const char* path, int deleteSources);
    int SetMediaInfo(MEDIAINFO* info);
    MEDIASPACEINFO CheckSpace(const char* output);

    CProgressInterface* Progress() const { return m_s.progress; }
    const MEDIAINFO& Media() const { return m_s.media; }
    bool DeleteSources() const { return m_s.deleteSources == 1; }
    CAviStageProgress& Stage() { return *m_pStage; }

    // Starts an export to `output`: the working folder (the output's when none was set)
    // and the export's private folder with the output's lock. False with the reason.
    bool Begin(ConvertStage& stage, const char* output, std::string* why);
    // The frame pass: every frame and the WAV checked, nothing written. False with the
    // reason (the error code has reached the caller).
    bool CheckMaterial(void* owner, std::string* why);
    // The frames and the WAV as the encoder reads them.
    platform::media::MovieSourceOpener Material() const;

private:
    // Everything a copy takes over as it is.
    struct Settings {
        int span;
        const char* tempName;
        SpaceRule rule;
        std::string workDir;
        MEDIAINFO media;
        std::string frames, wave;  // what the media's names point to
        int deleteSources = 0;
        CProgressInterface* progress = nullptr;
    };
    Settings m_s;
    CAviSink m_AviSink;
    std::unique_ptr<CAviStageProgress> m_pStage;  // reports to m_s.progress
};
