#pragma once
// Prepares a talking message as a mail attachment on a worker thread and opens it as a
// new mail, while the calling thread keeps dispatching its window messages.
#include "exportcontrol/pages/PageExport.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace exportcontrol::mail {

// The package builders and the cabinet writer live elsewhere; the control hands them in.
struct MailPackagers {
    // The self-running package (type 3) or the frame package (type 4) into `path`.
    std::function<bool(const std::string& path)> packExe;
    std::function<bool(const std::string& path)> exportFrame;
    // One file `source` stored as `innerName` in the cabinet `cabPath`.
    std::function<bool(const std::string& source, const std::string& innerName, const std::string& cabPath)>
        writeCabinet;
};

struct MailRequest {
    int type = 0;      // 3 package, 4 frame package, 1 page with HTML body, others page
    int packType = 0;  // 1: the attachment goes into a cabinet
    std::string subject;
    pages::PageInputs page;
    MailPackagers packagers;
    void* window = nullptr;
};

class MailSender {
public:
    MailSender() = default;
    // Waits for a worker still running, then deletes the kept attachment files.
    ~MailSender();
    MailSender(const MailSender&) = delete;
    MailSender& operator=(const MailSender&) = delete;

    // Runs SendMailThread on a worker and waits for it (WaitForWorker). False when the
    // attachment or page could not be built or no mail program could be started.
    bool SendMail(const MailRequest& request);

    // The worker's body; public for the tests that run it on their own thread.
    bool SendMailThread(const MailRequest& request);

    // The .eml saved in the documents folder when no mail program could take the mail
    // (SendMail has told the user), or empty.
    std::string savedMail() const;

    // Paths kept for the mail program after SendMail returned.
    std::vector<std::string> keptFiles() const;

private:
    void Keep(const std::string& path);
    mutable std::mutex keptLock_;
    std::vector<std::string> kept_;
    std::string saved_;
    std::thread worker_;
};

// Dispatches the calling thread's messages until `done` is set (whoever sets it posts a
// message to the waiting thread to wake it). A quit message seen on the way does not end the
// wait; it is posted again afterwards. 1 when the worker ended.
int WaitForWorker(const std::atomic<bool>& done);

}  // namespace exportcontrol::mail
