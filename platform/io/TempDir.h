#pragma once
#include <string>

namespace platform::io {

// The system temporary folder: $TMPDIR when set to an existing folder, else /tmp.
std::string SystemTempPath();

// A private temporary folder (mode 0700, unpredictable name) that is removed with all it
// holds when the object goes away, unless Keep() was called.
class PrivateTempDir {
public:
    PrivateTempDir() = default;
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;
    PrivateTempDir(PrivateTempDir&& other) noexcept;
    PrivateTempDir& operator=(PrivateTempDir&& other) noexcept;

    // Creates `<parent>/<prefix>XXXXXX`; parent defaults to SystemTempPath().
    bool Create(const std::string& prefix, const std::string& parent = {}, std::string* error = nullptr);
    const std::string& path() const { return path_; }
    // Path of a file inside the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void Remove();
    void Keep() { keep_ = true; }

private:
    std::string path_;
    bool keep_ = false;
};

}  // namespace platform::io
