// tpstool: inspect, decode, encode, copy and play .tps script files.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>
#include <cerrno>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "kernel/player/WavePlayer.h"
#include "kernel/timeline/ScriptTimeline.h"
#include "platform/audio/AudioSystem.h"
#include "platform/io/FileIO.h"
#include "platform/io/LargeBlockHeap.h"
#include "platform/wave/WavFile.h"
#include "scriptfile/ScriptFile.h"
#include "tools/tpstool/TextCommands.h"
#include "platform/io/DataRootOption.h"

namespace {

// The help text printed for --help or -h; the exit statuses it lists are the ones fail (1) and
// usageError (2) return.
const char* kUsage =
    "usage: tpstool COMMAND ...\n"
    "\n"
    "  info FILE.tps                      header, counts, codec and voice length\n"
    "  decode FILE.tps OUT.wav            the script's voice as a PCM WAV file\n"
    "  encode [--quality N] IN.wav OUT.tps\n"
    "                                     a voice script from 8/16-bit mono/stereo PCM;\n"
    "                                     quality 1 (22050 Hz, 4 bits per code),\n"
    "                                     2 (11025 Hz, 3 bits), 3 (8000 Hz, 3 bits; default)\n"
    "                                     or 4 (CELP 4.8 kbit/s at 8000 Hz)\n"
    "  export SOURCE.tps TARGET.tps       a copy without the uncompressed PCM block\n"
    "  text [--model M.tjm] TEXT OUT.tps  a text script (\"ps2\") from TEXT; <...> groups set\n"
    "                                     the expression (:) :( :{ :| En), level (Ln), pitch (Pn),\n"
    "                                     speed (Sn) and volume (Vn) in percent, R resets;\n"
    "                                     the model gives the defaults\n"
    "  speak [--model M.tjm] IN.tps OUT.tps\n"
    "                                     a text script spoken by the render kernel: a voice\n"
    "                                     script with the spoken voice and its mouth keys\n"
    "  play [--device D] FILE.tps         the script's voice through the sound layer; D is\n"
    "                                     auto (default), null, alsa or alsa:NAME\n"
    "  --help                             this text\n"
    "\n"
    "After \"--\" every word is a file or text, also one that starts with '-'.\n"
    "\n"
    "Exit status 0 on success, 1 on failure, 2 on wrong usage.\n";

// Reports a failure of the command itself as one line on stderr, prefixed "tpstool: ", and gives
// status 1, which each command hands straight back to main.
int fail(const std::string& message) {
    std::fprintf(stderr, "tpstool: %s\n", message.c_str());
    return 1;
}

// Reports a malformed command line with status 2 and a pointer to --help; play also uses it when
// its device setting does not parse.
int usageError(const std::string& message) {
    std::fprintf(stderr, "tpstool: %s (see tpstool --help)\n", message.c_str());
    return 2;
}

// Wraps a path in single quotes for messages without escaping anything inside it.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The reader's reason (the field and its value) when it gives one.
std::string readError(const std::string& path, int result, const std::string& why) {
    // Uses the reader's own text when it gave one, else the generic text for the result code. The
    // path is put in front only when the reason does not already hold it, so each message names
    // the file once; e.g. result 8 for "cut.tps" with no reason gives "cannot read 'cut.tps':
    // <text for 8> (result 8)".
    const std::string reason = why.empty() ? scriptfile::ScriptResultText(result) : why;
    // The reader's reason may name the file already.
    return (reason.find(path) != std::string::npos ? reason : "cannot read " + quoted(path) + ": " + reason) +
           " (result " + std::to_string(result) + ")";
}

// Turns the voice record's codec number into the name that info and play print; any number but 1
// or 2 prints as "unknown".
const char* codecName(int codec) {
    switch (codec) {
    case 1: return "adaptive delta";
    case 2: return "CELP 4.8 kbit/s";
    default: return "unknown";
    }
}

// Prints a header summary. The type is probed first so that a text-only "ps2" script, which has no
// voice to read, takes its own short path; every other family goes through the full Read below.
int info(const std::string& path) {
    CScriptFile script;
    const int type = script.ProbeType(path.c_str());
    // Only these two probe results stop here; any other family goes on and fails in Read if its
    // contents are bad.
    if (type == scriptfile::kScriptCannotOpen || type == scriptfile::kScriptBadFamily)
        return fail(readError(path, type, script.Why()));
    // The tag field holds at most four characters and need not end in a NUL, so its length is
    // bounded by strnlen at 4.
    const std::string tag(script.m_header.tag, strnlen(script.m_header.tag, 4));
    if (type == scriptfile::kScriptPs2) {
        // The player's reader checks the nodes and the text against the bytes present.
        kernel::CScriptTimeline timeline;
        // The header counts alone would print even for a truncated file; reading through the
        // timeline makes info fail on a cut-short text script, with the "cut short" message the
        // tests look for.
        if (!timeline.Read(path))
            return fail("cannot read " + quoted(path) + ": text script cut short or its counts out of range");
        std::printf("file: %s\ntag: %s (speech script, text only)\nnodes: %d\ntext length: %d\n", path.c_str(),
                    tag.c_str(), script.m_header.nodeCount, script.m_header.textLength);
        return 0;
    }
    // A nonzero result is the reader's error code, shown in the message together with its reason.
    const int result = script.Read(path.c_str());
    if (result != 0) return fail(readError(path, result, script.Why()));
    // Only a kScriptPx voice script can report the uncompressed PCM block further down; other
    // families always print "none" for it.
    const bool voiceScript = type == scriptfile::kScriptPx;
    std::printf("file: %s\n", path.c_str());
    std::printf("tag: %s (%s)\n", tag.c_str(), voiceScript ? "voice script" : "speech script with voice");
    std::printf("nodes: %d\n", script.NodeListSize());
    std::printf("text length: %d\n", script.m_header.textLength);
    std::printf("keys: %d\n", script.m_keyCount);
    const TPSVOICEPARAM& p = script.m_param;
    std::printf("codec: %d (%s)\n", script.m_voice.codec, codecName(script.m_voice.codec));
    // A dataSize of 0 means no encoded voice, and then no sample figures are printed.
    if (p.dataSize == 0) {
        std::printf("voice: none\n");
    } else {
        // Bits per code, code mode and run length are printed for the adaptive-delta codec (1)
        // only.
        if (script.m_voice.codec == 1)
            std::printf("code: %d bits per code, code mode %d, run length %s\n", p.bitsPerCode, p.codeMode,
                        p.runLength ? "on" : "off");
        std::printf("voice: %d Hz, %d-bit, %d samples, %lld ms, %d bytes encoded\n", p.sampleRate, p.bitsPerSample,
                    p.sampleCount, static_cast<long long>(script.VoiceLengthMs()), p.dataSize);
    }
    if (voiceScript && script.m_voice.pcmFlag == 1)
        std::printf("pcm block: %d Hz, %d-bit, %d bytes\n", script.m_pcmHeader.sampleRate,
                    script.m_pcmHeader.bitsPerSample, script.m_pcmHeader.byteCount);
    else
        std::printf("pcm block: none\n");
    return 0;
}

int decode(const std::string& in, const std::string& out) {
    // Refuses before anything is read when out names the input, by the same path or through a
    // link; the returned text is the whole message.
    if (const std::string same = platform::io::OutputIsInput(out, {in}); !same.empty()) return fail(same);
    CScriptFile script;
    const int result = script.Read(in.c_str());
    if (result != 0) return fail(readError(in, result, script.Why()));
    WAVEFORMATEX format;
    // GetWaveFormat fills in the PCM format the WAV header needs and returns false for a codec it
    // does not know.
    if (!script.GetWaveFormat(&format))
        return fail("cannot decode " + quoted(in) + ": unknown voice codec " + std::to_string(script.m_voice.codec));
    // A null buffer with size 0 asks for the decoded size in bytes; zero or less means there is
    // nothing to decode.
    const int size = script.DecodeVoice(nullptr, 0);
    if (size <= 0) return fail("cannot decode " + quoted(in) + ": the script holds no voice this build can decode");
    // The voice goes to the file piece by piece as it is decoded.
    std::string error;
    platform::wave::WavFileWriter wav;
    // The writer takes the total byte count when it opens, before any samples arrive.
    if (!wav.Open(out, format, static_cast<size_t>(size), &error)) return fail(error);
    bool refused = false;
    // Each decoded piece, of at most 1 << 16 = 65536 bytes, goes straight to the writer. Returning
    // false stops the decoding, and refused records that the writer, not the decoder, stopped it.
    const bool decoded = script.DecodeVoiceInPieces(1 << 16, [&](const char* pcm, int n) {
        if (wav.Write(pcm, static_cast<size_t>(n))) return true;
        refused = true;
        return false;
    });
    // A decoding that fails leaves no file; a refused write fails the commit with its reason.
    if (!decoded && !refused) return fail("cannot decode " + quoted(in) + ": voice decoding failed");
    if (!wav.Commit(&error)) return fail(error);
    return 0;
}

int encode(const std::string& in, const std::string& out, int quality) {
    if (const std::string same = platform::io::OutputIsInput(out, {in}); !same.empty()) return fail(same);
    // The samples are read as they are encoded (by the delta codec; CELP takes them whole).
    int fd = -1;
    platform::wave::WaveChunks chunks;
    uint64_t bytes = 0;
    std::string error;
    // OpenWavFile opens fd, finds the format and data chunks and gives the data chunk's byte count
    // in bytes.
    if (!platform::wave::OpenWavFile(in, fd, chunks, bytes, &error)) return fail("cannot encode " + error);
    // From here on the closer owns fd, so every return below closes it, including those of the
    // format checks.
    const std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });
    const WAVEFORMATEX format = chunks.format;
    if (!platform::wave::IsSimplePcm(format))
        return fail("cannot encode " + quoted(in) + ": only 8- or 16-bit mono or stereo PCM is supported");
    // Counts above 0x7FFFFFFF are refused; below, bytes is passed on as unsigned and the reader's
    // return value is a long.
    if (bytes > 0x7FFFFFFFu) return fail("cannot encode " + quoted(in) + ": too long");
    // A voice shorter than any the lip-sync takes is refused here too, as everywhere else.
    if (const std::string tooShort = platform::wave::ShortSoundRefusal(bytes / format.nBlockAlign, format.nSamplesPerSec);
        !tooShort.empty())
        return fail("cannot encode " + quoted(in) + ": it " + tooShort);
    // The read cursor: at starts at the data chunk and left counts down from bytes, so no read
    // goes past the end of that chunk, even when the file holds more after it.
    uint64_t at = chunks.dataOffset, left = bytes;
    bool unreadable = false;
    // A pull reader that returns the bytes copied, 0 once the data is used up, and -1 on a failed
    // read, with unreadable set so the message can tell a read error from an encoding error.
    const auto read = [&](char* to, size_t max) -> long {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, max));
        if (n == 0) return 0;
        if (!platform::wave::ReadFileAt(fd, at, to, n)) {
            unreadable = true;
            return -1;
        }
        at += n;
        left -= n;
        return static_cast<long>(n);
    };
    CScriptFile script;
    // The script gets an empty text; the tests see such output reported as tag PX0.
    script.SetText("", 0);
    bool encoded;
    // Qualities 1 to 3 stream the samples through read as they are encoded; quality 4 first takes
    // the whole voice into memory with a single read of all bytes.
    if (quality <= 3) {
        encoded = script.EncodeVoiceFrom(&format, bytes, quality, read);
    } else {
        ByteBuffer pcm(static_cast<size_t>(bytes));
        // The single read must return exactly bytes; a short read fails the command before
        // EncodeVoice is tried.
        encoded = read(reinterpret_cast<char*>(pcm.data()), pcm.size()) == long(bytes) &&
                  script.EncodeVoice(&format, reinterpret_cast<const char*>(pcm.data()), static_cast<unsigned>(bytes),
                                     quality, 0);
    }
    if (!encoded)
        return fail("cannot encode " + quoted(in) + ": " +
                    (unreadable ? "the samples cannot be read (the file shrank?)" : "voice encoding failed"));
    const int result = script.Write(out.c_str(), 1);
    // A nonzero result is reported with the writer's reason when it gives one, else with the text
    // for the result code.
    if (result != 0)
        return fail("cannot write " + quoted(out) + ": " +
                    (script.Why().empty() ? scriptfile::ScriptResultText(result) : script.Why()) + " (result " +
                    std::to_string(result) + ")");
    return 0;
}

int exportCopy(const std::string& source, const std::string& target) {
    // Plain string equality and SameFile are both checked, so another spelling of the source path
    // or a link to it is refused as well.
    if (source == target || platform::io::SameFile(source, target))
        return fail("cannot export " + quoted(source) + " to " + quoted(target) + ": the target is the source");
    // A false return does not say which side failed, so the message names both the source and the
    // target.
    if (!CScriptFile::Export(source.c_str(), target.c_str()))
        return fail("cannot export " + quoted(source) + " to " + quoted(target) +
                    ": the source cannot be read as a script or the target cannot be written");
    return 0;
}

// Waits for the wave player's stop and counts what it posed.
class PlayWatcher final : public kernel::CPlayerBase {
public:
    // Called for each key the player poses; the count is kept under the mutex because WaitForStop
    // reads it on the waiting thread.
    int RecVisual(const void*) override {
        std::lock_guard<std::mutex> lock(m_);
        ++keys_;
        return 0;
    }
    // Sets the flag before it notifies, so a stop that comes before the wait has begun is still
    // seen by WaitForStop.
    int AudioStop() override {
        std::lock_guard<std::mutex> lock(m_);
        stopped_ = true;
        cv_.notify_all();
        return 0;
    }
    // Blocks until AudioStop has set the flag (the predicate also covers spurious wakeups), then
    // returns the number of keys posed, which play prints as "posed".
    int WaitForStop() {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return stopped_; });
        return keys_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool stopped_ = false;
    int keys_ = 0;
};

int play(const std::string& path, const std::string& device) {
    platform::audio::AudioSetting setting;
    std::string error;
    // An explicit --device wins over QV_AUDIO; with neither, the empty setting is parsed and shown
    // as "auto" in messages.
    const char* env = std::getenv("QV_AUDIO");
    const std::string chosen = device.empty() ? (env ? env : "") : device;
    // A setting that does not parse is a usage error (status 2), as with "pulse" in the tests; a
    // device that parses but does not open fails later with status 1.
    if (!platform::audio::ParseAudioSetting(chosen, &setting, &error)) return usageError(error);
    CScriptFile script;
    const int result = script.Read(path.c_str());
    if (result != 0) return fail(readError(path, result, script.Why()));
    const int codec = script.m_voice.codec;
    // Only codecs 1 and 2 with encoded data are played; anything else is reported as holding no
    // voice.
    if (script.m_param.dataSize <= 0 || (codec != 1 && codec != 2))
        return fail("cannot play " + quoted(path) + ": the script holds no voice");
    auto backend = platform::audio::MakeAudioBackend(setting);
    PlayWatcher watcher;
    kernel::CWavePlayer wave(&watcher, backend.get());
    const TPSKEY* keys = script.Keys();
    // A script without keys passes a zeroed key instead of null; its m_keyCount stays 0, which
    // play then prints as "0 keys".
    const TPSKEY none{};
    if (!wave.Open(&script.m_param, script.m_voiceData.data(), &script.m_keyCount, keys ? keys : &none, codec))
        return fail("cannot play " + quoted(path) + ": the sound device '" + (chosen.empty() ? "auto" : chosen) +
                    "' cannot be opened for " + std::to_string(script.m_param.sampleRate) + " Hz, " +
                    std::to_string(script.m_param.bitsPerSample) + "-bit sound");
    // When the backend falls back to silent output, the voice still plays to its end and the
    // command succeeds, with only a note on stderr.
    if (auto* fallback = dynamic_cast<platform::audio::FallbackAudioBackend*>(backend.get());
        fallback && fallback->FellBack())
        std::fprintf(stderr, "tpstool: no ALSA sound device opens; playing silently\n");
    // The time is measured from Start to the stop callback; the null backend plays in real time,
    // so the test expects at least 240 ms for a quarter second of voice.
    const auto begun = std::chrono::steady_clock::now();
    wave.Start();
    const int posed = watcher.WaitForStop();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
    std::printf("played %s: %lld ms of voice (%s) with %d keys, %d posed, in %lld ms\n", path.c_str(),
                static_cast<long long>(script.VoiceLengthMs()), codecName(codec), script.m_keyCount, posed,
                static_cast<long long>(ms.count()));
    return 0;
}

// "speak" runs tpstool-speak from this program's folder, which alone links the render kernel.
int speak(const std::string& in, const std::string& model, const std::string& out) {
    // The model counts as an input too, so the output may not overwrite the model either.
    if (const std::string same = platform::io::OutputIsInput(out, {in, model}); !same.empty()) return fail(same);
    char self[4096];
    // readlink adds no terminating NUL, so the path is built from its length n; one byte of the
    // buffer is left unused.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return fail(std::string("cannot find this program's folder: ") + std::strerror(errno));
    std::string helper(self, static_cast<size_t>(n));
    // Keeps the path up to and including its last slash; e.g. "/opt/q/bin/tpstool" becomes
    // "/opt/q/bin/tpstool-speak".
    helper = helper.substr(0, helper.rfind('/') + 1) + "tpstool-speak";
    std::vector<std::string> args{helper};
    if (!model.empty()) args.insert(args.end(), {"--model", model});
    args.insert(args.end(), {in, out});
    std::vector<char*> argv;
    // execv needs a null-ended array of char pointers; they point into args, which lives until the
    // exec.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Flushes all stdio streams before execv replaces the process, so no buffered output is lost.
    std::fflush(nullptr);
    ::execv(helper.c_str(), argv.data());
    // Reached only when execv fails; when it succeeds, the helper's exit status becomes the
    // command's exit status.
    return fail("cannot run " + quoted(helper) + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
    platform::io::PrepareHeapForLargeBlocks();  // a script's voice is read and encoded whole
    // The data-root option is handled before the command words are copied; an error in it exits
    // with 2.
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "tpstool: %s\n", e.c_str()), 2;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usageError("no command given");
    // "--" ends the options: every word after it is a file or text, also one that starts
    // with '-'. Those words are added to each command's operands after its options are read.
    const auto end = std::find(args.begin(), args.end(), std::string("--"));
    // end + 1 skips the "--" itself; with no "--" the tail is empty.
    std::vector<std::string> tail(end == args.end() ? end : end + 1, args.end());
    args.erase(end, args.end());
    // --help or -h anywhere before "--" wins over every command, a wrong one included.
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    // Reached when "--" was the first word, leaving no command.
    if (args.empty()) return usageError("no command given");
    const std::string command = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    const auto withTail = [&tail](std::vector<std::string> operands) {
        operands.insert(operands.end(), tail.begin(), tail.end());
        return operands;
    };

    // These commands take no options, so their operands join the tail at once; this is why "info
    // -a.tps" works without "--". The other commands read their options first and join the tail
    // afterwards.
    if (command == "info" || command == "decode" || command == "export") rest = withTail(rest);
    if (command == "info") {
        if (rest.size() != 1) return usageError("info takes one script file");
        return info(rest[0]);
    }
    if (command == "decode") {
        if (rest.size() != 2) return usageError("decode takes a script file and a WAV file");
        return decode(rest[0], rest[1]);
    }
    if (command == "encode") {
        int quality = 3;
        std::vector<std::string> files;
        // Options may stand anywhere among the file names; the last --quality given wins.
        for (size_t i = 0; i < rest.size(); ++i) {
            std::string value;
            if (rest[i] == "--quality" || rest[i] == "-q") {
                if (i + 1 >= rest.size()) return usageError("--quality needs a value");
                value = rest[++i];
            } else if (rest[i].rfind("--quality=", 0) == 0) {
                value = rest[i].substr(10);
            } else if (rest[i].size() > 1 && rest[i][0] == '-') {
                return usageError("unknown option '" + rest[i] + "'");
            } else {
                files.push_back(rest[i]);
                continue;
            }
            // Whole strings are compared, so "10" or "3x" are refused, and only then is the single
            // digit turned into a number.
            if (value != "1" && value != "2" && value != "3" && value != "4")
                return usageError("quality must be 1, 2, 3 or 4, not '" + value + "'");
            quality = value[0] - '0';
        }
        files = withTail(files);
        if (files.size() != 2) return usageError("encode takes a WAV file and a script file");
        return encode(files[0], files[1], quality);
    }
    if (command == "export") {
        if (rest.size() != 2) return usageError("export takes a source and a target script file");
        return exportCopy(rest[0], rest[1]);
    }
    if (command == "text" || command == "speak") {
        std::string model;
        std::vector<std::string> operands;
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == "--model") {
                if (i + 1 >= rest.size()) return usageError("--model needs a model file");
                model = rest[++i];
            } else if (rest[i].rfind("--model=", 0) == 0) {
                model = rest[i].substr(8);
            } else if (rest[i].size() > 1 && rest[i][0] == '-' && rest[i][1] == '-') {
                return usageError("unknown option '" + rest[i] + "'");
            } else {
                operands.push_back(rest[i]);
            }
        }
        operands = withTail(operands);
        if (operands.size() != 2)
            return usageError(command == "text" ? "text takes a text and a script file" : "speak takes two script files");
        // The text script is written in this process, while speak replaces the process with the
        // helper.
        return command == "text" ? tpstool::WriteTextScript(operands[0], model, operands[1])
                                 : speak(operands[0], model, operands[1]);
    }
    if (command == "play") {
        std::string device;
        std::vector<std::string> files;
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == "--device") {
                if (i + 1 >= rest.size()) return usageError("--device needs a value");
                device = rest[++i];
                // An empty value is refused, because an empty device would fall back to QV_AUDIO
                // or the default.
                if (device.empty()) return usageError("--device needs a value");
            } else if (rest[i].rfind("--device=", 0) == 0) {
                device = rest[i].substr(9);
                if (device.empty()) return usageError("--device needs a value");
            } else if (rest[i].size() > 1 && rest[i][0] == '-') {
                return usageError("unknown option '" + rest[i] + "'");
            } else {
                files.push_back(rest[i]);
            }
        }
        files = withTail(files);
        if (files.size() != 1) return usageError("play takes one script file");
        return play(files[0], device);
    }
    // Reached by any command name not matched above, after its operands were left unread.
    return usageError("unknown command '" + command + "'");
}
