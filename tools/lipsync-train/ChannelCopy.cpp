/*
 * Makes degraded training copies of a 16-bit WAV recording by running sox and ffmpeg.
 * MakeChannelCopy checks the input and takes its rate and per-channel sample count. It draws a
 * variant fraction from the seed and, for codec channels, first encodes to an intermediate file in
 * scratch. Every path ends in finish, which converts to 16-bit mono at the input's rate and fits
 * the length to the input's. All commands write to one log file, and the && chains stop at the
 * first failure.
 */
#include "tools/lipsync-train/ChannelCopy.h"

#include <cstring>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/RunProgram.h"
#include "platform/wave/WavFile.h"

namespace lipsync::training {
namespace {

// sox and ffmpeg report into the channel's log.
bool Run(const std::vector<std::string>& args, const std::string& logPath, std::string* error) {
    // Returns false and fills error when the program cannot run or fails; its output goes to
    // logPath.
    return platform::io::RunProgramLogged(args, logPath, error);
}

// A number from the seed in [0, 1).
double Fraction(uint64_t seed) { return double((seed * 0x9E3779B97F4A7C15ull) >> 11) / double(1ull << 53); }

}  // namespace

// These lower-case names are the ones ParseChannelList matches. "?" is returned only for a value
// outside the enumeration.
const char* ChannelName(Channel channel) {
    switch (channel) {
        case Channel::Telephone: return "telephone";
        case Channel::Gsm: return "gsm";
        case Channel::Amr: return "amr";
        case Channel::Mp3: return "mp3";
        case Channel::Reverb: return "reverb";
        case Channel::Pitch: return "pitch";
    }
    return "?";
}

bool MakeChannelCopy(Channel channel, const std::string& in, const std::string& out, uint64_t seed,
                     const std::string& scratch, std::string* error) {
    platform::wave::WavData wav;
    if (!platform::wave::ReadWavFile(in, wav, error)) return false;
    // A zero channel count or rate is rejected here because the sample count below divides by the
    // channel count.
    if (wav.format.wBitsPerSample != 16 || wav.format.nChannels == 0 || wav.format.nSamplesPerSec == 0) {
        if (error) *error = in + ": not 16-bit PCM";
        return false;
    }
    const std::string rate = std::to_string(wav.format.nSamplesPerSec);
    // Bytes divided by two bytes per sample per channel gives frames. For example, 96000 bytes of
    // stereo gives "24000s", sox's syntax for a length in samples.
    const std::string samples = std::to_string(wav.data.size() / (2u * wav.format.nChannels)) + "s";
    // The file names inside scratch are fixed, so two copies made at once need different scratch
    // folders.
    const std::string log = scratch + "/channel.log", coded = scratch + "/coded";
    // One fraction in [0, 1) picks the variant of every channel.
    const double r = Fraction(seed);
    // sox writes 16-bit mono at the input's rate, then cuts or pads it to the input's length
    // (a second pass: within one, sox may change the rate after the last effect).
    auto finish = [&](const std::string& from, std::vector<std::string> effects) {
        std::vector<std::string> args = {"sox", "-q", "-D", from, "-b", "16", "-c", "1", "-r", rate, coded + "-out.wav"};
        args.insert(args.end(), effects.begin(), effects.end());
        // The pad adds `samples` of silence at the end and the trim keeps the first `samples`. A
        // 23800-sample codec output becomes 47800 samples and then 24000, and a longer output is
        // cut.
        return Run(args, log, error) &&
               Run({"sox", "-q", "-D", coded + "-out.wav", out, "pad", "0", samples, "trim", "0", samples}, log, error);
    };
    switch (channel) {
        case Channel::Telephone:
            return finish(in, {"sinc", "300-3400"});
        case Channel::Gsm:
            return Run({"sox", "-q", "-D", in, "-c", "1", "-r", "8000", "-t", "gsm", coded + ".gsm"}, log, error) &&
                   finish(coded + ".gsm", {});
        case Channel::Amr: {
            // Truncating r*5 gives a mode of 0 to 4; for example, r = 0.63 gives mode 3.
            const std::string mode = std::to_string(static_cast<int>(r * 5));  // modes 0-4: 4.75-7.95 kbit/s
            return Run({"sox", "-q", "-D", in, "-c", "1", "-r", "8000", "-C", mode, "-t", "amr-nb", coded + ".amr"}, log,
                       error) &&
                   finish(coded + ".amr", {});
        }
        case Channel::Mp3: {
            // Truncating r*3 gives 0, 1 or 2, so the rate is 16k, 24k or 32k; r = 0.5 gives "24k".
            const std::string kbps = std::to_string(16 + 8 * static_cast<int>(r * 3)) + "k";  // 16, 24 or 32
            // ffmpeg encodes to MP3 and decodes back to PCM WAV, because finish's sox step reads
            // the decoded WAV.
            return Run({"ffmpeg", "-v", "error", "-y", "-i", in, "-ac", "1", "-ar", "16000", "-c:a", "libmp3lame", "-b:a", kbps,
                        coded + ".mp3"},
                       log, error) &&
                   Run({"ffmpeg", "-v", "error", "-y", "-i", coded + ".mp3", "-c:a", "pcm_s16le", coded + ".wav"}, log,
                       error) &&
                   finish(coded + ".wav", {});
        }
        case Channel::Reverb:
            // These are sox's reverberance (20 to 79), high-frequency damping (50) and room scale
            // (30 to 89). The room scale comes from a second fraction of seed+7, so it does not
            // move with the reverberance.
            return finish(in, {"reverb", std::to_string(static_cast<int>(20 + 60 * r)), "50",
                               std::to_string(static_cast<int>(30 + 60 * Fraction(seed + 7)))});
        case Channel::Pitch:
            // The shift is in cents, -150 to 149, at 100 cents a semitone; r = 0.75 gives 75.
            return finish(in, {"pitch", std::to_string(static_cast<int>(-150 + 300 * r))});
    }
    // This is reached only for a channel value outside the enumeration.
    if (error) *error = "unknown channel";
    return false;
}

}  // namespace lipsync::training
