#pragma once
// A new mail in the user's mail program, ready to be addressed and sent. Two flavours:
// simple (xdg-email with the subject, a text body and at most 8 attachments) and
// extended (a draft .eml with an HTML body beside the text, opened with the desktop's
// mail program). With QV_MAIL_DROP=DIR either flavour writes its .eml into DIR instead.
// When the desktop names no mail program for the flavour, the message is saved as an .eml
// in the user's documents folder instead, for the caller to tell the user where it is
// (ShowSavedMailNotice, from the thread that owns the windows).
// Nothing is sent from here: no SMTP, no stored credentials.
#include <string>
#include <vector>

namespace exportcontrol::mail {

// Last error numbers of a mail object.
enum MailError {
    kMailNoError = 0,
    kMailNoEntryPoints = 1,
    kMailNoMessage = 7,
    kMailFormNotShown = 11,
    kMailBodyFailed = 12,
    kMailAttachmentFailed = 16,
    kMailSubjectFailed = 20,
};

constexpr size_t kMaxMailAttachments = 8;
constexpr const char* kMailDropVariable = "QV_MAIL_DROP";

struct MailAttachmentFile {
    std::string name;  // the name the recipient sees, without folder
    std::string path;  // the file
};

class CMapiMail {
public:
    enum Mode { Simple, Extended };
    // `simple` false asks for the extended flavour.
    explicit CMapiMail(bool simple);
    ~CMapiMail();
    CMapiMail(const CMapiMail&) = delete;
    CMapiMail& operator=(const CMapiMail&) = delete;

    Mode mode() const { return mode_; }
    int lastError() const { return lastError_; }

    bool Logon(void* window, unsigned flags);
    bool OpenDefaultStore(void* window);
    bool OpenOutbox();
    bool GetSentMailEntryId();
    // Starts a new message; the others work on it.
    bool CreateMessage();
    // HTML body with `text` beside it (simple: the text only).
    bool SetBody(const std::string& html, const std::string& text);
    bool SetPlainBody(const std::string& text);
    bool SetSubject(const std::string& subject);
    // Simple: the alternative name and path replace name and path when given.
    bool AddAttachment(const std::string& name, const std::string& path, const std::string& altName = {},
                       const std::string& altPath = {});
    // Hands the message to the mail program (or the drop folder); with no mail program,
    // saves it in the documents folder (savedMail()).
    bool ShowMessage(void* window);
    bool Logoff(void* window);

    // The .eml the message makes (what the drop folder and the draft receive).
    bool MessageText(std::string& out, std::string* error = nullptr) const;
    // Where the last message went: the .eml written, or empty for xdg-email.
    const std::string& writtenMail() const { return written_; }
    // The .eml saved for the user because no mail program could take the message, or empty.
    const std::string& savedMail() const { return saved_; }

private:
    bool Fail(int error);
    bool ShowBySimpleProgram();
    bool WriteMailFile(const std::string& folder, const std::string& prefix);
    bool SaveForUser();
    Mode mode_ = Simple;
    bool loggedOn_ = false;
    bool haveMessage_ = false;
    int lastError_ = kMailNoError;
    std::string subject_, text_, html_;
    std::vector<MailAttachmentFile> attachments_;
    std::string written_;
    std::string saved_;
};

// The box that tells the user no mail program took the message and names the saved .eml.
void ShowSavedMailNotice(void* owner, const std::string& path);

}  // namespace exportcontrol::mail
