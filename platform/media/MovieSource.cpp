/*
 * Supplies frames and sound to a movie writer from two kinds of input. The first is an AVI file of
 * uncompressed 24-bit frames with optional PCM sound; the second is a numbered series of BMP files
 * with an optional WAV file. Both hand out packed bottom-up Dib24 frames in order through
 * NextFrame, each success moving an internal counter on, and sound through ReadAudio. The sequence
 * source reads frame 0 while opening to fix the size all later frames must match. The Open
 * functions return null, with the reason, when opening fails.
 */
#include "platform/media/MovieSource.h"

#include <cerrno>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/io/FileIO.h"
#include "platform/media/AviReader.h"
#include "platform/media/FourCC.h"
#include "platform/media/WavFileReader.h"

namespace platform::media {

namespace {

// Example text: "frame 3 'a.bmp' has 10x10 pixels where frame 0 has 20x20".
bool sameSize(const Dib24& a, int32_t w, int32_t h, const std::string& what, std::string* error) {
    if (a.width == w && a.height == h) return true;
    if (error)
        *error = what + " has " + std::to_string(a.width) + "x" + std::to_string(a.height) + " pixels where frame 0 has " +
                 std::to_string(w) + "x" + std::to_string(h);
    return false;
}

class AviMovieSource final : public MovieSource {
public:
    // Accepts only uncompressed 24-bit video and PCM sound (format tag 1, nonzero block size and
    // sample rate). A zero rate or scale in the header falls back to 15 frames per 1.
    bool open(const std::string& path, std::string* error) {
        path_ = path;
        if (!reader_.Open(path, error)) return false;
        video_ = reader_.FindStream(FourCC("vids"));
        audio_ = reader_.FindStream(FourCC("auds"));
        auto fail = [&](const std::string& why) {
            if (error) *error = "movie '" + path + "': " + why;
            return false;
        };
        if (video_ < 0) return fail("no video stream");
        const AviStreamInfo& v = reader_.Streams()[static_cast<size_t>(video_)];
        if (!v.hasBitmap || v.bitmap.biBitCount != 24 || v.bitmap.biCompression != 0)
            return fail("video is not uncompressed 24-bit frames");
        width_ = v.bitmap.biWidth;
        height_ = v.bitmap.biHeight;
        // A negative height marks top-down rows (what other writers may store).
        if (height_ < 0 && height_ > -kMaxBmpSide - 1) {
            height_ = -height_;
            topDown_ = true;
        }
        if (width_ <= 0 || height_ <= 0 || width_ > kMaxBmpSide || height_ > kMaxBmpSide)
            return fail("frame size " + std::to_string(width_) + "x" + std::to_string(height_));
        rate_ = v.rate ? v.rate : 15;
        scale_ = v.scale ? v.scale : 1;
        if (audio_ >= 0) {
            const AviStreamInfo& a = reader_.Streams()[static_cast<size_t>(audio_)];
            if (!a.hasWave || a.wave.wFormatTag != 1 || a.wave.nBlockAlign == 0 || a.wave.nSamplesPerSec == 0)
                return fail("sound is not PCM");
            // Chunk sizes are summed and then cut to whole blocks: 1001 bytes at block 4 become
            // 1000.
            for (const auto& c : a.chunks) audioBytes_ += c.size;
            audioBytes_ = audioBytes_ / a.wave.nBlockAlign * a.wave.nBlockAlign;
        }
        return true;
    }
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    uint32_t Rate() const override { return rate_; }
    uint32_t Scale() const override { return scale_; }
    // One video chunk per frame.
    int64_t FrameCount() const override {
        return static_cast<int64_t>(reader_.Streams()[static_cast<size_t>(video_)].chunks.size());
    }
    // Reads chunk nextFrame_ into the caller's buffer, checks it holds exactly stride times height
    // bytes, and flips top-down rows in place. The counter moves only on success, so a failed
    // frame is read again by the next call.
    bool NextFrame(Dib24& frame, std::string* error) override {
        const size_t i = nextFrame_;
        if (!reader_.ReadChunk(static_cast<size_t>(video_), i, frame.bits, error)) return false;
        frame.width = width_;
        frame.height = height_;
        // Width 5: (15 + 3) & ~3 = 16, the same as DibStride at 24 bits.
        frame.stride = (static_cast<uint32_t>(width_) * 3 + 3) & ~3u;
        if (frame.bits.size() != size_t(frame.stride) * static_cast<size_t>(height_)) {
            if (error) *error = "movie '" + path_ + "': frame " + std::to_string(i) + " holds " +
                                std::to_string(frame.bits.size()) + " bytes, not " +
                                std::to_string(size_t(frame.stride) * static_cast<size_t>(height_));
            return false;
        }
        if (topDown_) {
            std::vector<uint8_t> row(frame.stride);
            // Swaps row y with row height-1-y over the top half; the middle row of an odd height
            // stays.
            for (int32_t y = 0; y < height_ / 2; ++y) {
                uint8_t* a = frame.bits.data() + size_t(y) * frame.stride;
                uint8_t* b = frame.bits.data() + size_t(height_ - 1 - y) * frame.stride;
                std::memcpy(row.data(), a, frame.stride);
                std::memcpy(a, b, frame.stride);
                std::memcpy(b, row.data(), frame.stride);
            }
        }
        ++nextFrame_;
        return true;
    }
    bool HasAudio() const override { return audio_ >= 0 && audioBytes_ > 0; }
    const WAVEFORMATEX& AudioFormat() const override {
        return reader_.Streams()[static_cast<size_t>(audio_)].wave;
    }
    uint64_t AudioBytes() const override { return audioBytes_; }
    // Only for a source with sound. Fills `out` from pending_, the unread rest of the last chunk,
    // reading the next chunk when it runs out. It stops at max cut to whole blocks, at audioBytes_
    // or after the last chunk; at the end it returns true with got 0.
    bool ReadAudio(uint8_t* out, size_t max, size_t& got, std::string* error) override {
        got = 0;
        const auto& a = reader_.Streams()[static_cast<size_t>(audio_)];
        const size_t block = a.wave.nBlockAlign;
        max = max / block * block;
        while (got < max && delivered_ < audioBytes_) {
            if (pendingPos_ >= pending_.size()) {
                if (nextChunk_ >= a.chunks.size()) break;
                if (!reader_.ReadChunk(static_cast<size_t>(audio_), nextChunk_++, pending_, error)) return false;
                pendingPos_ = 0;
                continue;
            }
            // The smallest of the room left, the bytes left in the chunk and the bytes left of the
            // block-rounded total, so a trailing partial block is never delivered.
            size_t n = std::min({max - got, pending_.size() - pendingPos_, static_cast<size_t>(audioBytes_ - delivered_)});
            std::memcpy(out + got, pending_.data() + pendingPos_, n);
            pendingPos_ += n;
            got += n;
            delivered_ += n;
        }
        return true;
    }

private:
    AviReader reader_;
    std::string path_;
    int video_ = -1, audio_ = -1;
    int32_t width_ = 0, height_ = 0;
    bool topDown_ = false;
    uint32_t rate_ = 15, scale_ = 1;
    size_t nextFrame_ = 0, nextChunk_ = 0, pendingPos_ = 0;
    uint64_t audioBytes_ = 0, delivered_ = 0;
    std::vector<uint8_t> pending_;
};

class SequenceMovieSource final : public MovieSource {
public:
    // `name` maps a frame index to its path. Frame 0 is read at once to fix the size and fail
    // early, and the WAV file is opened only when a path is given. The scale is always 1, so rate
    // is frames per second.
    bool open(std::function<std::string(int)> name, int count, uint32_t rate, const std::string& wav,
              std::string* error) {
        name_ = std::move(name);
        count_ = count;
        rate_ = rate;
        if (count <= 0 || rate == 0) {
            if (error) *error = "no frames or no frame rate";
            return false;
        }
        if (!readFrame(0, first_, error)) return false;
        haveFirst_ = true;
        if (!wav.empty() && !wav_.Open(wav, error)) return false;
        haveWav_ = !wav.empty();
        return true;
    }
    int32_t Width() const override { return first_.width; }
    int32_t Height() const override { return first_.height; }
    uint32_t Rate() const override { return rate_; }
    uint32_t Scale() const override { return 1; }
    int64_t FrameCount() const override { return count_; }
    bool NextFrame(Dib24& frame, std::string* error) override {
        if (next_ >= count_) {
            if (error) *error = "no frame " + std::to_string(next_);
            return false;
        }
        // Frame 0 is moved out rather than read again, and first_ is emptied and its memory
        // released; later frames are read into the caller's frame, reusing its memory.
        if (haveFirst_) {
            frame = std::move(first_);
            first_.bits.clear();
            first_.bits.shrink_to_fit();
            haveFirst_ = false;
        } else if (!readFrame(next_, frame, error) ||
                   !sameSize(frame, width0_, height0_, "frame " + std::to_string(next_) + " '" + name_(next_) + "'", error)) {
            return false;
        }
        ++next_;
        return true;
    }
    bool HasAudio() const override { return haveWav_; }
    const WAVEFORMATEX& AudioFormat() const override { return wav_.Format(); }
    uint64_t AudioBytes() const override { return wav_.DataBytes(); }
    bool ReadAudio(uint8_t* out, size_t max, size_t& got, std::string* error) override {
        return wav_.Read(out, max, got, error);
    }

private:
    // A frame file storing a packed bottom-up DIB is read straight into the frame; any
    // other is read whole and decoded.
    bool readFrame(int i, Dib24& out, std::string* error) {
        // The direct read is tried first; when it fails for any reason, the file is read whole (up
        // to 1 GiB) into bytes_, reused across frames, and decoding gives the reason for a
        // refusal.
        const std::string path = name_(i);
        std::string why;
        if (readPacked(path, out)) {
            // Frame 0's size is what NextFrame checks every later frame against.
            if (i == 0) {
                width0_ = out.width;
                height0_ = out.height;
            }
            return true;
        }
        if (!platform::io::ReadFileBytes(path, bytes_, &why, uint64_t(1) << 30)) {
            if (error) *error = "frame " + std::to_string(i) + ": " + why;
            return false;
        }
        if (DecodeBmp(bytes_, out, &why) != BmpStatus::Ok) {
            if (error) *error = "frame " + std::to_string(i) + " '" + path + "': " + why;
            return false;
        }
        if (i == 0) {
            width0_ = out.width;
            height0_ = out.height;
        }
        return true;
    }
    // Reads the pixel bytes with pread from pixelOffset, retrying on EINTR and stopping at an
    // error or end of file. The descriptor is closed whenever it was opened, and true comes only
    // when every byte arrived.
    static bool readPacked(const std::string& path, Dib24& out) {
        BmpLayout l;
        const int fd = OpenPackedBmp(path, l);
        if (fd < 0) return false;
        // OpenPackedBmp returns only bottom-up 24-bit layouts, so l.stride is the 24-bit stride
        // and the bytes form a ready Dib24.
        const size_t size = static_cast<size_t>(l.stride) * static_cast<size_t>(l.height);
        out.bits.resize(size);
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd, out.bits.data() + done, size - done, static_cast<off_t>(l.pixelOffset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // cut short meanwhile: the whole-file way tells
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        out.width = l.width;
        out.height = l.height;
        out.stride = static_cast<uint32_t>(l.stride);
        return done == size;
    }
    std::function<std::string(int)> name_;
    int count_ = 0, next_ = 0;
    uint32_t rate_ = 15;
    Dib24 first_;
    bool haveFirst_ = false, haveWav_ = false;
    int32_t width0_ = 0, height0_ = 0;
    std::vector<uint8_t> bytes_;
    WavFileReader wav_;
};

}  // namespace

// Null when open fails, with the reason written by open.
std::unique_ptr<MovieSource> OpenAviMovieSource(const std::string& path, std::string* error) {
    auto s = std::make_unique<AviMovieSource>();
    if (!s->open(path, error)) return nullptr;
    return s;
}

std::unique_ptr<MovieSource> OpenSequenceMovieSource(std::function<std::string(int)> frameName, int count,
                                                     uint32_t rate, const std::string& wavPath, std::string* error) {
    auto s = std::make_unique<SequenceMovieSource>();
    if (!s->open(std::move(frameName), count, rate, wavPath, error)) return nullptr;
    return s;
}

}  // namespace platform::media
