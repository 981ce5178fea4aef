#include "lipsync/audio/AudioSource.h"

#include <cstring>
#include <sys/stat.h>

namespace lipsync {

AudioSource::AudioSource(const char* path) {
    if (!path || !*path) return;
    file_ = std::fopen(path, "rb");
    if (!file_) return;
    struct stat st {};
    if (::fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    size_ = static_cast<uint64_t>(st.st_size);
}

AudioSource::AudioSource(std::span<const uint8_t> bytes) : memory_(true), bytes_(bytes), size_(bytes.size()) {}

AudioSource::~AudioSource() {
    if (file_) std::fclose(file_);
}

bool AudioSource::Read(void* buffer, size_t n) {
    if (n > Remaining()) return false;
    if (memory_) {
        if (n) std::memcpy(buffer, bytes_.data() + position_, n);
    } else {
        if (!file_ || std::fread(buffer, 1, n, file_) != n) return false;
    }
    position_ += n;
    return true;
}

void AudioSource::Seek(uint64_t pos) {
    position_ = pos > size_ ? size_ : pos;
    if (file_) ::fseeko(file_, static_cast<off_t>(position_), SEEK_SET);
}

}  // namespace lipsync
