#pragma once
// A position in a byte source that never reads past its end: every step checks the bytes
// left first and, when they are too few, says where in `error`.
#include <cstdint>
#include <string>

#include "album/data/ByteSource.h"

namespace album {

class SourceWalk {
public:
    SourceWalk(const ByteSource& source, std::string* error) : source_(source), error_(error) {}

    uint64_t Left() const { return source_.Size() - pos_; }
    bool Fail(const std::string& why) {
        if (error_) *error_ = why + " (at byte " + std::to_string(pos_) + ")";
        return false;
    }
    bool Read(void* out, size_t n, const char* what) {
        if (n > Left() || !source_.ReadAt(pos_, out, n)) return Fail(std::string("file ends inside ") + what);
        pos_ += n;
        return true;
    }
    bool Skip(uint64_t n, const char* what) {
        if (n > Left()) return Fail(std::string("file ends inside ") + what);
        pos_ += n;
        return true;
    }

protected:
    const ByteSource& source_;
    std::string* error_;
    uint64_t pos_ = 0;
};

}  // namespace album
