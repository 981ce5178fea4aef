/*
 * Reports an editor's save back to the main program. WriteSavedReply stores the saved path in the
 * reply file, under "TJM" for kModelSaved and "TPS" for any other code. NotifyMainProgram then
 * delivers the code by WM_COPYDATA to the communication window, trying this process first and
 * another process through the ipc rendezvous second.
 */
#include "mainapp/editors/EditorReply.h"

#include "mainapp/editors/CommunicationWindow.h"
#include "mainapp/editors/EditorFiles.h"
#include "platform/io/IniFile.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ipc/Rendezvous.h"

namespace mainapp::editors {

using namespace platform::win;

bool WriteSavedReply(int code, const std::string& path) {
    std::string error;
    // The error text is dropped; an empty path is the only failure signal.
    if (RequestFilePath(&error).empty()) return false;  // makes the shared folder
    return platform::io::ProfileWriteString(ReplyFilePath(), kReplySection, code == kModelSaved ? "TJM" : "TPS", path);
}

bool NotifyMainProgram(int code, int timeoutMs) {
    const COPYDATASTRUCT data{ULONG_PTR(code), 0, nullptr};
    if (HWND local = FindWindow(kCommunicationClass, nullptr))
        return SendMessage(local, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) != 0;
    ipc::RemoteWindow remote;
    LRESULT answer = 0;
    // A remote window not found within timeoutMs, a failed send, and an answer of 0 all give
    // false.
    return ipc::FindRemoteWindow(kCommunicationClass, nullptr, &remote, timeoutMs) &&
           ipc::SendRemoteCopyData(remote, 0, ULONG_PTR(code), nullptr, 0, &answer) && answer != 0;
}

}  // namespace mainapp::editors
