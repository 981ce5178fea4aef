#pragma once
// ExportMedia: from the control's model and script to a sound file, numbered frames or a
// movie. After the save dialog, a modal progress dialog runs up to three stages on the
// render kernel's worker: the wave, the frames and the exporter; each starts from the
// previous one's OnFinish and the last one ends the dialog.
//
// Threads: ExportMedia runs on the UI thread and returns when the dialog ends. The worker
// never touches a window: bar and text changes are posted to the dialog, the option
// dialog and the boxes run on the UI thread through the host, and the dialog is ended
// with EndDialog. The cancel flag is an atomic set by the dialog's cancel button.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "common/MediaInfo.h"
#include "exportcontrol/stages/ExportHost.h"
#include "exportcontrol/stages/MediaExportState.h"
#include "exportcontrol/stages/RenderKernelPort.h"

class CAviSink;

namespace exportcontrol {

class CRenderProgress;
class CExportProgress;

// The drive the free-space question names: the record holds at most 15 characters of it;
// when it holds 15 and the mount point of the folder the record speaks of begins with them,
// the whole mount point (a very long one with "..." in its middle), else the record's text.
std::string DiskSpaceDriveName(const char (&recorded)[16], const std::string& mountPoint);

class CMediaExport {
public:
    explicit CMediaExport(ExportHost& host);
    ~CMediaExport();  // deletes the kernel (joining its worker) and the progress objects
    CMediaExport(const CMediaExport&) = delete;
    CMediaExport& operator=(const CMediaExport&) = delete;

    // TRUE when the export ran to its end (a movie whose web page was opened too); the
    // host's last-error code tells the rest.
    int ExportMedia(short type);

    // How the output is chosen: by default the media save dialog. Tests answer it.
    using OutputChooser = std::function<bool(short type, MediaOutput& output)>;
    void SetOutputChooser(OutputChooser chooser);
    // Where the kernel comes from (before the first export): by default a plain port over
    // CQVRenderKernel.
    void SetKernelFactory(RenderKernelFactory factory);
    // Where the AVI stage's exporter comes from: by default a plain CAviSink.
    using AviSinkFactory = std::function<std::unique_ptr<CAviSink>()>;
    void SetAviSinkFactory(AviSinkFactory factory);
    // Called on the UI thread with every position the bar shows.
    void SetBarObserver(std::function<void(int)> observer);
    // Called on the UI thread with every ExprRes text the status line shows.
    void SetStatusObserver(std::function<void(int)> observer);

    // The control's kernel, made and initialised over the control's window at the first call.
    RenderKernelPort* GetRenderKernel();

    // The stages (worker thread, except the first, which the dialog's initialisation runs).
    void RunRenderStage();
    void AdvanceExportStage();
    void EndExport(int result);
    int ExportAvi();
    int ExportWmv();
    int ExportRealMedia();
    int ExportMovDevice();
    // TRUE to ask the exporter again, FALSE to give up.
    int AskForDiskSpace(const MEDIASPACEINFO* info);
    // Writes the page from the install folder's template with %1, %2 and %3 replaced by the
    // HTML-escaped texts (null counts as empty) and opens it when asked.
    int WriteHtmlPage(const std::string& page, const std::string& templateName, const char* text1,
                      const char* text2, const char* text3, int open);
    // out = work folder + "/" + name; the folder "QVMEDIA<tick>" is made in the temporary
    // folder when there is none yet. False when it cannot be made.
    bool MakeTempWorkPath(const std::string& name, std::string& out);

    // For the progress objects (any thread).
    bool CancelRequested() const { return m_cancel.load(); }
    void SetBar(int position);
    void SetStatusText(int stringId);
    // The exporter's option dialog, run on the UI thread; 1 OK (index updated), 0 cancel.
    int ChooseEncodeOption(int* index);
    platform::win::HWND ProgressDialog() const { return m_dialog.load(); }

    ExportHost& Host() { return m_host; }
    MediaExportState& State() { return m_state; }
    CRenderProgress* RenderProgress() { return m_renderProgress.get(); }
    CExportProgress* ExportProgress() { return m_exportProgress.get(); }

    // The progress dialog's procedure (the dialog's parameter is this export).
    static platform::win::LRESULT ProgressDialogProc(platform::win::HWND dialog, platform::win::UINT msg,
                                                     platform::win::WPARAM w, platform::win::LPARAM l);

private:
    int RunProgressDialog();
    // The device dialog and its checks; true when a movie on a card (or a folder) is chosen.
    bool ChooseDeviceOutput();
    // The steps every exporter stage shares before its Export call: media info, working
    // folder, progress and the disk-space question. -1 when the user gave up for space.
    template <class Sink>
    int RunExporter(Sink& sink, int deleteSources);

    ExportHost& m_host;
    MediaExportState m_state;
    OutputChooser m_chooser;
    RenderKernelFactory m_kernelFactory;
    AviSinkFactory m_aviSinkFactory;
    std::function<void(int)> m_barObserver;
    std::function<void(int)> m_statusObserver;
    std::unique_ptr<RenderKernelPort> m_kernel;
    std::unique_ptr<CRenderProgress> m_renderProgress;
    std::unique_ptr<CExportProgress> m_exportProgress;
    std::atomic<platform::win::HWND> m_dialog{nullptr};
    std::atomic<bool> m_cancel{false};
    int m_stage = 0;  // worker only
};

}  // namespace exportcontrol
