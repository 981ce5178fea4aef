#pragma once
// The question asked before numbered frames overwrite an existing sequence: the folder,
// the files and their count. OK makes the files writable, so the new frames can replace them.
#include <string>
#include <vector>

#include "exportcontrol/savedialog/SaveDialogHost.h"

namespace exportcontrol {

class CSequenceDialog {
public:
    CSequenceDialog(SaveDialogHost& host, std::string folder, std::vector<std::string> names)
        : m_host(host), m_folder(std::move(folder)), m_names(std::move(names)) {}

    // Modal over `owner`: true on OK (the files' attributes reset), false on Cancel.
    bool DoModal(platform::win::HWND owner);

private:
    static platform::win::LRESULT Proc(platform::win::HWND dialog, platform::win::UINT msg, platform::win::WPARAM w,
                                       platform::win::LPARAM l);

    SaveDialogHost& m_host;
    std::string m_folder;
    std::vector<std::string> m_names;
};

}  // namespace exportcontrol
