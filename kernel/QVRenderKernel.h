#pragma once
// The render kernel library's one exported class: load a model and a voice source, set
// the frame rate and size, and render numbered BMP frames, a GIF, a wave or an AMR file.
// Long outputs run as a job on one worker thread and end with OnFinish on the progress
// interface. Every operation answers 0 when the kernel has no job (before Init).
#include <cstdint>

#include "common/ProgressInterface.h"

#define QVRK_API __attribute__((visibility("default")))

namespace kernel {
class CRenderJob;
}

class QVRK_API CQVRenderKernel {
public:
    CQVRenderKernel();   // takes the next instance id; no job yet
    ~CQVRenderKernel();  // destroys the job (cancelling and joining its worker)
    // One kernel owns one job: it is neither copied nor assigned.
    CQVRenderKernel(const CQVRenderKernel&) = delete;
    CQVRenderKernel& operator=(const CQVRenderKernel&) = delete;

    // Builds the CELP coder's tables (held until the kernel goes) and creates the job (a
    // second call cancels and frees the old one first): its temporary folder, a 256 x 256
    // renderer context and the built-in scene. 1 ready, 0 failed.
    int Init(void* instance, void* owner);
    int LoadTjm(char* path);
    // Why the last LoadTjm failed: the file and what its reader found; "" after a success
    // or before Init.
    const char* GetModelError() const;
    int LoadTps(const char* path);
    // A raw Dialogic ADPCM voice (6000 Hz, 4-bit) through an 8000 Hz wave in the private
    // folder, which is deleted afterwards; then as LoadWav.
    int LoadVox(const char* path);
    int LoadWav(const char* path);
    // ".tps", ".vox" or ".wav" (without regard to case); anything else 0.
    int LoadSource(const char* path);
    // Why the last LoadTps, LoadWav, LoadVox or LoadSource failed: what is wrong and where
    // (for a wave, a missing lip-sync data folder names the folder looked for); "" after a
    // success or before Init.
    const char* GetSourceError() const;
    int SetAnimation(int fps, int width, int height, int colours, int force);
    int RenderBmp(const char* path, int async);
    // Nonzero: RenderBmp's folder is a staging folder of the caller's own that nobody sees
    // until it takes the output's place whole, so the frames are written straight under
    // their names (no temporary file for each). They are flushed to the disk together
    // once the last one is written, staged or not.
    int SetFramesStaged(int staged);
    // Whether RenderBmp to `path` could write every frame: as many as four-digit names allow,
    // with room for them on the volume. Asked before any output is written, so that a job
    // refused for its frames writes nothing; 0 with GetJobError's reason when not.
    int CheckBmp(const char* path);
    int RenderGif(const char* path, int ignored);
    int GetVisualCount();
    int OptimizeGif(const char* path);
    int SaveTps(const char* path);
    int SaveAmr(const char* path, int async);
    int ExportWave(const char* path, int forAmr, int async);
    int SetProgressInterface(CProgressInterface* progress);
    // Why the last RenderBmp, RenderGif, ExportWave or SaveAmr failed, when the work knows
    // (a GIF that cannot be written names the file and the reason); "" otherwise. Read it
    // once the job has finished.
    const char* GetJobError() const;
    // Seeds the blinks and idle motion, so that a rendering can be repeated exactly.
    int SetRandomSeed(unsigned seed);

    int InstanceId() const { return m_nInstance; }

private:
    kernel::CRenderJob* m_pJob = nullptr;
    const void* m_pSceneData = nullptr;
    int32_t m_nSceneSize = 0;
    int32_t m_nInstance = 0;
    bool m_bCelpTables = false;  // one CelpInitTables is held
};
