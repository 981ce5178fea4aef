#pragma once
// A file read piece by piece at offsets (pread), for header walks that skip most of it.
#include <cstddef>
#include <string>

#include "album/data/ByteSource.h"

namespace album {

class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    bool IsOpen() const { return fd_ >= 0; }
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void* out, size_t n) const override;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

}  // namespace album
