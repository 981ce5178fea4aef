/*
 * Each virtual forwards to the CQVRenderKernel the port owns from its construction. A derived port
 * can override any of them while Kernel() still reaches the real kernel.
 */
#include "exportcontrol/stages/RenderKernelPort.h"

#include <string>

#include "kernel/QVRenderKernel.h"

namespace exportcontrol {

RenderKernelPort::RenderKernelPort() : m_kernel(std::make_unique<CQVRenderKernel>()) {}
RenderKernelPort::~RenderKernelPort() = default;

// The kernel gets a null first argument and the control's window as owner.
int RenderKernelPort::Init(platform::win::HWND owner) { return m_kernel->Init(nullptr, owner); }
int RenderKernelPort::SetProgressInterface(CProgressInterface* progress) {
    return m_kernel->SetProgressInterface(progress);
}
int RenderKernelPort::LoadTjm(const char* path) {
    // A null path becomes an empty string here. LoadSource, by contrast, hands its path on
    // unchanged, null included.
    std::string copy = path ? path : "";
    return m_kernel->LoadTjm(copy.data());
}
int RenderKernelPort::LoadSource(const char* path) { return m_kernel->LoadSource(path); }
int RenderKernelPort::SetAnimation(int fps, int width, int height, int colours, int force) {
    return m_kernel->SetAnimation(fps, width, height, colours, force);
}
int RenderKernelPort::ExportWave(const char* path, int intermediate, int async) {
    return m_kernel->ExportWave(path, intermediate, async);
}
int RenderKernelPort::RenderBmp(const char* path, int async) { return m_kernel->RenderBmp(path, async); }
int RenderKernelPort::GetVisualCount() { return m_kernel->GetVisualCount(); }

}  // namespace exportcontrol
