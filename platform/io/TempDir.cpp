#include "platform/io/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace platform::io {

std::string SystemTempPath() {
    const char* env = std::getenv("TMPDIR");
    if (env && *env) {
        struct stat st {};
        if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) {
            std::string p = env;
            while (p.size() > 1 && p.back() == '/') p.pop_back();
            return p;
        }
    }
    return "/tmp";
}

PrivateTempDir::~PrivateTempDir() {
    if (!keep_) Remove();
}

PrivateTempDir::PrivateTempDir(PrivateTempDir&& other) noexcept : path_(std::move(other.path_)), keep_(other.keep_) {
    other.path_.clear();
}

PrivateTempDir& PrivateTempDir::operator=(PrivateTempDir&& other) noexcept {
    if (this != &other) {
        if (!keep_) Remove();
        path_ = std::move(other.path_);
        keep_ = other.keep_;
        other.path_.clear();
    }
    return *this;
}

bool PrivateTempDir::Create(const std::string& prefix, const std::string& parent, std::string* error) {
    if (!keep_) Remove();
    keep_ = false;
    std::string base = parent.empty() ? SystemTempPath() : parent;
    std::string tmpl = base + "/" + prefix + "XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {  // mkdtemp makes the folder with mode 0700
        if (error) *error = "cannot create a temporary folder in '" + base + "': " + std::strerror(errno);
        return false;
    }
    path_ = name.data();
    return true;
}

void PrivateTempDir::Remove() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    path_.clear();
}

}  // namespace platform::io
