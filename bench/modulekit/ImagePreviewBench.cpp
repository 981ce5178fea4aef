// The image-preview dialog's decode: a 12-megapixel JPEG (4000 x 3000) read and scaled into
// a 200-pixel box, as the decoder thread does for each file chosen.
#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

#include "modules/common/PreviewPicture.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/TempDir.h"

namespace {

// The gradient stays in byte range: x * 255 / w tops out at 254 for x = 3999, and the XOR term
// adds per-pixel detail on top of the two ramps.
void BM_PreviewTwelveMegapixelJpeg(benchmark::State& state) {
    platform::io::PrivateTempDir dir;
    if (!dir.Create("qv-preview-bench-")) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const int w = 4000, h = 3000;
    std::vector<uint8_t> pixels(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(x * 255 / w);
            p[1] = uint8_t(y * 255 / h);
            p[2] = uint8_t((x ^ y) & 0xFF);
        }
    // The JPEG is encoded and written once before the loop, so only the decode and scale of the
    // file are timed.
    std::vector<uint8_t> jpeg;
    if (!platform::image::EncodePicture(pixels.data(), w, h, "BGR", platform::image::PictureFormat::Jpeg, jpeg, nullptr,
                                        90)) {
        state.SkipWithError("the JPEG cannot be made");
        return;
    }
    const std::string path = dir.path() + "/photo.jpg";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    for (auto _ : state) {
        // A fresh picture each pass, so every iteration starts from an empty result.
        modules::PreviewPicture picture;
        if (!modules::DecodePreview(path, 200, picture)) state.SkipWithError("the preview failed");
        benchmark::DoNotOptimize(picture.bgr.data());
    }
    // The label gives the encoded size in whole KiB, e.g. 2,600,000 bytes shows as 2539 KiB.
    state.SetLabel(std::to_string(jpeg.size() / 1024) + " KiB file");
}
BENCHMARK(BM_PreviewTwelveMegapixelJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
