// qvexport avi --frames <template> --wav <file> --fps N --count N [options] out.avi
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "common/DigitHelper.h"
#include "exporters/avi/AviSink.h"
#include "exporters/avi/AviSinkPrompter.h"
#include "platform/media/FourCC.h"
#include "platform/io/DataRootOption.h"

namespace {

const char* kUsage =
    "usage: qvexport avi --frames TEMPLATE --wav FILE --fps N --count N [options] OUT.avi\n"
    "\n"
    "Turns the numbered BMP frames TEMPLATE0000.bmp .. and the WAV file into an AVI movie.\n"
    "  --frames TEMPLATE   frame-name template (folder and prefix; an extension is dropped)\n"
    "  --wav FILE          the sound (a WAV file)\n"
    "  --fps N             frames per second\n"
    "  --count N           number of frames, numbered from 0\n"
    "  --codec NAME        dib (uncompressed, the default), mjpeg or mpeg4\n"
    "  --keyframes N       a key frame every N frames (mpeg4)\n"
    "  --quality Q         0 .. 10000 (compressed codecs)\n"
    "  --work DIR          folder for the temporary files (default: the output's folder)\n"
    "  --delete-sources    delete the frames and the WAV once the movie is in place\n";

const char* ErrorText(int code) {
    switch (code) {
        case 2: return "input missing or not readable (frame file, WAV, or a frame that is not a BMP)";
        case 3: return "out of memory for a frame";
        case 4: return "saving the movie failed";
        case 6: return "a frame file is cut short";
        case 9: return "creating the AVI file or adding a frame failed";
        default: return "export failed";
    }
}

struct Progress : CProgressInterface {
    bool terminal = ::isatty(2) != 0;
    int lastError = 0;
    int shown = -1;
    int OnProgress(int percent) override {
        if (terminal && percent != shown) {
            shown = percent;
            std::fprintf(stderr, "\rqvexport: %3d%%", percent);
            if (percent >= 100) std::fputc('\n', stderr);
        }
        return 1;
    }
    void OnError(int code) override {
        if (!lastError) lastError = code;
    }
};

// The codec choice of the command line stands in for the compression dialog.
struct CommandLineChoice : CAviSinkPrompter {
    uint32_t handler = 0;
    long keyFrames = -1, quality = -1;
    bool ChooseCompression(void*, AviSaveOptions& video) override {
        video.fccHandler = handler;
        if (keyFrames >= 0) video.dwKeyFrameEvery = static_cast<uint32_t>(keyFrames);
        if (quality >= 0) video.dwQuality = static_cast<uint32_t>(quality);
        return true;
    }
    void ShowMessage(void*, const char* text, const char*) override {
        std::string line = text;
        for (char& c : line)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "qvexport: %s\n", line.c_str());
    }
};

bool ParseNumber(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno || !end || *end || end == text || v < low || v > high) return false;
    out = v;
    return true;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "qvexport: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "qvexport: %s\n", e.c_str()), 2;
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2 || std::strcmp(argv[1], "avi") != 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string frames, wav, work, output;
    long fps = 0, count = 0;
    bool deleteSources = false;
    CommandLineChoice choice;
    std::string codec = "dib";
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--delete-sources") {
            deleteSources = true;
        } else if (a == "--frames" || a == "--wav" || a == "--fps" || a == "--count" || a == "--codec" ||
                   a == "--keyframes" || a == "--quality" || a == "--work") {
            if (!(v = value())) return Fail("missing value after " + a);
            if (a == "--frames") frames = v;
            else if (a == "--wav") wav = v;
            else if (a == "--work") work = v;
            else if (a == "--codec") codec = v;
            else if (a == "--fps" && !ParseNumber(v, 1, 1000, fps)) return Fail("bad --fps '" + std::string(v) + "'");
            else if (a == "--count" && !ParseNumber(v, 1, 0x7FFFFFFF, count))
                return Fail("bad --count '" + std::string(v) + "'");
            else if (a == "--keyframes" && !ParseNumber(v, 0, 100000, choice.keyFrames))
                return Fail("bad --keyframes '" + std::string(v) + "'");
            else if (a == "--quality" && !ParseNumber(v, 0, 10000, choice.quality))
                return Fail("bad --quality '" + std::string(v) + "'");
        } else if (!a.empty() && a[0] == '-') {
            return Fail("unknown option " + a);
        } else if (output.empty()) {
            output = a;
        } else {
            return Fail("more than one output: " + a);
        }
    }
    if (frames.empty() || wav.empty() || !fps || !count || output.empty())
        return Fail("--frames, --wav, --fps, --count and an output are needed (see --help)");
    using platform::media::FourCC;
    if (codec == "dib") choice.handler = FourCC("DIB ");
    else if (codec == "mjpeg") choice.handler = FourCC("MJPG");
    else if (codec == "mpeg4") choice.handler = FourCC("FMP4");
    else return Fail("unknown codec '" + codec + "' (dib, mjpeg or mpeg4)");
    SetAviSinkPrompter(&choice);
    // Name the missing file; the exporter itself only tells that one is missing.
    for (long i = 0; i < count; ++i) {
        std::string name = FrameFileName(frames, static_cast<int>(i));
        if (::access(name.c_str(), R_OK) != 0) return Fail("frame file " + name + ": " + std::strerror(errno));
    }

    MEDIAINFO info;
    info.lpszFrameName = frames.c_str();
    info.lpszWaveName = wav.c_str();
    info.nFrameRate = static_cast<int32_t>(fps);
    info.nFrameCount = static_cast<int32_t>(count);
    info.nOption = 1;  // the choice above answers the compression question
    Progress progress;
    CAviSink sink;
    sink.SetMediaInfo(&info);
    if (!work.empty()) {
        if (work.back() != '/') work += '/';
        sink.SetupWorkingDirectory(work.c_str(), deleteSources ? 1 : 0);
    } else {
        sink.SetupWorkingDirectory(output.c_str(), deleteSources ? 1 : 0);
    }
    sink.RegistProgress(&progress);
    MEDIASPACEINFO space = sink.CheckSpace(output.c_str());
    if (space.bShortOfSpace) {
        std::fprintf(stderr, "qvexport: not enough free space for %s: %lld more bytes needed\n", output.c_str(),
                     static_cast<long long>(std::max(space.llOutputShortfall, space.llWorkShortfall)));
        return 1;
    }
    if (!sink.Export(nullptr, output.c_str())) {
        if (progress.terminal && progress.shown >= 0 && progress.shown < 100) std::fputc('\n', stderr);
        // The exporter's own text names the file and what is wrong with it.
        if (!sink.ErrorText().empty()) std::fprintf(stderr, "qvexport: %s\n", sink.ErrorText().c_str());
        else
            std::fprintf(stderr, "qvexport: %s: %s\n", output.c_str(),
                         progress.lastError ? ErrorText(progress.lastError) : "cancelled");
        return 1;
    }
    return 0;
}
