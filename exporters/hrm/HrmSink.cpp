#include "exporters/hrm/HrmSink.h"

#include "common/DigitHelper.h"
#include "exporters/hrm/HrmJob.h"
#include "exporters/stage/AviPass.h"
#include "platform/io/Paths.h"

namespace {

constexpr int kErrInput = 2, kErrDestination = 11, kErrLibraries = 15, kErrJob = 17, kErrPrefilters = 18;

}  // namespace

CHrmSink::CHrmSink() : m_pStage(std::make_unique<CAviStageProgress>(&m_pProgress, 0, 50)) {
    m_AviSink.RegistProgress(m_pStage.get());
}

CHrmSink::CHrmSink(const CHrmSink& o)
    : m_nReserved(o.m_nReserved), m_strWorkDir(o.m_strWorkDir), m_MediaInfo(o.m_MediaInfo), m_AviSink(o.m_AviSink),
      m_bDeleteSources(o.m_bDeleteSources), m_bSecond(o.m_bSecond),
      m_pStage(std::make_unique<CAviStageProgress>(&m_pProgress, 0, 50)), m_pProgress(o.m_pProgress) {
    m_AviSink.RegistProgress(m_pStage.get());
}

CHrmSink& CHrmSink::operator=(const CHrmSink& o) {
    if (this != &o) {
        m_nReserved = o.m_nReserved;
        m_strWorkDir = o.m_strWorkDir;
        m_MediaInfo = o.m_MediaInfo;
        m_AviSink = o.m_AviSink;
        m_AviSink.RegistProgress(m_pStage.get());
        m_bDeleteSources = o.m_bDeleteSources;
        m_bSecond = o.m_bSecond;
        m_pProgress = o.m_pProgress;
    }
    return *this;
}

CHrmSink::~CHrmSink() = default;

int CHrmSink::InstallProfile(const char*) { return 1; }

void CHrmSink::RegistProgress(CProgressInterface* progress) { m_pProgress = progress; }

void CHrmSink::SetupWorkingDirectory(const char* path, int deleteSources) {
    if (path) m_strWorkDir = WorkFolderOf(path);
    // The AVI pass never deletes: the sources go once the movie itself is in place.
    m_AviSink.SetupWorkingDirectory(path, 0);
    m_bDeleteSources = deleteSources;
}

int CHrmSink::SetMediaInfo(MEDIAINFO* info) {
    if (!info) return 1;
    m_MediaInfo = *info;
    ForwardMediaInfo(m_AviSink, *info);
    return 1;
}

MEDIASPACEINFO CHrmSink::CheckSpace(const char* output) {
    if (!output) return MEDIASPACEINFO{};
    if (m_strWorkDir.empty()) SetupWorkingDirectory(output, m_bDeleteSources);
    return ConverterSpace(m_AviSink, m_MediaInfo, m_strWorkDir, OutputFolderOf(output), kTempName, ComputeConvertSpace);
}

std::string CHrmSink::DigitHelper(int value, int digits) { return ::DigitHelper(value, digits); }

void CHrmSink::SendError(int code) {
    if (m_pProgress) m_pProgress->OnError(code);
}

int CHrmSink::Export(void* owner, const char* output) {
    CHrmJob job(m_pStage.get());
    m_strErrorText.clear();
    if (!output || !m_MediaInfo.lpszWaveName || !m_MediaInfo.lpszFrameName || m_MediaInfo.nFrameCount <= 0) {
        m_strErrorText = "no output, WAV file, frame template or frame count given";
        SendError(kErrInput);
        return 0;
    }
    if (m_strWorkDir.empty()) SetupWorkingDirectory(output, m_bDeleteSources);
    ConvertStage stage;
    if (std::string why; !stage.Begin(m_MediaInfo, m_strWorkDir, output, &why)) {
        m_strErrorText = why;
        SendError(kErrInput);
        return 0;
    }
    const std::string temp = stage.File(kTempName);
    const std::string movie = stage.File(kMovieName);
    m_pStage->SetSpan(0, 50);
    const bool aviOk = m_AviSink.Export(owner, temp.c_str()) != 0;
    if (!aviOk) m_strErrorText = m_AviSink.ErrorText();
    m_pStage->SetSpan(50, 50);
    if (m_pProgress) m_pProgress->OnStatus(300);
    if (!job.SetupDLLPaths()) {
        m_strErrorText = job.LastError();
        SendError(kErrLibraries);
        return 0;
    }
    bool stepFailed = false;
    if (aviOk) {
        int index = m_MediaInfo.nOption;
        if (m_pProgress && !m_pProgress->OnChooseOption(&index)) {
            job.m_bCancelled = 1;
        } else {
            const platform::io::PathParts out = platform::io::SplitPath(output);
            auto step = [&](int ok, int code) {
                if (!ok && !stepFailed) {
                    stepFailed = true;
                    m_strErrorText = NameTheOutput(job.LastError(), movie, output);
                    if (code) SendError(code);
                }
                return !stepFailed;
            };
            if (step(index >= 0 && job.CreateJob(static_cast<unsigned>(index)), kErrJob) &&
                step(job.SetupInput(temp.c_str()), kErrInput) && step(job.SetupPrefilters(), kErrPrefilters) &&
                step(job.SetupDestination(output) && job.SetupDestination(movie.c_str()), kErrDestination) && step(job.SetupMediaProfile(), 0) &&
                step(job.SetupAudiences(), 0) && step(job.SetupJob(out.name.c_str(), "", "Vastrel"), 0)) {
                if (m_pProgress) m_pProgress->OnStatus(301);
                if (job.StartEncoding()) {
                    job.Shutdown();
                    std::string why;
                    if (!job.m_bCancelled && !stage.Finish(movie, output, m_MediaInfo, m_bDeleteSources == 1, &why)) {
                        stepFailed = true;
                        m_strErrorText = why;
                        SendError(kErrDestination);
                    }
                } else if (!job.m_bCancelled) {
                    step(0, 0);
                }
            }
        }
    }
    stage.End();
    // The movie reaches the output only when complete: a failure or cancel keeps an older one.
    const bool cancelled = job.m_bCancelled != 0;
    if (aviOk && !cancelled && m_pProgress) m_pProgress->OnFinish(0);
    return aviOk && !cancelled && !stepFailed ? 1 : 0;
}
