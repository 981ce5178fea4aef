/*
 * Drives one media export from the choice of output to the finished file. ExportMedia picks the
 * output, checks the model and script files and opens the modal progress dialog, whose
 * WM_INITDIALOG starts the render stage. Successive AdvanceExportStage calls move from the wave to
 * the frames to the exporter. The worker reaches the dialog only by posting to the handle held in
 * m_dialog. EndExport deletes the work folder and posts the result that closes the dialog and
 * becomes ExportMedia's answer.
 */
#include "exportcontrol/stages/MediaExport.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "exportcontrol/savedialog/ResourceFormat.h"
#include "exportcontrol/savedialog/ResourceIds.h"
#include "exportcontrol/savedialog/SaveDialog.h"
#include "exportcontrol/stages/DeleteFolderTree.h"
#include "exportcontrol/stages/EncodeOptionDialog.h"
#include "exportcontrol/stages/ExportProgress.h"
#include "exportcontrol/stages/PageTemplate.h"
#include "exportcontrol/stages/RenderProgress.h"
#include "exportcontrol/savedialog/ResourceIds.h"
#include "exportcontrol/stages/UiThreadAviPrompter.h"
#include "exporters/avi/AviSink.h"
#include "platform/fs/VolumeSpace.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/win/Clock.h"
#include "platform/win/Controls.h"
#include "platform/win/Dialog.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"
#include "platform/win/process/Opener.h"

namespace exportcontrol {

namespace win = platform::win;

namespace {
// Messages the worker posts to the progress dialog.
constexpr win::UINT kMsgSetBar = win::WM_APP + 1;   // w: the position
constexpr win::UINT kMsgSetText = win::WM_APP + 2;  // w: the ExprRes text
constexpr win::UINT kMsgEnd = win::WM_APP + 3;      // w: the dialog's result

// stat follows links, so a link to a regular file counts as a file.
bool IsFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// lstat does not follow links, so a link to a folder is not a folder here.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Lower-case hex without a prefix: 255 gives "ff".
std::string Hex(unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", value);
    return buffer;
}

bool HasExporter(short type) {
    return type == kMediaWav || type == kMediaBmp || type == kMediaAvi || type == kMediaWmv ||
           type == kMediaRealMedia || type == kMediaDevice;
}
}  // namespace

// The recorded name fills a 16-byte field that need not be terminated. When it uses 15 or more
// bytes and is a prefix of the mount point, the mount point is shown instead. A mount point longer
// than 60 characters is cut to its first 28, "..." and its last 29, which makes exactly 60.
std::string DiskSpaceDriveName(const char (&recorded)[16], const std::string& mountPoint) {
    const std::string cut(recorded, strnlen(recorded, sizeof recorded));
    // A shorter text is a whole name already.
    if (cut.size() < sizeof recorded - 1 || mountPoint.compare(0, cut.size(), cut) != 0) return cut;
    constexpr size_t kLongest = 60, kHead = 28;
    if (mountPoint.size() <= kLongest) return mountPoint;
    return mountPoint.substr(0, kHead) + "..." + mountPoint.substr(mountPoint.size() - (kLongest - kHead - 3));
}

CMediaExport::CMediaExport(ExportHost& host) : m_host(host) {}

CMediaExport::~CMediaExport() {
    // The kernel first: its worker may still be returning from a progress object.
    m_kernel.reset();
}

void CMediaExport::SetOutputChooser(OutputChooser chooser) { m_chooser = std::move(chooser); }
void CMediaExport::SetKernelFactory(RenderKernelFactory factory) { m_kernelFactory = std::move(factory); }
void CMediaExport::SetAviSinkFactory(AviSinkFactory factory) { m_aviSinkFactory = std::move(factory); }
void CMediaExport::SetStatusObserver(std::function<void(int)> observer) { m_statusObserver = std::move(observer); }
void CMediaExport::SetBarObserver(std::function<void(int)> observer) { m_barObserver = std::move(observer); }

// Created and initialised on first use. If the factory returns null, nothing is stored, so a later
// call tries again.
RenderKernelPort* CMediaExport::GetRenderKernel() {
    if (!m_kernel) {
        m_kernel = m_kernelFactory ? m_kernelFactory() : std::make_unique<RenderKernelPort>();
        if (m_kernel) m_kernel->Init(m_host.Window());
    }
    return m_kernel.get();
}

int CMediaExport::ExportMedia(short type) {
    m_state.pageOpened.store(false);
    if (!m_host.LoadResourceDll()) {
        m_host.SetLastErrorCode(kExportNoResources);
        return 0;
    }
    // Preset to failure, so that every early return below leaves a failure code.
    m_host.SetLastErrorCode(kExportFailed);
    m_state.output.mediaType = type;
    const bool chosen = type == kMediaDevice ? ChooseDeviceOutput()
                        : m_chooser          ? m_chooser(type, m_state.output)
                                             : ShowSaveDialog(m_host, type, m_state.output);
    // The chooser may change the media type, so it is checked again after the choice.
    if (!chosen || !HasExporter(m_state.output.mediaType)) return 0;
    if (!GetRenderKernel()) return 0;
    if (!IsFile(m_host.TjmName()) || !IsFile(m_host.TpsName())) {
        m_host.SetLastErrorCode(kExportNoInput);
        return 0;
    }
    // Cleared so that MakeTempWorkPath makes a fresh work folder and no stale path from an earlier
    // export reaches the kernel.
    m_state.wavePath.clear();
    m_state.framePrefix.clear();
    m_state.workFolder.clear();
    const int result = RunProgressDialog();
    // 2 is EndExport's failure result, and a negative value means the dialog itself failed.
    if (result == 2 || result < 0) return 0;
    // A movie whose web page was opened beside it is written all the same: the host shows
    // its success as for any other movie.
    m_host.SetLastErrorCode(kExportOk);
    return 1;
}

int CMediaExport::RunProgressDialog() {
    return static_cast<int>(win::DialogBoxParam(m_host.Resources(), win::MAKEINTRESOURCE(kDlgProgress),
                                                m_host.Window(), &ProgressDialogProc, reinterpret_cast<win::LPARAM>(this)));
}

win::LRESULT CMediaExport::ProgressDialogProc(win::HWND dialog, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    auto* self = reinterpret_cast<CMediaExport*>(win::GetWindowLongPtr(dialog, win::GWLP_USERDATA));
    switch (msg) {
    case win::WM_INITDIALOG:
        self = reinterpret_cast<CMediaExport*>(l);
        win::SetWindowLongPtr(dialog, win::GWLP_USERDATA, l);
        // Published before the stage starts, so posts from the worker find the dialog.
        self->m_dialog.store(dialog);
        win::SendDlgItemMessage(dialog, kIdProgressBar, win::PBM_SETRANGE, 0, win::MAKELPARAM(0, 100));
        self->m_cancel.store(false);
        self->RunRenderStage();
        return 1;
    case kMsgSetBar:
        if (!self) return 0;
        win::SendDlgItemMessage(dialog, kIdProgressBar, win::PBM_SETPOS, w, 0);
        if (self->m_barObserver) self->m_barObserver(static_cast<int>(w));
        return 1;
    case kMsgSetText:
        if (!self) return 0;
        win::SetDlgItemText(dialog, kIdProgressText, self->m_host.ResourceString(static_cast<int>(w)).c_str());
        if (self->m_statusObserver) self->m_statusObserver(static_cast<int>(w));
        return 1;
    case kMsgEnd:
        // Handled even without self, so the dialog can always close.
        win::EndDialog(dialog, static_cast<win::INT_PTR>(w));
        return 1;
    case win::WM_COMMAND:
        // The cancel button (and Esc) only raise the flag; the running stage ends itself.
        if (self && (win::LOWORD(w) == kIdProgressCancel || win::LOWORD(w) == win::IDCANCEL)) {
            self->m_cancel.store(true);
            return 1;
        }
        return 0;
    }
    return 0;
}

void CMediaExport::SetBar(int position) {
    // PostMessage does not wait, so the worker never blocks on the dialog. Once EndExport has
    // cleared m_dialog, updates are dropped.
    if (win::HWND dialog = m_dialog.load()) win::PostMessage(dialog, kMsgSetBar, static_cast<win::WPARAM>(position), 0);
}

void CMediaExport::SetStatusText(int stringId) {
    if (win::HWND dialog = m_dialog.load()) win::PostMessage(dialog, kMsgSetText, static_cast<win::WPARAM>(stringId), 0);
}

// Makes the work folder once per export, as the temp path plus "/QVMEDIA" and the tick count in
// hex, with mode 0700. It is reused while it exists, and a failed mkdir gives false.
bool CMediaExport::MakeTempWorkPath(const std::string& name, std::string& out) {
    if (!IsFolder(m_state.workFolder)) {
        const std::string temp = platform::io::ProcessTempPath();
        if (temp.empty()) return false;
        const std::string folder = temp + "/QVMEDIA" + Hex(win::GetTickCount());
        if (mkdir(folder.c_str(), 0700) != 0) return false;
        m_state.workFolder = folder;
    }
    out = m_state.workFolder + "/" + name;
    return true;
}

// Wave and bitmap exports write straight to the output and take the whole bar. Movie exports first
// write the wave into the work folder and take the first 30 percent.
void CMediaExport::RunRenderStage() {
    m_stage = 0;
    if (!m_renderProgress) m_renderProgress = std::make_unique<CRenderProgress>(this);
    RenderKernelPort& kernel = *m_kernel;
    kernel.SetProgressInterface(m_renderProgress.get());
    const MediaOutput& out = m_state.output;
    if (!kernel.LoadTjm(m_host.TjmName().c_str()) || !kernel.LoadSource(m_host.TpsName().c_str()) ||
        !kernel.SetAnimation(out.fps, out.width, out.height, 256, 0)) {
        EndExport(2);
        return;
    }
    m_renderProgress->m_nBase = 0;
    int started = 0;
    if (out.mediaType == kMediaWav) {
        m_renderProgress->m_nSpan = 100;
        started = kernel.ExportWave(out.outputPath.c_str(), 0, 1);
    } else if (out.mediaType == kMediaBmp) {
        m_renderProgress->m_nSpan = 100;
        started = kernel.RenderBmp(out.outputPath.c_str(), 1);
    } else {
        m_renderProgress->m_nSpan = 30;
        if (MakeTempWorkPath("qvw" + Hex(win::GetTickCount()) + ".wav", m_state.wavePath))
            started = kernel.ExportWave(m_state.wavePath.c_str(), 0, 1);
    }
    // A stage that fails to start ends the export with 2.
    if (!started) EndExport(2);
}

// Each call moves one stage. From stage 0, wave and bitmap exports end. Movies render frames into
// the work folder with base 30 and span 30. From stage 1, the exporter runs with base 60 and span
// 40, for example. Later calls do nothing.
void CMediaExport::AdvanceExportStage() {
    const int old = m_stage++;
    const short type = m_state.output.mediaType;
    if (old == 0) {
        if (type == kMediaWav || type == kMediaBmp) {
            EndExport(1);
            return;
        }
        m_renderProgress->m_nBase += m_renderProgress->m_nSpan;
        m_renderProgress->m_nSpan = 30;
        if (!MakeTempWorkPath("qvb" + Hex(win::GetTickCount()) + "-", m_state.framePrefix) ||
            !m_kernel->RenderBmp(m_state.framePrefix.c_str(), 1))
            EndExport(2);
        return;
    }
    if (old == 1) {
        if (!m_exportProgress) {
            m_exportProgress = std::make_unique<CExportProgress>(this);
            m_exportProgress->m_nBase = m_renderProgress->m_nBase + m_renderProgress->m_nSpan;
            m_exportProgress->m_nSpan = 100 - m_exportProgress->m_nBase;
        }
        int result = 1;
        if (type == kMediaAvi) result = ExportAvi();
        else if (type == kMediaWmv) result = ExportWmv();
        else if (type == kMediaRealMedia) result = ExportRealMedia();
        else if (type == kMediaDevice) result = ExportMovDevice();
        // The exporter stages report success as 1; anything else fails the export.
        EndExport(result == 1 ? 1 : 2);
    }
}

void CMediaExport::EndExport(int result) {
    if (!m_state.workFolder.empty()) DeleteFolderTree(m_state.workFolder);
    // exchange lets only the first EndExport post kMsgEnd, even when several stages end.
    if (win::HWND dialog = m_dialog.exchange(nullptr)) win::PostMessage(dialog, kMsgEnd, static_cast<win::WPARAM>(result), 0);
}

int CMediaExport::ExportAvi() {
    std::unique_ptr<CAviSink> made = m_aviSinkFactory ? m_aviSinkFactory() : std::make_unique<CAviSink>();
    // AVI passes 0 for deleteSources, while the other exporters pass 1.
    if (!made || RunExporter(*made, 0) < 0) return 0;
    UiThreadAviPrompter prompter(m_host);
    return made->Export(ProgressDialog(), m_state.output.outputPath.c_str());
}

// Reports the larger of the two shortfalls. The need is shown in whole MiB, so 5,242,880 bytes
// shows as 5. For the output, the folder is the path up to its last '/'; a path without '/' gives
// an empty folder and no mount point. Any answer but Cancel returns 1, and RunExporter then checks
// the space again.
int CMediaExport::AskForDiskSpace(const MEDIASPACEINFO* info) {
    if (!info) return 0;
    const bool work = info->llWorkShortfall > info->llOutputShortfall;
    const int64_t need = (work ? info->llWorkNeed : info->llOutputNeed) / 1048576;
    const std::string& path = work ? m_state.workFolder : m_state.output.outputPath;
    std::string folder = work ? path : path.substr(0, path.find_last_of('/') + 1);
    const std::string mountPoint = folder.empty() ? std::string() : platform::fs::QueryVolume(folder).mountPoint;
    const std::string drive = DiskSpaceDriveName(work ? info->szWorkDrive : info->szOutputDrive, mountPoint);
    const std::string text = FormatResource(m_host.ResourceString(kStrDiskSpace), {std::to_string(need), drive});
    return m_host.Box(ProgressDialog(), text, m_host.ResourceString(kStrCaption), win::MB_RETRYCANCEL) != win::IDCANCEL
               ? 1
               : 0;
}

int CMediaExport::WriteHtmlPage(const std::string& page, const std::string& templateName, const char* text1,
                                const char* text2, const char* text3, int open) {
    struct stat st {};
    // An existing page with no write bit for anyone is refused with a message rather than
    // overwritten.
    if (stat(page.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) {
        m_host.ShowResourceMessageFromAnyThread(kStrPageReadOnly, m_host.Window());
        return 0;
    }
    std::vector<uint8_t> bytes;
    // The template is read from the install folder and may be at most 16 MiB.
    if (!platform::io::ReadFileBytes(m_host.MakeInstallPath(templateName), bytes, nullptr, uint64_t(16) << 20)) return 0;
    const std::string text = ExpandPageTemplate(std::string(bytes.begin(), bytes.end()), text1, text2, text3);
    if (!platform::io::WriteFileAtomically(
            page, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size())))
        return 0;
    // pageOpened is set only when the page was opened; ExportMedia clears it at the start of each
    // export.
    if (open && win::OpenDocument(page)) m_state.pageOpened.store(true);
    return 1;
}

int CMediaExport::ChooseEncodeOption(int* index) {
    int answer = 0;
    // The dialog runs on the UI thread, owned by the progress dialog, while the worker waits for
    // its answer of 1 or 0.
    m_host.RunOnUiThread([&] { answer = CEncodeOptionDialog(m_host, m_state).DoModal(ProgressDialog(), index); });
    return answer;
}

}  // namespace exportcontrol
