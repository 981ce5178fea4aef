/*
 * Wraps an open file or a span of memory behind one interface, and tracks the position itself
 * instead of asking the file. Read checks the bytes remaining before it reads anything, and Seek
 * clamps the position to the end before moving the file.
 */
#include "lipsync/audio/AudioSource.h"

#include <cstring>
#include <unistd.h>

#include <string>

#include "platform/io/InputFile.h"

namespace lipsync {

AudioSource::AudioSource(const char* path) {
    if (!path || !*path) return;
    std::string why;
    uint64_t size = 0;
    const int fd = platform::io::OpenInputFile(path, why, &size);
    if (fd < 0) return;
    // When fdopen fails, the descriptor is closed here, since no FILE owns it yet.
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
        ::close(fd);
        return;
    }
    size_ = size;
}

AudioSource::AudioSource(std::span<const uint8_t> bytes) : memory_(true), bytes_(bytes), size_(bytes.size()) {}

AudioSource::~AudioSource() {
    if (file_) std::fclose(file_);
}

bool AudioSource::Read(void* buffer, size_t n) {
    // Asking for more than remains fails before any bytes are copied or read.
    if (n > Remaining()) return false;
    if (memory_) {
        if (n) std::memcpy(buffer, bytes_.data() + position_, n);
    } else {
        if (!file_ || std::fread(buffer, 1, n, file_) != n) return false;
    }
    // The position moves only after a full read, so a failed fread leaves it unchanged.
    position_ += n;
    return true;
}

void AudioSource::Seek(uint64_t pos) {
    // A memory source has no file, so for it only the position moves.
    position_ = pos > size_ ? size_ : pos;
    if (file_) ::fseeko(file_, static_cast<off_t>(position_), SEEK_SET);
}

}  // namespace lipsync
