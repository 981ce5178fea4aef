/*
 * Hands documents, pages and web addresses to the desktop by building argument vectors for
 * xdg-open, xdg-mime or the browser command that HKEY_CLASSES_ROOT names for ".htm", and passing
 * them to StartProcess, so no shell parses them. OpenDocument sends ".url" files through
 * ReadUrlFile and then OpenUrl. OpenInBrowser tries the registry command first and falls back to
 * OpenDocument. Each program goes through Start, which returns without waiting for the child.
 * DefaultHandler instead runs xdg-mime to completion and reads its answer back from a file in a
 * private temporary folder.
 */
#include "platform/win/process/Opener.h"

#include <cctype>
#include <thread>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"
#include "platform/io/Paths.h"
#include "platform/io/RunProgram.h"
#include "platform/io/TempDir.h"
#include "platform/win/process/ProcessLauncher.h"
#include "platform/win/registry/Registry.h"

namespace platform::win {
namespace {

// Returns once the child is spawned; a detached thread then calls WaitProcess so the exited child
// is reaped. A pid of 0, as RecordingLauncher reports, gets no thread.
bool Start(std::vector<std::string> argv, std::string* error) {
    int pid = 0;
    if (!StartProcess({std::move(argv), {}}, &pid, error)) return false;
    if (pid > 0) std::thread([pid] { WaitProcess(pid); }).detach();
    return true;
}

bool IsWebAddress(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "mailto") return false;
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7F) return false;
    return url.size() > colon + 1;
}

// A tail longer than s is false rather than an out-of-range substr.
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && platform::io::EqualsNoCase(s.substr(s.size() - tail.size()), tail);
}

// The default value of a key of HKEY_CLASSES_ROOT; empty when missing.
std::string ClassesDefault(const std::string& key) {
    // At most 260 bytes are offered, and the array's last byte stays zero, so the copy ends in a
    // NUL. A longer value makes the query fail, and the result is empty.
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return {};
    char value[261] = {};
    DWORD size = sizeof value - 1, type = 0;
    LSTATUS r = RegQueryValueEx(k, "", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS || type != REG_SZ) return {};
    return value;
}

// Tokens at blanks outside double quotes, the quotes dropped.
std::vector<std::string> SplitCommand(const std::string& command) {
    // Quotes only switch the quoted state, so `"C:\Program Files\b.exe" -n "%1"` yields
    // "C:\Program Files\b.exe", "-n" and "%1". Setting `have` at a quote keeps `""` as an empty
    // token instead of dropping it.
    std::vector<std::string> tokens;
    std::string token;
    bool quoted = false, have = false;
    for (char c : command) {
        if (c == '"') {
            quoted = !quoted;
            have = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (have) tokens.push_back(token);
            token.clear();
            have = false;
        } else {
            token += c;
            have = true;
        }
    }
    if (have) tokens.push_back(token);
    return tokens;
}

}  // namespace

// The address reaches xdg-open only after IsWebAddress, so a local path or an option-like string
// is refused here with a message.
bool OpenUrl(const std::string& url, std::string* error) {
    if (!IsWebAddress(url)) {
        if (error) *error = "not a web address: \"" + url + "\"";
        return false;
    }
    return Start({"xdg-open", url}, error);
}

// The file is read with 1 << 16 as the size limit and parsed as INI text. The address must be
// non-empty and pass the same check OpenUrl makes.
bool ReadUrlFile(const std::string& path, std::string* url, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(path, bytes, error, 1 << 16)) return false;
    platform::io::IniFile ini;
    ini.Parse(std::string(bytes.begin(), bytes.end()));
    std::string address = ini.GetString("InternetShortcut", "URL");
    if (address.empty()) {
        if (error) *error = path + ": no URL= in [InternetShortcut]";
        return false;
    }
    if (!IsWebAddress(address)) {
        if (error) *error = path + ": not a web address: \"" + address + "\"";
        return false;
    }
    *url = address;
    return true;
}

// An empty path is refused before anything is started.
bool OpenDocument(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error) *error = "no document given";
        return false;
    }
    // A ".url" shortcut opens the address it holds, not the file itself.
    if (EndsWithNoCase(path, ".url")) {
        std::string url;
        return ReadUrlFile(path, &url, error) && OpenUrl(url, error);
    }
    // A name that starts with "-" must not read as an option.
    return Start({"xdg-open", path[0] == '-' ? "./" + path : path}, error);
}

// Only the first "%1" match marks success. A command with no "%1" argument, or a missing registry
// entry, falls back to xdg-open.
bool OpenInBrowser(const std::string& page, std::string* error) {
    if (page.empty()) {
        if (error) *error = "no page given";
        return false;
    }
    // Two lookups: ".htm" gives a type name, and "<type>\shell\open\command" gives the command
    // line. An empty type skips the second lookup.
    const std::string type = ClassesDefault(".htm");
    const std::string command = type.empty() ? std::string() : ClassesDefault(type + "\\shell\\open\\command");
    std::vector<std::string> argv = SplitCommand(command);
    bool hasPage = false;
    // The loop starts at 1, so the program name itself is never replaced, even if it is "%1".
    for (size_t i = 1; i < argv.size(); ++i)
        if (argv[i] == "%1") argv[i] = page[0] == '-' ? "./" + page : page, hasPage = true;
    // The browser is started with no error output, so when it fails, only the fallback's error
    // reaches the caller.
    if (hasPage && Start(argv, nullptr)) return true;
    return OpenDocument(page, error);
}

// A leading '-' is refused so the type cannot read as an option to xdg-mime.
std::string DefaultHandler(const std::string& mimeType) {
    if (mimeType.empty() || mimeType[0] == '-') return {};
    platform::io::PrivateTempDir dir;
    if (!dir.Create("mime-")) return {};
    const std::string log = dir.file("answer");
    // The answer is captured in a file in the temporary folder rather than read from a pipe.
    if (!platform::io::RunProgramLogged({"xdg-mime", "query", "default", mimeType}, log, nullptr)) return {};
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(log, bytes, nullptr, 4096)) return {};
    std::string answer(bytes.begin(), bytes.end());
    // Only the first line counts. With no newline, find gives npos and the whole text is kept.
    answer = answer.substr(0, answer.find('\n'));
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
    // Anything not ending in ".desktop", including empty output, is treated as no handler.
    return EndsWithNoCase(answer, ".desktop") ? answer : std::string();
}

}  // namespace platform::win
