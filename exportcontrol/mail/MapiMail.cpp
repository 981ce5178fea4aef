#include "exportcontrol/mail/MapiMail.h"

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/mail/MimeMessage.h"
#include "platform/win/Dialog.h"
#include "platform/win/WinStyles.h"
#include "platform/win/process/Opener.h"
#include "platform/win/process/ProcessLauncher.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace exportcontrol::mail {
namespace {

std::string LastPart(const std::string& name) {
    const size_t sep = name.find_last_of("\\/");
    return sep == std::string::npos ? name : name.substr(sep + 1);
}

std::string DropFolder() {
    const char* dir = std::getenv(kMailDropVariable);
    return dir && *dir ? std::string(dir) : std::string();
}

// Drafts older than this are swept when the next mail is made.
constexpr time_t kDraftLifetime = 7 * 24 * 3600;

// The user's drafts folder: drafts and attachment copies live there, not in the host's
// temporary folder, so the mail program still finds them after the host has ended. What
// is older than a week goes first.
std::string DraftsFolder() {
    std::string marker = platform::io::UserFilePath(platform::io::UserFolderKind::Data, "drafts/.folder");
    if (marker.empty()) return {};
    const std::string folder = marker.substr(0, marker.size() - std::string("/.folder").size());
    if (DIR* d = opendir(folder.c_str())) {
        const time_t now = time(nullptr);
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.rfind("draft-", 0) != 0 && n.rfind("outbox-", 0) != 0) continue;
            struct stat st {};
            const std::string path = folder + "/" + n;
            if (lstat(path.c_str(), &st) == 0 && st.st_mtime + kDraftLifetime < now) platform::io::RemoveTree(path);
        }
        closedir(d);
    }
    return folder;
}

// A copy of the file under the name the recipient sees, in a private folder of its own
// in the drafts folder (xdg-email attaches files under their own names). Always a copy:
// the file handed in may lie in the host's temporary folder, which goes when the host ends
// while the mail program still has to read it.
bool NamedCopy(const MailAttachmentFile& a, std::string& out) {
    const std::string drafts = DraftsFolder();
    if (drafts.empty()) return false;
    std::string folder = drafts + "/outbox-XXXXXX";
    if (!mkdtemp(folder.data())) return false;
    std::vector<uint8_t> bytes;
    out = folder + "/" + a.name;
    return platform::io::ReadFileBytes(a.path, bytes) && platform::io::WriteFileAtomically(out, bytes);
}

}  // namespace

CMapiMail::CMapiMail(bool simple) : mode_(simple ? Simple : Extended) {}

CMapiMail::~CMapiMail() {
    if (loggedOn_) Logoff(nullptr);
}

bool CMapiMail::Fail(int error) {
    lastError_ = error;
    return false;
}

bool CMapiMail::Logon(void*, unsigned) {
    loggedOn_ = true;
    return true;
}
bool CMapiMail::OpenDefaultStore(void*) { return true; }
bool CMapiMail::OpenOutbox() { return true; }
bool CMapiMail::GetSentMailEntryId() { return true; }

bool CMapiMail::CreateMessage() {
    subject_.clear();
    text_.clear();
    html_.clear();
    attachments_.clear();
    written_.clear();
    saved_.clear();
    haveMessage_ = true;
    return true;
}

bool CMapiMail::SetBody(const std::string& html, const std::string& text) {
    if (!haveMessage_) return Fail(kMailBodyFailed);
    if (mode_ == Extended) html_ = html;
    text_ = text;
    return true;
}

bool CMapiMail::SetPlainBody(const std::string& text) {
    if (!haveMessage_) return Fail(kMailBodyFailed);
    text_ = text;
    return true;
}

bool CMapiMail::SetSubject(const std::string& subject) {
    if (!haveMessage_) return Fail(kMailSubjectFailed);
    subject_ = subject;
    return true;
}

bool CMapiMail::AddAttachment(const std::string& name, const std::string& path, const std::string& altName,
                              const std::string& altPath) {
    if (!haveMessage_ || attachments_.size() >= kMaxMailAttachments) return Fail(kMailAttachmentFailed);
    MailAttachmentFile a{name, path};
    if (mode_ == Simple && !altName.empty()) a = {altName, altPath.empty() ? path : altPath};
    a.name = LastPart(a.name);
    if (a.name.empty() || a.name == "." || a.name == ".." || a.path.empty() || access(a.path.c_str(), R_OK) != 0)
        return Fail(kMailAttachmentFailed);
    attachments_.push_back(std::move(a));
    return true;
}

bool CMapiMail::MessageText(std::string& out, std::string* error) const {
    platform::mail::MimeMessage m;
    m.subject = subject_;
    m.text = text_;
    m.html = html_;
    m.draft = true;
    for (const MailAttachmentFile& a : attachments_) {
        platform::mail::MimeAttachment part;
        part.fileName = a.name;
        if (!platform::io::ReadFileBytes(a.path, part.data, error)) return false;
        m.attachments.push_back(std::move(part));
    }
    out = platform::mail::WriteMime(m);
    return true;
}

bool CMapiMail::WriteMailFile(const std::string& folder, const std::string& prefix) {
    std::string text;
    if (!MessageText(text)) return Fail(kMailAttachmentFailed);
    for (int n = 0; n < 10000; ++n) {
        const std::string path = folder + "/" + prefix + std::to_string(getpid()) + "-" + std::to_string(n) + ".eml";
        const int fd = platform::io::CreateNewFile(path);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Fail(kMailFormNotShown);
        }
        close(fd);
        if (!platform::io::WriteFileAtomically(path, std::span<const uint8_t>(
                                                         reinterpret_cast<const uint8_t*>(text.data()), text.size()))) {
            unlink(path.c_str());
            return Fail(kMailFormNotShown);
        }
        written_ = path;
        return true;
    }
    return Fail(kMailFormNotShown);
}

bool CMapiMail::ShowBySimpleProgram() {
    std::vector<std::string> argv = {"xdg-email", "--utf8"};
    const std::string subject = platform::mail::HeaderSafe(subject_);
    if (!subject.empty()) argv.insert(argv.end(), {"--subject", subject});
    argv.insert(argv.end(), {"--body", text_.empty() ? std::string(" ") : text_});
    for (const MailAttachmentFile& a : attachments_) {
        std::string path;
        if (!NamedCopy(a, path)) return Fail(kMailAttachmentFailed);
        argv.insert(argv.end(), {"--attach", path});
    }
    int pid = 0;
    if (!platform::win::StartProcess({argv, {}}, &pid)) return Fail(kMailFormNotShown);
    // A mail program that gives up at once (no mail client set up) fails the mail; one
    // that is still showing its window after a moment is left to run.
    for (int waited = 0; pid > 0 && waited < 200; ++waited) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? true : Fail(kMailFormNotShown);
        if (done < 0) return true;
        ::usleep(10000);
    }
    if (pid > 0) std::thread([pid] { platform::win::WaitProcess(pid); }).detach();
    return true;
}

// Without a mail program the message goes where the user keeps documents (not the drafts
// folder, which is swept).
bool CMapiMail::SaveForUser() {
    std::string folder = platform::io::MakeDocumentsFolder();
    if (access(folder.c_str(), W_OK) != 0) folder = platform::io::OwnDocumentsFolder();
    if (folder.empty() || !WriteMailFile(folder, "Unsent mail ")) return false;
    saved_ = written_;
    return true;
}

bool CMapiMail::ShowMessage(void*) {
    if (!haveMessage_) return Fail(kMailNoMessage);
    const std::string drop = DropFolder();
    if (!drop.empty()) return WriteMailFile(drop, "mail-");
    // xdg-email and xdg-open hand a message without a mail program to the web browser,
    // which shows an empty page and drops the attachments.
    if (platform::win::DefaultHandler(mode_ == Simple ? "x-scheme-handler/mailto" : "message/rfc822").empty())
        return SaveForUser();
    if (mode_ == Simple) return ShowBySimpleProgram();
    const std::string drafts = DraftsFolder();
    if (drafts.empty() || !WriteMailFile(drafts, "draft-")) return Fail(kMailFormNotShown);
    if (!platform::win::OpenDocument(written_)) return Fail(kMailFormNotShown);
    return true;
}

bool CMapiMail::Logoff(void*) {
    loggedOn_ = false;
    haveMessage_ = false;
    return true;
}

void ShowSavedMailNotice(void* owner, const std::string& path) {
    const std::string text = "No mail program is set up to send this message.\n\nThe message was saved as\n" +
                             path + "\n\nOpen it with a mail program, or attach its files to a new mail.";
    platform::win::MessageBox(static_cast<platform::win::HWND>(owner), text.c_str(), "Send",
                              platform::win::MB_OK | platform::win::MB_ICONINFORMATION);
}

}  // namespace exportcontrol::mail
