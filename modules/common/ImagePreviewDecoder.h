#pragma once
// The image-preview decoder: a thread that sleeps until the dialog asks for a file, takes
// only the newest path asked for, decodes it unless it was the last one taken (names
// compared without regard to case), and hands the result to the user-interface thread.
// Destroying the decoder stops and joins the thread.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "modules/common/PreviewPicture.h"

namespace modules {

class ImagePreviewDecoder {
public:
    // The decoded picture, or null for a file that shows the empty preview. Called on the
    // decoder thread: it must only post the result on (to the user-interface thread).
    using Deliver = std::function<void(std::unique_ptr<PreviewPicture> picture, const std::string& path)>;
    // Decodes one file into the box; replaceable for tests.
    using Decode = std::function<bool(const std::string& path, int side, PreviewPicture& out)>;

    ImagePreviewDecoder(int boxSide, Deliver deliver, Decode decode = nullptr);
    ~ImagePreviewDecoder();
    ImagePreviewDecoder(const ImagePreviewDecoder&) = delete;
    ImagePreviewDecoder& operator=(const ImagePreviewDecoder&) = delete;

    // The file the dialog now wants previewed; an earlier request not yet taken is dropped.
    void Request(const std::string& path);
    // Files decoded so far (for tests and diagnostics).
    int decodedCount() const;

private:
    void Run();

    const int side_;
    Deliver deliver_;
    Decode decode_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::string requested_;
    std::string taken_;
    bool stop_ = false;
    int decoded_ = 0;
    std::thread thread_;
};

}  // namespace modules
