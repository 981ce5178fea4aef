#pragma once
// The seam between a job and the work of its outputs (posing and drawing frames with the
// face scene, capturing and writing them, the GIF, wave and AMR writers). The frames and
// outputs work implements it; until then UnavailableJobWork fails every step.
//
// The job begins each stage (status code and budget) before calling a step; a step reports
// its share through CRenderJob::ReportStep and stops (answering failure) when that says
// the job was cancelled.
#include <memory>
#include <string>

namespace kernel {

class CRenderJob;

class JobWork {
public:
    // Frames captured for a GIF, owned by the caller until WriteGif.
    class FrameList {
    public:
        virtual ~FrameList() = default;
    };

    virtual ~JobWork() = default;
    // Numbered 24-bit BMP frames named from `path`.
    virtual bool RenderFrames(CRenderJob& job, const std::string& path) = 0;
    // Whether RenderFrames could write its frames to `path` (their count within the frame
    // names, room for them on the volume); false with the job's error set when not.
    virtual bool CheckFrames(CRenderJob&, const std::string&) { return true; }
    // The frames as images for a GIF; null on failure.
    virtual std::unique_ptr<FrameList> RenderFrameList(CRenderJob& job) = 0;
    virtual bool WriteGif(CRenderJob& job, const std::string& path, FrameList& frames) = 0;
    // The voice as a PCM wave file; forAmr: the 8000 Hz intermediate form.
    virtual bool WriteWave(CRenderJob& job, const std::string& path, bool forAmr) = 0;
    virtual bool RunAmrConverter(CRenderJob& job, const std::string& amrPath, int mode, const std::string& wavePath) = 0;
    virtual int OptimizeGif(CRenderJob& job, const std::string& path) = 0;
};

std::unique_ptr<JobWork> MakeUnavailableJobWork();
// Frames through the face scene and renderer, BMP files and the wave file.
std::unique_ptr<JobWork> MakeFrameJobWork();

}  // namespace kernel
