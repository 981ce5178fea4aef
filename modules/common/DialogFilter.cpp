/*
 * Turns the modules' one-string filters into NUL-separated pairs and runs the open or save dialog
 * over them; the single-file form wraps the buffer form.
 */
#include "modules/common/DialogFilter.h"

#include "platform/win/CommonDialogs.h"

namespace modules {

std::string DialogFilter(const std::string& filter) {
    std::string out;
    for (char c : filter) out += c == '|' ? '\0' : c;
    // Pairs end with an empty string; the module form ends with "||".
    while (out.size() >= 2 && out[out.size() - 1] == '\0' && out[out.size() - 2] == '\0') out.pop_back();
    out += '\0';
    out += '\0';
    return out;
}

bool RunFileDialog(bool save, platform::win::HWND owner, const std::string& filter, const std::string& folder,
                   const char* defaultExtension, platform::win::DWORD flags, std::vector<char>* buffer) {
    namespace win = platform::win;
    if (!buffer || buffer->empty()) return false;
    // Kept in a local so the filter pointer stays valid until the dialog returns.
    const std::string pairs = DialogFilter(filter);
    win::OPENFILENAME ofn{};
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = pairs.c_str();
    ofn.lpstrFile = buffer->data();
    ofn.nMaxFile = win::DWORD(buffer->size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrDefExt = defaultExtension;
    ofn.Flags = flags;
    return (save ? win::GetSaveFileName(&ofn) : win::GetOpenFileName(&ofn)) != 0;
}

bool RunFileDialog(bool save, platform::win::HWND owner, const std::string& filter, const std::string& folder,
                   const char* defaultExtension, platform::win::DWORD flags, std::string* chosen) {
    std::vector<char> file(4096, '\0');
    // Uses a zeroed 4096-character buffer; a dialog that succeeds with an empty name still counts
    // as no choice.
    if (!RunFileDialog(save, owner, filter, folder, defaultExtension, flags, &file) || !file[0]) return false;
    if (chosen) *chosen = file.data();
    return true;
}

}  // namespace modules
