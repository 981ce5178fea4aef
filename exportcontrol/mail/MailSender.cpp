/*
 * Runs the mail export on a worker thread while the calling thread keeps dispatching its window
 * messages through WaitForWorker; the worker wakes it with a posted WM_NULL when it is done.
 * SendMailThread builds the attachment, fills a CMapiMail message and shows it. Types 3 and 4
 * build a package executable; the other types pack the script into a container, embed it as base64
 * in HTML pages and attach a page. With packType 1 the attachment is first wrapped in a cabinet.
 * Each working file is recorded in kept_ under keptLock_ and deleted only by the destructor, so
 * the mail program can still read it after SendMail returns. saved_ carries the path of a mail
 * saved instead of shown back to SendMail, which tells the user.
 */
#include "exportcontrol/mail/MailSender.h"

#include "exportcontrol/mail/MapiMail.h"
#include "exportcontrol/pages/ContainerPack.h"
#include "exportcontrol/pages/EncodeText.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"

#include <unistd.h>

namespace exportcontrol::mail {
namespace {

using namespace exportcontrol::pages;
using namespace platform::win;

// The script's file name without folder and extension: the name the recipient sees.
std::string ScriptStem(const std::string& tpsPath) {
    // The stem comes from the name part alone, e.g. "/x/Hello.tps" gives "Hello"; a name with
    // nothing left falls back to "message".
    std::string folder, name;
    SplitFolderAndName(tpsPath, folder, name, false);
    const size_t dot = name.rfind('.');
    // dot > 0 keeps a name that starts with its only dot, so ".tps" stays ".tps" instead of
    // becoming empty.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? std::string("message") : name;
}

}  // namespace

// Joins first, so a running worker cannot still be writing or recording files while they are
// unlinked.
MailSender::~MailSender() {
    if (worker_.joinable()) worker_.join();
    for (const std::string& path : kept_) unlink(path.c_str());
}

// Locked because the worker calls this while another thread may read keptFiles; a path kept twice
// is listed once, so the destructor unlinks it once.
void MailSender::Keep(const std::string& path) {
    std::lock_guard<std::mutex> hold(keptLock_);
    for (const std::string& k : kept_)
        if (k == path) return;
    kept_.push_back(path);
}

std::string MailSender::savedMail() const {
    std::lock_guard<std::mutex> hold(keptLock_);
    return saved_;
}

std::vector<std::string> MailSender::keptFiles() const {
    std::lock_guard<std::mutex> hold(keptLock_);
    return kept_;
}

// WorkingFilesLock is held for the whole build because several working-file names (_qvpk1224.*)
// are fixed and would otherwise be shared. Types other than 1 make the message in simple mode.
bool MailSender::SendMailThread(const MailRequest& r) {
    std::lock_guard<std::recursive_mutex> hold(WorkingFilesLock());
    CMapiMail mail(r.type != 1);
    // Copies the saved-mail path under keptLock_, because savedMail() may be read from another
    // thread while the worker runs.
    auto show = [&] {
        const bool shown = mail.ShowMessage(r.window);
        std::lock_guard<std::mutex> keep(keptLock_);
        saved_ = mail.savedMail();
        return shown;
    };
    const std::string stem = ScriptStem(r.page.tpsPath);
    // Type 1 gets a cabinet named after the script; the other types use the fixed working name. An
    // empty path means no working folder could be had, and nothing is sent.
    const std::string cab = WorkingFilePath(r.type == 1 ? stem + ".cab" : "_qvpk1224.cab");
    if (cab.empty()) return false;
    // Unlinks any cabinet left from an earlier mail before writing, and keeps the new one only
    // once it was written. The recipient sees it as stem.cab whatever the working name was.
    auto attachCabinet = [&](const std::string& source, const std::string& inner) {
        if (!r.packagers.writeCabinet) return false;
        unlink(cab.c_str());
        if (!r.packagers.writeCabinet(source, inner, cab)) return false;
        Keep(cab);
        return mail.AddAttachment(stem + ".cab", cab);
    };
    // The package types log on and open the outbox before the executable is built, so a failing
    // mail setup stops before the build. A missing builder for the type fails the mail too.
    if (r.type == 3 || r.type == 4) {
        const std::string exe = WorkingFilePath("_qvpk1224.exe");
        const auto& build = r.type == 3 ? r.packagers.packExe : r.packagers.exportFrame;
        unlink(exe.c_str());
        if (!build || !mail.Logon(r.window, 49) || !mail.OpenDefaultStore(r.window) || !mail.OpenOutbox() ||
            !mail.GetSentMailEntryId() || !build(exe))
            return false;
        Keep(exe);
        if (!mail.CreateMessage() || !mail.SetPlainBody(" ")) return false;
        if (!r.subject.empty() && !mail.SetSubject(r.subject)) return false;
        // With packType 1 the executable goes into the cabinet under stem.exe; otherwise it is
        // attached directly under that name.
        const bool attached = r.packType == 1 ? attachCabinet(exe, stem + ".exe") : mail.AddAttachment(stem + ".exe", exe);
        return attached && show();
    }
    const std::string container = WorkingFilePath("_qvpk1224.qvm");
    const std::string page = WorkingFilePath("_qvpk1224.html");
    std::string encoded, body, attachment;
    // The container packs the .tjm and .tps together and is read back as base64 for embedding in
    // the pages; either step failing ends the mail before logon.
    if (!PackTJM(r.page.tjmPath, r.page.tpsPath, container) ||
        !ReadFileAsBase64(container, encoded))
        return false;
    Keep(container);
    if (!mail.Logon(r.window, 49) || !mail.OpenDefaultStore(r.window) || !mail.OpenOutbox() ||
        !mail.GetSentMailEntryId())
        return false;
    // Two pages come from two templates: the mhtml.htm result becomes the HTML body, and the
    // atthtml.htm result (flag true) becomes the attachment text.
    if (!BuildPage(r.page, "mhtml.htm", page, encoded, false, body) ||
        !BuildPage(r.page, "atthtml.htm", page, encoded, true, attachment))
        return false;
    Keep(page);
    if (!mail.CreateMessage()) return false;
    // Only type 1 gets the HTML body, together with a plain-text alternative; the other types get
    // a single-space plain body.
    if (r.type == 1) {
        if (!mail.SetBody(body, "Parlamo message")) return false;
    } else if (!mail.SetPlainBody(" ")) {
        return false;
    }
    if (!r.subject.empty() && !mail.SetSubject(r.subject)) return false;
    bool attached;
    // Type 1 runs in extended mode, where CMapiMail ignores the alternative name and path, so the
    // .qvm container itself is attached; in simple mode the .html page would take its place.
    if (r.packType == 1)
        attached = attachCabinet(page, stem + ".html");
    else if (r.type == 1)
        attached = mail.AddAttachment(stem + ".qvm", container, stem + ".html", page);
    else
        attached = mail.AddAttachment(stem + ".html", page);
    return attached && show();
}

// Drains every queued message before looking at `done`, then blocks in WaitMessage. Because the
// worker posts WM_NULL after setting `done`, the wait always ends. A WM_QUIT is not dispatched but
// remembered with its code and posted again after the loop, so the application still quits once
// the worker has finished.
int WaitForWorker(const std::atomic<bool>& done) {
    bool quit = false;
    int quitCode = 0;
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                continue;
            }
            DispatchMessage(&msg);
        }
        if (done.load()) break;
        WaitMessage();
    }
    if (quit) PostQuitMessage(quitCode);
    return 1;
}

bool MailSender::SendMail(const MailRequest& request) {
    // A finished worker from an earlier call is joined first; assigning a new thread to a
    // still-joinable std::thread would terminate the program.
    if (worker_.joinable()) worker_.join();
    // Cleared so that a saved mail from an earlier call does not trigger the notice again.
    saved_.clear();
    std::atomic<bool> done{false};
    bool result = false;
    const DWORD waiter = GetCurrentThreadId();
    // `done`, `result` and `request` are captured by reference; they stay alive because the worker
    // is joined below before this function returns.
    worker_ = std::thread([&] {
        result = SendMailThread(request);
        done.store(true);
        // Wakes the waiting thread out of WaitMessage once `done` has been stored.
        PostThreadMessage(waiter, WM_NULL, 0, 0);
    });
    WaitForWorker(done);
    worker_.join();
    // The notice is shown on the calling thread after the worker has ended, and only when the mail
    // was saved rather than shown.
    if (result && !saved_.empty()) ShowSavedMailNotice(request.window, saved_);
    return result;
}

}  // namespace exportcontrol::mail
