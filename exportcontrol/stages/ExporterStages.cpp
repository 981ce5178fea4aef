// The exporter stages after the AVI one: WMV and RealMedia with their web pages, and the
// device movie. Each runs on the kernel's worker with the frames and the voice of this
// export and hands its sources to the exporter for deletion.
#include <string>

#include "exportcontrol/stages/ExportProgress.h"
#include "exportcontrol/stages/MediaExport.h"
#include "exportcontrol/stages/RenderKernelPort.h"
#include "exporters/hrm/HrmSink.h"
#include "exporters/mov/MovSink.h"
#include "exporters/wmv/WmvSink.h"

namespace exportcontrol {

namespace {

// The output's file name with its extension, without the folder (either separator).
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The output with ".html" in place of its extension.
std::string PagePathOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + ".html";
}

}  // namespace

template <class Sink>
int CMediaExport::RunExporter(Sink& sink, int deleteSources) {
    const MediaOutput& out = m_state.output;
    MEDIAINFO info;
    info.lpszFrameName = m_state.framePrefix.c_str();
    info.lpszWaveName = m_state.wavePath.c_str();
    info.nFrameRate = out.fps;
    info.nWidth = out.width;
    info.nHeight = out.height;
    info.nFrameCount = m_kernel->GetVisualCount();
    info.nOption = 1;
    sink.SetMediaInfo(&info);
    sink.SetupWorkingDirectory((m_state.workFolder + "/").c_str(), deleteSources);
    sink.RegistProgress(m_exportProgress.get());
    for (;;) {
        MEDIASPACEINFO space = sink.CheckSpace(out.outputPath.c_str());
        if (!space.bShortOfSpace) break;
        if (!AskForDiskSpace(&space)) {
            m_host.SetLastErrorCode(kExportFailed);
            return -1;
        }
    }
    return 0;
}

template int CMediaExport::RunExporter<CAviSink>(CAviSink& sink, int deleteSources);

int CMediaExport::ExportWmv() {
    const std::string output = m_state.output.outputPath;
    CWmvSink sink;
    sink.InstallProfile(m_host.MakeInstallPath("Profile").c_str());
    if (RunExporter(sink, 1) < 0) return 0;
    const int result = sink.Export(ProgressDialog(), output.c_str());
    if (result == 1 && m_state.makeWebPage) {
        const std::string name = FileNameOf(output);
        WriteHtmlPage(PagePathOf(output), "wmv.html", name.c_str(), name.c_str(), nullptr, m_state.openWebPage);
    }
    return result;
}

int CMediaExport::ExportRealMedia() {
    const MediaOutput out = m_state.output;
    CHrmSink sink;
    sink.InstallProfile(m_host.MakeInstallPath("Realbin").c_str());
    if (RunExporter(sink, 1) < 0) return 0;
    const int result = sink.Export(ProgressDialog(), out.outputPath.c_str());
    if (result == 1 && m_state.makeWebPage) {
        const std::string width = std::to_string(out.width), height = std::to_string(out.height);
        const std::string name = FileNameOf(out.outputPath);
        WriteHtmlPage(PagePathOf(out.outputPath), "rm.html", width.c_str(), height.c_str(), name.c_str(),
                      m_state.openWebPage);
    }
    return result;
}

int CMediaExport::ExportMovDevice() {
    CMovSink sink;
    if (RunExporter(sink, 1) < 0) return 0;
    return sink.ExportDevice(ProgressDialog(), m_state.output.outputPath.c_str(), m_state.deviceProfile.c_str(),
                             m_state.deviceSection.c_str(), m_state.deviceThumbnail);
}

}  // namespace exportcontrol
