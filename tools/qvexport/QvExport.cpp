// qvexport avi|wmv|mov|rm|rmsink|device --frames <template> --wav <file> --fps N --count N [options] OUT
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "common/DigitHelper.h"
#include "exporters/avi/AviSink.h"
#include "exporters/avi/AviSinkPrompter.h"
#include "exporters/avi/OutputPlace.h"
#include "exporters/hrm/HrmSink.h"
#include "exporters/mov/MovSink.h"
#include "exporters/rm/RmSink.h"
#include "exporters/wmv/WmvSink.h"
#include "lipsync/api/SoundFormat.h"
#include "platform/fs/VolumeSpace.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/media/FourCC.h"
#include "platform/io/DataRootOption.h"
#include "platform/io/FileIO.h"
#include "platform/media/BmpImage.h"
#include "platform/io/IniFile.h"
#include "platform/io/Paths.h"
#include "platform/wave/WavFile.h"

namespace {

// Printed to stdout for --help, and to stderr with status 2 for a missing or unknown verb.
const char* kUsage =
    "usage: qvexport avi --frames TEMPLATE --wav FILE --fps N --count N [options] OUT.avi\n"
    "       qvexport wmv [--profile 0..4] COMMON OUT.wmv\n"
    "       qvexport mov COMMON OUT.mov\n"
    "       qvexport rm|rmsink [--audience 0..8] COMMON OUT.rm   (the name must end in .rm)\n"
    "       qvexport device --ini FILE --section S [--thumbnail] COMMON OUT.mov\n"
    "\n"
    "Turns the numbered BMP frames TEMPLATE0000.bmp .. and the WAV file into a movie: AVI,\n"
    "Windows Media (wmv2 + wmav2), QuickTime (H.264 + AAC), RealMedia through the Helix job\n"
    "(rm) or the build engine (rmsink), or a device movie with the settings of one section\n"
    "of a device profile file (and a JPEG thumbnail with Exif beside it).\n"
    "  --frames TEMPLATE   frame-name template (folder and prefix; an extension is dropped)\n"
    "  --wav FILE          the sound (a WAV file)\n"
    "  --fps N             frames per second\n"
    "  --count N           number of frames, numbered from 0\n"
    "  --codec NAME        dib (uncompressed, the default), mjpeg or mpeg4\n"
    "  --keyframes N       a key frame every N frames (mpeg4)\n"
    "  --quality Q         0 .. 10000 (compressed codecs)\n"
    "  --work DIR          folder for the temporary files (default: the output's folder)\n"
    "  --delete-sources    delete the frames and the WAV once the movie is in place (avi, wmv, rm)\n"
    "  --profile N         WMV profile: 0 28.8 Kbps, 1 56 Kbps, 2 ISDN, 3 128 Kbps, 4 xDSL (default 2)\n"
    "  --audience N        RealMedia target audience, 0 (28k modem) .. 8 (broadband) (default 3)\n"
    "  --ini FILE, --section S, --thumbnail   the device profile and its section\n"
    "  --                  ends the options: an output name after it may start with '-'\n";

// Maps the code that Progress::OnError kept to a line for stderr; any code not listed, 0 included,
// gives "export failed".
const char* ErrorText(int code) {
    switch (code) {
        case 2: return "input missing or not readable (frame file, WAV, or a frame that is not a BMP)";
        case 3: return "out of memory for a frame";
        case 4: return "saving the movie failed";
        case 6: return "a frame file is cut short";
        case 9: return "creating the AVI file or adding a frame failed";
        case 5: return "the encoder did not accept its input or output file";
        case 7: return "building the device movie failed, or the card's free space is not readable";
        case 11: return "the conversion or the encoding failed";
        case 12: return "the card lacks space for the movie";
        case 13: return "copying to the card failed";
        case 14: return "no such target audience, or the build engine did not start";
        case 15: return "the encoder's library folders are not usable";
        case 17: return "creating the encoder or the job failed";
        case 18: return "setting up or starting the encoder failed (is the profile index 0 to 4?)";
        default: return "export failed";
    }
}

// Ctrl-C, a hang-up or a kill asks the export to stop at its next progress report, so
// it removes its work and leaves the old output as it was.
volatile std::sig_atomic_t g_interrupted = 0;
// Stores the signal's number, nonzero for these signals, so main can exit with 128 + signal, e.g.
// 130 for SIGINT.
extern "C" void OnInterrupt(int signal) { g_interrupted = signal; }

// Called only after the arguments and inputs are checked, so a signal before that ends the process
// by its default action; sa_flags stays zero, so SA_RESTART is not set.
void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

struct Progress : CProgressInterface {
    // Tested once: the percentage line is drawn only when stderr is a terminal.
    bool terminal = ::isatty(2) != 0;
    int lastError = 0;
    // -1 so that the first report, even 0%, is drawn.
    int shown = -1;
    // Returning 0 tells the exporter to stop, which happens once a signal has set g_interrupted; a
    // repeated percent redraws nothing, and \r rewrites the line in place.
    int OnProgress(int percent) override {
        if (g_interrupted) return 0;
        if (terminal && percent != shown) {
            shown = percent;
            std::fprintf(stderr, "\rqvexport: %3d%%", percent);
            if (percent >= 100) std::fputc('\n', stderr);
        }
        return 1;
    }
    // lastError keeps the first code other than 16; later codes are dropped, so the message tells
    // what failed first.
    void OnError(int code) override {
        // 16: the own WMV profiles are missing; the export goes on with the stock ones.
        if (code == 16) std::fprintf(stderr, "qvexport: warning: the own WMV profiles are not installed\n");
        else if (!lastError) lastError = code;
    }
    int choice = 0;  // the option index the command line chose
    // Answers the exporter's option question with choice, the --profile or --audience index main
    // stores there, and always reports that an answer was given.
    int OnChooseOption(int* index) override {
        *index = choice;
        return 1;
    }
};

// The codec choice of the command line stands in for the compression dialog.
struct CommandLineChoice : CAviSinkPrompter {
    // handler is the FourCC main picks from --codec; keyFrames and quality stay -1 unless given,
    // which leaves the writer's own values.
    uint32_t handler = 0;
    long keyFrames = -1, quality = -1;
    bool ChooseCompression(void*, AviSaveOptions& video) override {
        video.fccHandler = handler;
        if (keyFrames >= 0) video.dwKeyFrameEvery = static_cast<uint32_t>(keyFrames);
        if (quality >= 0) video.dwQuality = static_cast<uint32_t>(quality);
        return true;
    }
    // Known before the frames: they are compressed as they come.
    bool ChoiceMadeInAdvance(AviSaveOptions& video) override { return ChooseCompression(nullptr, video); }
    // The exporter's message may span lines; newlines become spaces so it stays one qvexport:
    // line.
    void ShowMessage(void*, const char* text, const char*) override {
        std::string line = text;
        for (char& c : line)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "qvexport: %s\n", line.c_str());
    }
};

// The whole text must be one base-10 number in [low, high]: 12x and empty text fail, ERANGE fails
// through errno, and strtol skips leading spaces, so " 5" passes; out is untouched on failure.
bool ParseNumber(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno || !end || *end || end == text || v < low || v > high) return false;
    out = v;
    return true;
}

// Status 2 marks a bad command line or input, apart from the status 1 of a failed export.
int Fail(const std::string& message) {
    std::fprintf(stderr, "qvexport: %s\n", message.c_str());
    return 2;
}

// The room an export is sure to need before it starts, on the volume of each folder it writes
// in: an uncompressed AVI holds the frames and the sound as they are, with its headers and
// index; a compressed movie's size is not known beforehand (its writer stops on a full disk
// and leaves the output as it was), so nothing is asked for it here.
int64_t SureMovieBytes(const std::string& verb, const std::string& codec, const MEDIAINFO& info,
                       const std::string& wav) {
    // Only an uncompressed AVI has a known size; every other case asks for 0 bytes, which RoomFor
    // takes as no need.
    if (verb != "avi" || codec != "dib") return 0;
    struct stat st {};
    // A WAV that cannot be stat'ed counts as 0 bytes.
    const int64_t sound = ::stat(wav.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
    // Each 24-bit row is padded to a multiple of 4 bytes: width 161 gives 483 bytes, rounded up to
    // 484.
    const int64_t rows = (int64_t(info.nWidth) * 3 + 3) / 4 * 4;
    // 160 by 120 with 10 frames and a 100000-byte WAV: (480 * 120 + 40) * 10 + 100000 + 10 * 32 =
    // 676720 bytes.
    return (rows * info.nHeight + 40) * info.nFrameCount + sound + int64_t(info.nFrameCount) * 32;
}

// False, with the reason told, when a folder's volume has less room than `need`.
bool RoomFor(int64_t need, const std::string& output, const std::vector<std::string>& folders) {
    // A need of 0 or less (every compressed codec) skips the volume queries altogether.
    if (need <= 0) return true;
    std::vector<platform::fs::VolumeInfo> seen;
    for (const std::string& folder : folders) {
        const platform::fs::VolumeInfo v = platform::fs::QueryVolume(folder);
        // A folder whose volume cannot be queried is not counted against the export.
        if (!v.ok) continue;
        bool again = false;
        // Output and work folder on one volume are checked once; each volume seen must hold the
        // whole need, not a share of it.
        for (const auto& s : seen) again = again || platform::fs::SameVolume(s, v);
        if (again) continue;
        seen.push_back(v);
        if (need <= v.freeBytes) continue;
        // The message names the output, the bytes needed and free, and the mount point, and the
        // export is not started.
        std::fprintf(stderr, "qvexport: not enough free space for %s: %lld bytes needed, %lld free on %s\n",
                     output.c_str(), static_cast<long long>(need), static_cast<long long>(v.freeBytes),
                     v.mountPoint.c_str());
        return false;
    }
    return true;
}

// Runs one export through any exporter of the contract.
template <typename Sink>
int RunExport(Sink& sink, const std::string& output, Progress& progress,
              const std::function<int(Sink&)>& exportIt) {
    // Registered before exportIt runs, so the exporter reports and can be stopped through
    // Progress.
    sink.RegistProgress(&progress);
    if (!exportIt(sink)) {
        // A percentage line left short of 100% is ended before the error line.
        if (progress.terminal && progress.shown >= 0 && progress.shown < 100) std::fputc('\n', stderr);
        if (g_interrupted) {
            std::fprintf(stderr, "qvexport: interrupted; %s is as it was\n", output.c_str());
            // 128 + the signal number, the shell's status for a process ended by that signal.
            return 128 + g_interrupted;
        }
        std::string text;
        // Sinks without an ErrorText member still compile; text stays empty and the mapped code is
        // shown instead.
        if constexpr (requires { sink.ErrorText(); }) text = sink.ErrorText();
        // The exporter's own text names the file and what is wrong with it.
        if (!text.empty()) std::fprintf(stderr, "qvexport: %s\n", text.c_str());
        else
            std::fprintf(stderr, "qvexport: %s: %s\n", output.c_str(),
                         progress.lastError ? ErrorText(progress.lastError) : "cancelled");
        // With no exporter text and no code reported, the line says cancelled; either way the
        // status is 1.
        return 1;
    }
    return 0;
}

}  // namespace

// The data-root option is taken first, so the verb check below works on the remaining arguments; a
// bad data root exits 2.
int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "qvexport: %s\n", e.c_str()), 2;
    // --help or -h as the first word prints the usage even before a verb is read.
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::string verb = argc >= 2 ? argv[1] : "";
    if (verb != "avi" && verb != "wmv" && verb != "mov" && verb != "rm" && verb != "rmsink" && verb != "device") {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string frames, wav, work, output, ini, section;
    long fps = 0, count = 0, profile = 2, audience = 3;
    bool deleteSources = false, thumbnail = false, haveProfile = false, haveAudience = false;
    CommandLineChoice choice;
    std::string codec = "dib";
    bool optionsEnded = false;  // after "--" every word is an output name
    // Options, their values and the output may come in any order after the verb; value() moves i
    // past the word it returns, or gives null at the end of argv.
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        // Any word not starting with '-', and every word after --, is the output, and a second one
        // is refused; an empty word lands here too and leaves output empty.
        if (optionsEnded || a.empty() || a[0] != '-') {
            if (!output.empty()) return Fail("more than one output: " + a);
            output = a;
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--delete-sources") {
            deleteSources = true;
        } else if (a == "--thumbnail") {
            thumbnail = true;
        } else if (a == "--frames" || a == "--wav" || a == "--fps" || a == "--count" || a == "--codec" ||
                   a == "--keyframes" || a == "--quality" || a == "--work" || a == "--profile" || a == "--audience" ||
                   a == "--ini" || a == "--section") {
            // Each option in this group takes the next word even if it starts with '-'; --profile
            // and --audience are only range-checked to ±1000 here, and haveProfile and
            // haveAudience become true only on a good parse.
            if (!(v = value())) return Fail("missing value after " + a);
            if (a == "--frames") frames = v;
            else if (a == "--wav") wav = v;
            else if (a == "--work") work = v;
            else if (a == "--codec") codec = v;
            else if (a == "--ini") ini = v;
            else if (a == "--section") section = v;
            else if (a == "--fps" && !ParseNumber(v, 1, 1000, fps)) return Fail("bad --fps '" + std::string(v) + "'");
            else if (a == "--count" && !ParseNumber(v, 1, 0x7FFFFFFF, count))
                return Fail("bad --count '" + std::string(v) + "'");
            else if (a == "--keyframes" && !ParseNumber(v, 0, 100000, choice.keyFrames))
                return Fail("bad --keyframes '" + std::string(v) + "'");
            else if (a == "--quality" && !ParseNumber(v, 0, 10000, choice.quality))
                return Fail("bad --quality '" + std::string(v) + "'");
            else if (a == "--profile" && !(haveProfile = ParseNumber(v, -1000, 1000, profile)))
                return Fail("bad --profile '" + std::string(v) + "'");
            else if (a == "--audience" && !(haveAudience = ParseNumber(v, -1000, 1000, audience)))
                return Fail("bad --audience '" + std::string(v) + "'");
        } else {
            return Fail("unknown option " + a);
        }
    }
    // fps and count stay 0 unless parsed, since ParseNumber refuses 0 for both.
    if (frames.empty() || wav.empty() || !fps || !count || output.empty())
        return Fail("--frames, --wav, --fps, --count and an output are needed (see --help)");
    // Options are refused for verbs that would ignore them.
    if (haveProfile && verb != "wmv") return Fail("--profile is for wmv only");
    if (haveAudience && verb != "rm" && verb != "rmsink") return Fail("--audience is for rm and rmsink only");
    if (verb == "device" && (ini.empty() || section.empty())) return Fail("device needs --ini FILE and --section S");
    if (verb != "device" && (!ini.empty() || !section.empty() || thumbnail))
        return Fail("--ini, --section and --thumbnail are for device only");
    if (deleteSources && (verb == "mov" || verb == "rmsink" || verb == "device"))
        return Fail("--delete-sources is for avi, wmv and rm only");
    using platform::media::FourCC;
    // The codec name becomes the AVI handler FourCC that CommandLineChoice hands to the writer.
    if (codec == "dib") choice.handler = FourCC("DIB ");
    else if (codec == "mjpeg") choice.handler = FourCC("MJPG");
    else if (codec == "mpeg4") choice.handler = FourCC("FMP4");
    else return Fail("unknown codec '" + codec + "' (dib, mjpeg or mpeg4)");
    // choice lives in main's frame, so it outlives every export started below.
    SetAviSinkPrompter(&choice);
    // A folder in the way of the movie is told before anything is encoded.
    if (std::error_code ec; std::filesystem::is_directory(output, ec))
        return std::fprintf(stderr, "qvexport: %s: a folder of that name is in the way of the movie\n",
                            output.c_str()),
               1;
    // Name the missing file; the exporter itself only tells that one is missing.
    for (long i = 0; i < count; ++i) {
        // Frames are numbered 0 to count-1 from the template; the first unreadable one is named
        // with the reason from errno before anything is encoded.
        std::string name = FrameFileName(frames, static_cast<int>(i));
        if (::access(name.c_str(), R_OK) != 0) return Fail("frame file " + name + ": " + std::strerror(errno));
    }
    // The device profile is checked the same way.
    if (verb == "device" && ::access(ini.c_str(), R_OK) != 0)
        return Fail("device profile " + ini + ": " + std::strerror(errno));
    // A voice shorter than any the lip-sync takes makes no movie worth the name (the
    // encoders give a sound track of a stray length, or none): it is refused. A WAV the
    // reader refuses is left to the exporter, which says why.
    {
        WAVEFORMATEX format{};
        uint64_t bytes = 0;
        // Compares in milliseconds without dividing: bytes * 1000 < shortest * bytes per second;
        // 44100 bytes per second and 4410 bytes make 100 ms. A header the reader refuses, or one
        // with 0 bytes per second, passes here.
        if (platform::wave::ReadWavFileHeader(wav, format, bytes) &&
            bytes * 1000 < uint64_t(lipsync::kShortestSoundMs) * format.nAvgBytesPerSec)
        {
            // The sample count for the message is bytes over the block size: 4410 bytes of 2-byte
            // blocks give 2205 samples.
            const uint64_t samples = bytes / format.nBlockAlign;
            return Fail("the voice '" + wav + "' lasts " + std::to_string(bytes * 1000 / format.nAvgBytesPerSec) + " ms (" +
                        std::to_string(samples) + (samples == 1 ? " sample" : " samples") + " at " +
                        std::to_string(format.nSamplesPerSec) + " Hz): a movie's voice lasts at least " +
                        std::to_string(lipsync::kShortestSoundMs) + " ms");
        }
    }
    // From here on a signal stops the export at its next progress report.
    CatchInterrupts();

    // The frame size, for the free-space question.
    int32_t width = 0, height = 0;
    {
        std::vector<uint8_t> bytes;
        std::string why;
        platform::media::Dib24 first;
        const std::string name = FrameFileName(frames, 0);
        // The first frame's size is the size used for the free-space estimate; the reason from
        // reading or decoding is passed on.
        if (!platform::io::ReadFileBytes(name, bytes, &why) ||
            platform::media::DecodeBmp(bytes, first, &why) != platform::media::BmpStatus::Ok)
            return Fail("frame file " + name + ": " + why);
        width = first.width;
        height = first.height;
    }

    MEDIAINFO info;
    info.nWidth = width;
    info.nHeight = height;
    // info holds pointers into frames and wav, which live until main returns.
    info.lpszFrameName = frames.c_str();
    info.lpszWaveName = wav.c_str();
    info.nFrameRate = static_cast<int32_t>(fps);
    info.nFrameCount = static_cast<int32_t>(count);
    // Replaced by the profile or audience index for wmv and rm.
    info.nOption = 1;  // the choice above answers the compression question
    // The RealMedia engines name their movie NAME.rm: another name would not be the file made.
    // (An output that is one of the inputs is left to the exporter, which refuses it as such.)
    if ((verb == "rm" || verb == "rmsink") &&
        (output.size() < 4 || output.compare(output.size() - 3, 3, ".rm") != 0 || output[output.size() - 4] == '/') &&
        !OutputNamesAnInput(info, output, nullptr))
        return Fail("the RealMedia movie is written as NAME.rm: the output '" + output + "' does not end in .rm");
    Progress progress;
    // The working folder: --work, else the output's folder (the device export works in a
    // private temporary folder, never on the card).
    platform::io::PrivateTempDir deviceWork;
    if (verb == "device" && work.empty()) {
        std::string error;
        // Folders of device exports killed before their end go first.
        platform::io::SweepDeadTempDirs(platform::io::SystemTempPath(), "qvexport-device-");
        if (!deviceWork.CreateOwned("qvexport-device-", {}, &error)) return Fail(error);
        work = deviceWork.path();
    }
    // A trailing slash makes work a folder prefix; with no work folder the output path itself is
    // handed over, and the usage text gives the output's folder as the default.
    if (!work.empty() && work.back() != '/') work += '/';
    const std::string workPath = work.empty() ? output : work;
    // The volumes of both the output and the work folder must hold the sure size; failing that,
    // the status is 1.
    if (!RoomFor(SureMovieBytes(verb, codec, info, wav), output, {output, workPath})) return 1;
    // Only wmv, rm and avi pass this on; mov, device and rmsink pass 0, as the --delete-sources
    // check above demands.
    const int del = deleteSources ? 1 : 0;
    const std::string install = platform::io::InstallFolder();

    if (verb == "wmv") {
        // The profile index goes into info and into Progress, which answers the exporter's option
        // question with it.
        info.nOption = static_cast<int32_t>(profile);
        progress.choice = static_cast<int>(profile);
        CWmvSink sink;
        sink.InstallProfile((install + "/Profile/").c_str());
        sink.SetMediaInfo(&info);
        sink.SetupWorkingDirectory(workPath.c_str(), del);
        return RunExport<CWmvSink>(sink, output, progress, [&](CWmvSink& s) { return s.Export(nullptr, output.c_str()); });
    }
    if (verb == "mov" || verb == "device") {
        // mov and device share CMovSink and its setup.
        CMovSink sink;
        sink.SetMediaInfo(&info);
        sink.SetupWorkingDirectory(workPath.c_str(), 0);
        if (verb == "mov")
            return RunExport<CMovSink>(sink, output, progress, [&](CMovSink& s) { return s.Export(nullptr, output.c_str()); });
        // The device export calls ExportDevice directly rather than RunExport, so Progress is
        // registered here.
        sink.RegistProgress(&progress);
        // The thumbnail's name is the movie's with ThumbExt: an extension, never a path.
        if (const std::string ext = platform::io::ProfileGetString(ini, section, "ThumbExt", ".jpg");
            thumbnail && (ext.size() < 2 || ext[0] != '.' || !platform::io::IsPlainName(ext)))
            return std::fprintf(stderr, "qvexport: %s: [%s] ThumbExt '%s' is not a file extension such as .jpg\n",
                                ini.c_str(), section.c_str(), ext.c_str()), 1;
        // Like RunExport's failure path, but with no cancelled text: a failure without a code
        // shows ErrorText(0), "export failed".
        if (!sink.ExportDevice(nullptr, output.c_str(), ini.c_str(), section.c_str(), thumbnail ? 1 : 0)) {
            if (g_interrupted) {
                std::fprintf(stderr, "qvexport: interrupted; %s is as it was\n", output.c_str());
                return 128 + g_interrupted;
            }
            if (!sink.ErrorText().empty()) std::fprintf(stderr, "qvexport: %s\n", sink.ErrorText().c_str());
            else std::fprintf(stderr, "qvexport: %s: %s\n", output.c_str(), ErrorText(progress.lastError));
            return 1;
        }
        return 0;
    }
    if (verb == "rm") {
        // The audience index goes into info.nOption and Progress.choice.
        info.nOption = static_cast<int32_t>(audience);
        progress.choice = static_cast<int>(audience);
        CHrmSink sink;
        sink.InstallProfile((install + "/Realbin").c_str());
        sink.SetMediaInfo(&info);
        sink.SetupWorkingDirectory(workPath.c_str(), del);
        return RunExport<CHrmSink>(sink, output, progress, [&](CHrmSink& s) { return s.Export(nullptr, output.c_str()); });
    }
    if (verb == "rmsink") {
        // rmsink passes the audience to Progress only; info.nOption stays 1.
        progress.choice = static_cast<int>(audience);
        CRmSink sink;
        sink.InstallProfile((install + "/Realbin").c_str());
        sink.SetMediaInfo(&info);
        sink.SetupWorkingDirectory(workPath.c_str(), 0);
        return RunExport<CRmSink>(sink, output, progress, [&](CRmSink& s) { return s.Export(nullptr, output.c_str()); });
    }
    // Only avi reaches here, since every other verb has returned above.
    CAviSink sink;
    sink.SetMediaInfo(&info);
    sink.SetupWorkingDirectory(workPath.c_str(), del);
    return RunExport<CAviSink>(sink, output, progress, [&](CAviSink& s) { return s.Export(nullptr, output.c_str()); });
}
