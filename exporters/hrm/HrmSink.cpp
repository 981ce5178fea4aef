/*
 * Runs the RealMedia export. Input checks, set-up and the material check go through the embedded
 * ConvertingExport, and a CHrmJob then encodes inside a ConvertStage folder. The job's set-up
 * steps run in a fixed order, and the first step that fails records its error text and sends its
 * code once. Only an encoding that completes without a cancel is handed to stage.Finish, which
 * puts the movie in place of the output.
 */
#include "exporters/hrm/HrmSink.h"

#include "common/DigitHelper.h"
#include "exporters/hrm/HrmJob.h"
#include "exporters/stage/AviPass.h"
#include "platform/io/Paths.h"

namespace {

// The codes sent through OnError; the tests expect 17 when the audience is rejected and 11 when
// the destination folder is missing.
constexpr int kErrInput = 2, kErrDestination = 11, kErrLibraries = 15, kErrJob = 17, kErrPrefilters = 18;

}  // namespace

CHrmSink::CHrmSink() : m_Convert(50, kTempName, ComputeConvertSpace) {}
CHrmSink::CHrmSink(const CHrmSink&) = default;
CHrmSink& CHrmSink::operator=(const CHrmSink&) = default;
CHrmSink::~CHrmSink() = default;

int CHrmSink::InstallProfile(const char*) { return 1; }

void CHrmSink::RegistProgress(CProgressInterface* progress) { m_Convert.RegistProgress(progress); }

void CHrmSink::SetupWorkingDirectory(const char* path, int deleteSources) {
    m_Convert.SetupWorkingDirectory(path, deleteSources);
}

int CHrmSink::SetMediaInfo(MEDIAINFO* info) { return m_Convert.SetMediaInfo(info); }

MEDIASPACEINFO CHrmSink::CheckSpace(const char* output) { return m_Convert.CheckSpace(output); }

std::string CHrmSink::DigitHelper(int value, int digits) { return ::DigitHelper(value, digits); }

void CHrmSink::SendError(int code) {
    if (CProgressInterface* progress = m_Convert.Progress()) progress->OnError(code);
}

int CHrmSink::Export(void* owner, const char* output) {
    // The job is built before any check and reports through the stage progress, so its percents
    // land in the caller's range.
    CHrmJob job(&m_Convert.Stage());
    m_strErrorText.clear();
    const MEDIAINFO& media = m_Convert.Media();
    CProgressInterface* const progress = m_Convert.Progress();
    if (!output || !media.lpszWaveName || !media.lpszFrameName || media.nFrameCount <= 0) {
        m_strErrorText = "no output, WAV file, frame template or frame count given";
        SendError(kErrInput);
        return 0;
    }
    ConvertStage stage;
    if (!m_Convert.Begin(stage, output, &m_strErrorText)) {
        SendError(kErrInput);
        return 0;
    }
    const std::string movie = stage.File(kMovieName);
    // A failed material check does not return here: the stage is still ended and the export
    // returns 0.
    const bool aviOk = m_Convert.CheckMaterial(owner, &m_strErrorText);
    // The second half of the caller's range belongs to the job; OnJobStart sets the same span
    // again when the encoding starts.
    m_Convert.Stage().SetSpan(50, 50);
    if (progress) progress->OnStatus(300);
    // A missing muxer or encoder fails at once with code 15, before any option is offered.
    if (!job.SetupDLLPaths()) {
        m_strErrorText = job.LastError();
        SendError(kErrLibraries);
        return 0;
    }
    bool stepFailed = false;
    if (aviOk) {
        int index = media.nOption;
        // The caller may change the audience index here; a refusal counts as a cancel, so no error
        // is sent and the export returns 0.
        if (progress && !progress->OnChooseOption(&index)) {
            job.m_bCancelled = 1;
        } else {
            const platform::io::PathParts out = platform::io::SplitPath(output);
            // Only the first failure is recorded and reported, and a code of 0 sets the error text
            // without calling OnError.
            auto step = [&](int ok, int code) {
                if (!ok && !stepFailed) {
                    stepFailed = true;
                    m_strErrorText = NameTheOutput(job.LastError(), movie, output);
                    if (code) SendError(code);
                }
                return !stepFailed;
            };
            // CreateJob must come first, because every later step fails without an open job. A
            // negative index fails without calling CreateJob. The destination is set twice: the
            // output first, only to check that its folder exists (the "missing/out.rm" test fails
            // here with E11), then the movie in the stage folder, which is the file actually
            // written.
            if (step(index >= 0 && job.CreateJob(static_cast<unsigned>(index)), kErrJob) &&
                step(job.SetupInputSource(m_Convert.Material()), kErrInput) && step(job.SetupPrefilters(), kErrPrefilters) &&
                step(job.SetupDestination(output) && job.SetupDestination(movie.c_str()), kErrDestination) && step(job.SetupMediaProfile(), 0) &&
                step(job.SetupAudiences(), 0) && step(job.SetupJob(out.name.c_str(), "", "Vastrel"), 0)) {
                if (progress) progress->OnStatus(301);
                // StartEncoding returns 0 both on a failure and on a cancel; the cancel flag tells
                // the two apart.
                if (job.StartEncoding()) {
                    job.Shutdown();
                    std::string why;
                    if (!job.m_bCancelled && !stage.Finish(movie, output, media, m_Convert.DeleteSources(), &why)) {
                        stepFailed = true;
                        m_strErrorText = why;
                        SendError(kErrDestination);
                    }
                } else if (!job.m_bCancelled) {
                    // A real encoding failure records the job's error text, but sends no error
                    // code.
                    step(0, 0);
                }
            }
        }
    }
    // Every path that got past Begin, other than the library failure, ends the stage here.
    stage.End();
    // The movie reaches the output only when complete: a failure or cancel keeps an older one.
    const bool cancelled = job.m_bCancelled != 0;
    if (aviOk && !cancelled && progress) progress->OnFinish(0);
    // 1 only when the material check passed, nothing was cancelled and no step failed.
    return aviOk && !cancelled && !stepFailed ? 1 : 0;
}
