/*
 * Implements the exported kernel as a thin front over one CRenderJob. Init frees any earlier job
 * and builds the CELP tables once per kernel. It then creates a job with the kernel's instance id,
 * passes it the owner, calls InitPlayer, and answers 1 only with a 256 x 256 context and non-empty
 * scene data. Every other member forwards to the job, answering 0 (or "" for the error getters)
 * while m_pJob is null.
 */
#include "kernel/QVRenderKernel.h"

#include <cstring>
#include <new>
#include <strings.h>

#include "kernel/job/InstanceCounter.h"
#include "kernel/job/RenderJob.h"
#include "platform/diag/Diagnostics.h"
#include "scriptfile/celp/Celp.h"

using kernel::CRenderJob;

// The id is drawn once here, so every job a later Init creates carries the same one.
CQVRenderKernel::CQVRenderKernel() : m_nInstance(kernel::NextInstanceId()) {}

CQVRenderKernel::~CQVRenderKernel() {
    delete m_pJob;
    // The tables are freed only when this kernel's CelpInitTables succeeded.
    if (m_bCelpTables) CelpFreeTables();
}

int CQVRenderKernel::Init(void* /*instance*/, void* owner) {
    // A second Init: the old job is cancelled and freed first.
    delete m_pJob;
    // Cleared at once, so a failed allocation leaves no pointer to the freed job and no stale
    // scene fields.
    m_pJob = nullptr;
    m_pSceneData = nullptr;
    m_nSceneSize = 0;

    // The CELP tables serve every codec-2 voice the kernel decodes or encodes.
    if (!m_bCelpTables) m_bCelpTables = CelpInitTables() == kCelpOk;

    m_pJob = new (std::nothrow) CRenderJob(m_nInstance, kernel::MakeJobServices());
    if (!m_pJob) return 0;
    m_pJob->SetOwner(owner);
    m_pJob->InitPlayer();
    // On this failure and the next, the job stays in m_pJob, so the forwarders still reach it.
    if (!m_pJob->CreateContext(256, 256)) {
        platform::diag::Print("Unable to initialize RK !\n");
        return 0;
    }
    const auto scene = m_pJob->SceneData();
    if (scene.empty()) {
        platform::diag::Print("Unable to load scn resource !\n");
        return 0;
    }
    m_pSceneData = scene.data();
    m_nSceneSize = static_cast<int32_t>(scene.size());
    m_pJob->SetIdleMode(0);
    return 1;
}

int CQVRenderKernel::LoadTjm(char* path) { return m_pJob ? m_pJob->LoadTjm(path) : 0; }
int CQVRenderKernel::LoadTps(const char* path) { return m_pJob ? m_pJob->LoadTps(path) : 0; }
int CQVRenderKernel::LoadVox(const char* path) { return m_pJob ? m_pJob->LoadVox(path) : 0; }
int CQVRenderKernel::LoadWav(const char* path) { return m_pJob ? m_pJob->LoadWav(path) : 0; }

int CQVRenderKernel::LoadSource(const char* path) {
    // A null path answers 0 without setting a source error.
    if (!m_pJob || !path) return 0;
    const char* dot = std::strrchr(path, '.');
    // Only the text after the last dot counts, and case is ignored: "clip.WAV" goes to LoadWav,
    // while "a.tps/voice" has its dot in a folder name and gets the error.
    if (dot && !strcasecmp(dot, ".tps")) return LoadTps(path);
    if (dot && !strcasecmp(dot, ".vox")) return LoadVox(path);
    if (dot && !strcasecmp(dot, ".wav")) return LoadWav(path);
    m_pJob->SetSourceError(std::string(path) + ": not a .tps, .vox or .wav file");
    return 0;
}

const char* CQVRenderKernel::GetSourceError() const { return m_pJob ? m_pJob->SourceError().c_str() : ""; }
const char* CQVRenderKernel::GetModelError() const { return m_pJob ? m_pJob->ModelError().c_str() : ""; }
const char* CQVRenderKernel::GetJobError() const { return m_pJob ? m_pJob->JobError().c_str() : ""; }

int CQVRenderKernel::SetAnimation(int fps, int width, int height, int colours, int force) {
    return m_pJob ? m_pJob->SetAnimation(fps, width, height, colours, force) : 0;
}
int CQVRenderKernel::RenderBmp(const char* path, int async) { return m_pJob ? m_pJob->RenderBmp(path, async) : 0; }
// Any nonzero argument stages the frames; the answer is 1 whenever a job exists.
int CQVRenderKernel::SetFramesStaged(int staged) { return m_pJob ? (m_pJob->SetFramesStaged(staged != 0), 1) : 0; }
int CQVRenderKernel::CheckBmp(const char* path) { return m_pJob ? m_pJob->CheckBmp(path) : 0; }
int CQVRenderKernel::RenderGif(const char* path, int) { return m_pJob ? m_pJob->RenderGif(path) : 0; }
int CQVRenderKernel::GetVisualCount() { return m_pJob ? m_pJob->GetVisualCount() : 0; }
int CQVRenderKernel::OptimizeGif(const char* path) { return m_pJob ? m_pJob->OptimizeGif(path) : 0; }
int CQVRenderKernel::SaveTps(const char* path) { return m_pJob ? m_pJob->SaveTps(path) : 0; }
int CQVRenderKernel::SaveAmr(const char* path, int async) { return m_pJob ? m_pJob->SaveAmr(path, async) : 0; }
int CQVRenderKernel::ExportWave(const char* path, int forAmr, int async) {
    return m_pJob ? m_pJob->ExportWave(path, forAmr, async) : 0;
}
int CQVRenderKernel::SetRandomSeed(unsigned seed) { return m_pJob ? (m_pJob->SetRandomSeed(seed), 1) : 0; }
int CQVRenderKernel::SetProgressInterface(CProgressInterface* progress) {
    if (!m_pJob) return 0;
    m_pJob->SetProgressInterface(progress);
    return 1;
}
