/*
 * Runs one worker thread fed by Request through a single slot guarded by the mutex. The worker
 * wakes only for a path that differs from the last one taken.
 */
#include "modules/common/ImagePreviewDecoder.h"

#include "platform/io/Paths.h"

namespace modules {

ImagePreviewDecoder::ImagePreviewDecoder(int boxSide, Deliver deliver, Decode decode)
    : side_(boxSide), deliver_(std::move(deliver)), decode_(std::move(decode)) {
    if (!decode_)
        decode_ = [](const std::string& path, int side, PreviewPicture& out) { return DecodePreview(path, side, out); };
    // Started last in the constructor, once decode_ has its fallback, so the thread never sees an
    // empty decode.
    thread_ = std::thread([this] { Run(); });
}

ImagePreviewDecoder::~ImagePreviewDecoder() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Waits for any decode in progress to finish.
    thread_.join();
}

void ImagePreviewDecoder::Request(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        requested_ = path;
    }
    wake_.notify_one();
}

int ImagePreviewDecoder::decodedCount() const {
    std::lock_guard lock(mutex_);
    return decoded_;
}

void ImagePreviewDecoder::Run() {
    for (;;) {
        std::string path;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !platform::io::EqualsNoCase(requested_, taken_); });
            if (stop_) return;
            taken_ = requested_;
            path = taken_;
        }
        auto picture = std::make_unique<PreviewPicture>();
        // An empty request decodes nothing, is not counted and delivers null.
        const bool ok = !path.empty() && decode_(path, side_, *picture);
        {
            std::lock_guard lock(mutex_);
            if (!path.empty()) ++decoded_;
            // After a stop, the finished result is dropped rather than delivered.
            if (stop_) return;
        }
        deliver_(ok ? std::move(picture) : nullptr, path);
    }
}

}  // namespace modules
