#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace lipsync {

// Bytes of a sound file as the readers see them: a size, a position and exact reads.
// Backed by an open file or by memory (fuzzing and tests).
class AudioSource {
public:
    // An open file; IsOpen() is false when it cannot be opened.
    explicit AudioSource(const char* path);
    explicit AudioSource(std::span<const uint8_t> bytes);
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    bool IsOpen() const { return file_ != nullptr || memory_; }
    uint64_t Size() const { return size_; }
    uint64_t Position() const { return position_; }
    uint64_t Remaining() const { return size_ - position_; }
    // Reads exactly n bytes; false (position unspecified) when fewer remain.
    bool Read(void* buffer, size_t n);
    // Moves to pos, or to the end when pos lies beyond it.
    void Seek(uint64_t pos);
    void Skip(uint64_t n) { Seek(n > Remaining() ? size_ : position_ + n); }

private:
    FILE* file_ = nullptr;
    bool memory_ = false;
    std::span<const uint8_t> bytes_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};

}  // namespace lipsync
