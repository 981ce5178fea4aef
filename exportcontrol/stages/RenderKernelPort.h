#pragma once
// The export's view of the render kernel: the operations the stages use, forwarded to a
// CQVRenderKernel. The export makes its kernel through a factory, so that tests can put a
// derived port in its place that fails or cancels where they want.
#include <functional>
#include <memory>

#include "common/ProgressInterface.h"
#include "platform/win/WinTypes.h"

class CQVRenderKernel;

namespace exportcontrol {

class RenderKernelPort {
public:
    RenderKernelPort();
    virtual ~RenderKernelPort();
    RenderKernelPort(const RenderKernelPort&) = delete;
    RenderKernelPort& operator=(const RenderKernelPort&) = delete;

    virtual int Init(platform::win::HWND owner);
    virtual int SetProgressInterface(CProgressInterface* progress);
    virtual int LoadTjm(const char* path);
    virtual int LoadSource(const char* path);
    virtual int SetAnimation(int fps, int width, int height, int colours, int force);
    virtual int ExportWave(const char* path, int intermediate, int async);
    virtual int RenderBmp(const char* path, int async);
    virtual int GetVisualCount();

    CQVRenderKernel& Kernel() { return *m_kernel; }

private:
    std::unique_ptr<CQVRenderKernel> m_kernel;
};

using RenderKernelFactory = std::function<std::unique_ptr<RenderKernelPort>()>;

}  // namespace exportcontrol
