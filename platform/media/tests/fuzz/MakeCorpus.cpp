// Writes the seeds of the AVI reader fuzz target that come from our own writer: a plain
// movie with sound, an OpenDML movie of many small parts, and a Motion JPEG movie.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/media/AviWriter.h"
#include "platform/media/FourCC.h"
#include "platform/media/VideoCodec.h"

using namespace platform::media;

static bool write(const std::string& path, bool compressed) {
    AviVideoSetup v;
    v.width = 8;
    v.height = 6;
    v.rate = 5;
    v.handler = FourCC("DIB ");
    v.imageSize = 8 * 6 * 3;
    std::unique_ptr<VideoEncoder> enc;
    if (compressed) {
        enc = VideoEncoder::Create({VideoCodec::Mjpeg, 8, 6, 5});
        if (!enc) return false;
        v.handler = enc->Handler();
        v.compression = enc->Compression();
    }
    WAVEFORMATEX pcm = platform::wave::MakePcmFormat(4000, 8, 1);
    AviWriter w;
    if (!w.Open(path, v, &pcm)) return false;
    for (int i = 0; i < 6; ++i) {
        std::vector<uint8_t> frame(v.imageSize, static_cast<uint8_t>(i * 40)), packet;
        bool key = true;
        if (enc && !enc->Encode(frame, 24, packet, key)) return false;
        if (!w.WriteVideo(enc ? packet : frame, key) || !w.WriteAudio(std::vector<uint8_t>(801, 0x80))) return false;
    }
    return w.Close();
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: avi_corpus_maker FOLDER\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = write(dir + "/ours-plain.avi", false) && write(dir + "/ours-mjpeg.avi", true);
    SetAviRiffLimitForTesting(1024);
    ok = ok && write(dir + "/ours-opendml.avi", false);
    if (!ok) std::fprintf(stderr, "avi_corpus_maker: cannot write the seeds\n");
    return ok ? 0 : 1;
}
