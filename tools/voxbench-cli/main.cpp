// voxbench-cli: the voice editor, without windows or in a host window of its own. Runs
// its steps in order on one editor, prints every notification as a line that starts with
// its name and the texts of message boxes on stderr (each answered with its default
// button).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/io/DataRootOption.h"
#include "platform/io/Paths.h"
#include "platform/win/Clock.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/wave/WavFile.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/window/WindowCapture.h"

namespace {

const char* const kUsage =
    "usage: voxbench-cli [--data-root DIR] [--window WxH] STEP...\n"
    "Runs the steps in order on one voice editor; with --window the editor (style 0x9F) sits\n"
    "in a host window of that size (on an X display with QV_PRESENTER=x11), the windows run\n"
    "between the steps and notifications carry the clock's time (@MS) since the play began:\n"
    "  import FILE.wav [--no-lipsync]   a WAV file, lip-synced unless told not to\n"
    "  load FILE.tps                    a voice script\n"
    "  save FILE.tps --quality 1-4 [--keep-pcm]\n"
    "  wav FILE | standard-wav FILE     the voice as a WAV file (as it is | at a standard rate)\n"
    "  select START_MS END_MS | select-all\n"
    "  cut | copy | paste | delete | undo\n"
    "  expression INDEX LEVEL% [--close-mouth]   index 0-20, level 0-100 over the selection\n"
    "  effect NAME PERCENT [NAME PERCENT ...]    voice effects over the selection, NAME one of\n"
    "                                   pitch, resample, comb, echo; PERCENT 0-100\n"
    "  play [--sound]                   the keys through the notifications, without sound;\n"
    "                                   with --sound or a window through the sound layer\n"
    "                                   (QV_AUDIO), waiting for the end\n"
    "  play-selection                   the selection (to the end from a point), as play\n"
    "  record MS [--no-lipsync]         records MS milliseconds from the input (QV_AUDIO_IN) and\n"
    "                                   takes them as the voice, lip-synced unless told not to\n"
    "  capture FILE.png                 the host window as it shows (with --window)\n"
    "  hold MS                          the windows run for MS milliseconds (with --window)\n"
    "  keys                             key TIME WIDTH HEIGHT TENSION INDEX LEVEL BOUNDARY\n"
    "  info                             keys, duration, rate, lead-in, changed\n";

// Host is the one editor that every step works on. Each notification override prints one line on
// stdout that starts with the notification's name. Only WordPosition also runs the base handler,
// and it does so before printing, so the editor's own handling comes before the output line.
class Host : public CWaveEditor {
public:
    // Runs the base handler first so the editor's state is updated, then prints the position in
    // ms, plus the clock suffix while a timed play runs.
    void WordPosition(unsigned long ms) override {
        CWaveEditor::WordPosition(ms);
        std::printf("WordPosition %lu%s\n", ms, Clock().c_str());
    }
    void AudioStart() override { std::printf("AudioStart%s\n", Clock().c_str()); }
    void AudioStop() override { std::printf("AudioStop%s\n", Clock().c_str()); }
    // Prints the visual record in the order time, mouth width, mouth height, mouth tension,
    // expression and level, followed by the clock suffix.
    void Visual(YKVISUALINFO* v) override {
        std::printf("Visual %u %d %d %d %d %d%s\n", v->time, v->mouthWidth, v->mouthHeight, v->mouthTension,
                    v->expression, v->level, Clock().c_str());
    }
    // While a timed play runs, the notifications carry the clock's time since it began.
    void StartClock() { clockStart_ = platform::win::GetTickCount(), timed_ = true; }
    // Only PlayAndWait starts and stops the clock, so notifications from steps without a timed
    // play carry no suffix.
    void StopClock() { timed_ = false; }
    // Gives " @N", where N is the tick count now minus the tick count at StartClock. For example,
    // a start at 1000 and a call at 1250 give " @250". It gives an empty string when no timed play
    // is running.
    std::string Clock() const {
        return timed_ ? " @" + std::to_string(platform::win::GetTickCount() - clockStart_) : std::string();
    }
    // Prints the selection bounds with the expression and level; unlike the playback notifications
    // it never carries the clock suffix.
    void UpdateStatus(YKVISUALINFO* v, int start, int end) override {
        std::printf("UpdateStatus %d %d %d %d\n", start, end, v->expression, v->level);
    }
    // Prints the code as a plain number, so 1 means a recorded take and 2 an imported wave file.
    void Action(_WEACTIONCODE code) override { std::printf("Action %d\n", int(code)); }
    // PlayAndWait polls this; it is true while either the whole-voice play or the selection play
    // is running.
    bool Playing() const { return IsPlayAll() || IsPlaySelection(); }

private:
    platform::win::DWORD clockStart_ = 0;
    bool timed_ = false;
public:

    // The record's voice effects over the selection, as one edit that undo takes back.
    void ApplyEffects(YKEDITINFO& info) {
        // Rounds the selection bounds to whole milliseconds, so 12.5 becomes 13 and 12.4 becomes
        // 12. The content is saved to the undo store before EditVoice changes it. Setting
        // redoState_ to 0 makes CouldUndo true, and changed_ = 1 is what the info step reports.
        const int s = int(SelectionStart() + 0.5), e = int(SelectionEnd() + 0.5);
        SaveUndo(undoStore_);
        redoState_ = 0;
        EditVoice(s, e, &info);
        changed_ = 1;
        SyncUpdate();
    }
};

// Message boxes shown so far with an error icon.
int errorBoxes = 0;

// The voice effects in the order of the edit record's bits.
const char* const kEffectNames[] = {"pitch", "resample", "comb", "echo"};

// Gives the effect's position in kEffectNames, which is also its bit in effectBits and its slot in
// effectValue, or -1 for an unknown name. The effect step also uses it to decide whether the next
// argument starts another pair.
int EffectIndex(const std::string& name) {
    for (int k = 0; k < 4; ++k)
        if (name == kEffectNames[k]) return k;
    return -1;
}

// Parses a whole decimal number within [low, high].
bool Number(const std::string& text, double low, double high, double& out) {
    // The whole text must be consumed and must not be empty, so "50%" fails here (callers strip
    // the '%' first) and "3.5" passes. Callers that need an integer compare the result with its
    // int cast.
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && out >= low && out <= high;
}

// The runner of the steps; each answers an empty string or why it failed.
class Steps {
public:
    // The steps are the command-line arguments after the options; a width of 0 means no host
    // window.
    Steps(std::vector<std::string> args, int width, int height)
        : args_(std::move(args)), width_(width), height_(height) {}

    // Builds the host window and attaches the editor to it, or attaches the editor to no window.
    // Then it runs the steps in order and stops at the first one that fails, returning 1, so later
    // steps never run. count_ counts only the steps that succeeded, so count_ + 1 is the 1-based
    // number of the failing step.
    int Run() {
        if (width_ > 0) {
            host_ = platform::win::CreateWindowEx(0, "STATIC", "voxbench-cli", platform::win::WS_POPUP | platform::win::WS_VISIBLE,
                                                  0, 0, width_, height_, nullptr, nullptr, nullptr, nullptr);
            if (!host_) {
                std::fprintf(stderr, "voxbench-cli: --window: cannot make a %dx%d host window\n", width_, height_);
                return 1;
            }
            editor_.SetStyle(0x9F);
            if (!editor_.ApplyWindow(host_)) {
                std::fprintf(stderr, "voxbench-cli: --window: the editor window was not made\n");
                return 1;
            }
            editor_.Show(1);
            Pump();
        } else {
            editor_.ApplyWindow(nullptr);
        }
        while (at_ < args_.size()) {
            // The cursor moves past the step name before One runs, so its Next and Flag calls read
            // the step's own arguments.
            const std::string step = args_[at_++];
            const std::string why = One(step);
            // The queued window messages run after every step, including a failed one, before its
            // error is printed.
            Pump();
            if (!why.empty()) {
                std::fprintf(stderr, "voxbench-cli: step %zu (%s): %s\n", count_ + 1, step.c_str(), why.c_str());
                return 1;
            }
            ++count_;
        }
        if (host_) platform::win::DestroyWindow(host_);
        return 0;
    }

private:
    // Runs every waiting message of the windows (nothing without any).
    void Pump() {
        // PeekMessage with PM_REMOVE takes each waiting message without blocking, so the loop ends
        // as soon as the queue is empty.
        platform::win::MSG m;
        while (platform::win::PeekMessage(&m, nullptr, 0, 0, platform::win::PM_REMOVE)) {
            platform::win::TranslateMessage(&m);
            platform::win::DispatchMessage(&m);
        }
    }
    // The windows run for `ms` milliseconds of real time.
    void Hold(long ms) {
        // Sleeps 2 ms between drains so the wait does not spin, then drains once more after the
        // deadline. A hold of 0 ms therefore still runs one drain.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Pump();
    }
    // Starts a play and runs the windows until it ends (at most its length and 10 s).
    std::string PlayAndWait(bool selection) {
        // The clock starts before the play so that AudioStart and the first keys already carry
        // times.
        editor_.StartClock();
        // For a selection play, PlaySection's own result is not used; whether it started is read
        // from Playing(). A selection play that never starts falls through the wait loop and
        // counts as success.
        const int started = selection ? (editor_.PlaySection(), editor_.Playing() ? 1 : 0) : editor_.PlayAll(0);
        if (!selection && !started) {
            editor_.StopClock();
            return "cannot play";
        }
        // The deadline is the voice's total time plus 10000 ms; a 3000 ms voice gets 13 s.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(editor_.GetTotalTime() + 10000);
        while (editor_.Playing() && std::chrono::steady_clock::now() < limit) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Pump();
        editor_.StopClock();
        // A play still running at the deadline is stopped, so the editor is idle before the next
        // step.
        if (editor_.Playing()) {
            editor_.Stop();
            return "the play did not end in time";
        }
        return {};
    }
    bool Next(std::string& out) {
        if (at_ >= args_.size()) return false;
        out = args_[at_++];
        return true;
    }
    // Consumes the argument only when it equals the name exactly, so options must come in the
    // positions each step reads them.
    bool Flag(const char* name) {
        if (at_ < args_.size() && args_[at_] == name) return ++at_, true;
        return false;
    }
    // A refused script or wave file: the reader's or writer's reason, then the result.
    // "cannot VERB PATH: why (result N)", the file named once where the reason names it too.
    std::string FileResult(const std::string& verb, const std::string& path, int code) {
        if (code == 0) return {};
        const std::string& why = editor_.FileError();
        const std::string reason = why.empty() ? "the editor refused it" : why;
        return "cannot " + verb + (reason.find(path) != std::string::npos ? ": " + reason : " " + path + ": " + reason) +
               " (result " + std::to_string(code) + ")";
    }
    // A refused import: what the WAV reader finds wrong with the file, else the editor's
    // reason (the lip-sync analysis's among them), else what its result says.
    std::string ImportRefusal(const std::string& path, int code) {
        if (code == 0) return {};
        WAVEFORMATEX format;
        uint64_t bytes = 0;
        std::string why;
        if (code != 6 && code != 10 && !platform::wave::ReadWavFileHeader(path, format, bytes, &why))
            return "cannot import " + why + " (result " + std::to_string(code) + ")";
        if (const std::string& why = editor_.FileError(); !why.empty())
            return "cannot import " + (why.find(path) != std::string::npos ? why : path + ": " + why) + " (result " +
                   std::to_string(code) + ")";
        const char* text = "the editor refused it";
        switch (code) {
            case 1: text = "it cannot be opened"; break;
            case 3: text = "it is not PCM sound of 8 or 16 bits"; break;
            case 4: text = "it is cut short or cannot be read"; break;
            case 6: text = "out of memory for its samples"; break;
            case 7: text = "it has no 'fmt ' or no 'data' chunk"; break;
            case 9: text = "it holds no sound"; break;
            case 10: text = "the lip-sync analysis failed"; break;
            case 13: text = "its sample rate is outside 8000 to 48000 Hz"; break;
            default: break;
        }
        return "cannot import " + path + ": " + text + " (result " + std::to_string(code) + ")";
    }

    // Chooses the step by name. Each branch takes its own arguments in a fixed order and answers
    // an empty string on success or the text printed for a failure.
    std::string One(const std::string& step) {
        std::string a, b;
        if (step == "import") {
            if (!Next(a)) return "a WAV file is needed";
            // --no-lipsync counts only when it comes right after the file name.
            const bool analyse = !Flag("--no-lipsync");
            return ImportRefusal(a, editor_.ImportWave(a.c_str(), nullptr, analyse ? 1 : 0));
        }
        if (step == "load") {
            if (!Next(a)) return "a script file is needed";
            const int r = editor_.LoadTPS(a.c_str());
            return FileResult("load", a, r);
        }
        if (step == "save") {
            double quality = 0;
            if (!Next(a)) return "a script file is needed";
            // --quality must come right after the file name. A value like 2.5 passes Number but
            // fails the whole-number test, and --keep-pcm is read only after the quality.
            if (!Flag("--quality") || !Next(b) || !Number(b, 1, 4, quality) || quality != int(quality))
                return "--quality 1-4 is needed";
            const bool keep = Flag("--keep-pcm");
            const int r = editor_.SaveTPS(a.c_str(), int(quality), keep ? 1 : 0);
            return FileResult("save", a, r);
        }
        if (step == "wav" || step == "standard-wav") {
            if (!Next(a)) return "a WAV file is needed";
            const int r = step == "wav" ? editor_.ExportWave(a.c_str()) : editor_.ExportStandardWave(a.c_str());
            return FileResult("write", a, r);
        }
        if (step == "select") {
            double s = 0, e = 0;
            // Both times may have fractions and are passed in the order given, limited to 0 to 1e9
            // ms.
            if (!Next(a) || !Next(b) || !Number(a, 0, 1e9, s) || !Number(b, 0, 1e9, e))
                return "a start and an end in ms are needed";
            if (!editor_.IsWaveData()) return "no voice to select in";
            editor_.SetSelection(s, e);
            return {};
        }
        if (step == "select-all") {
            if (!editor_.IsWaveData()) return "no voice to select in";
            editor_.SelectAll();
            return {};
        }
        // Cut and Del answer 0 when there is no key table or when the selection is shorter than
        // 0.25 ms, which is the case the message names.
        if (step == "cut") return editor_.Cut() ? std::string() : "nothing was cut (no keys, or a selection under 0.25 ms)";
        if (step == "delete") return editor_.Del() ? std::string() : "nothing was deleted (no keys, or a selection under 0.25 ms)";
        if (step == "copy") {
            // Copy always answers 0, so success is judged by IsClip. IsClip only says that a clip
            // exists, and an earlier cut or copy also leaves one.
            editor_.Copy();
            return editor_.IsClip() ? std::string() : "nothing was copied";
        }
        if (step == "paste") {
            // Paste's result is always 0, so the clip is checked before the call instead.
            if (!editor_.IsClip()) return "nothing to paste";
            editor_.Paste();
            return {};
        }
        if (step == "undo") {
            // A second undo takes the step back again (redo), so the step is accepted while either
            // an undo or a redo is possible.
            if (!editor_.CouldUndo() && !editor_.CouldRedo()) return "nothing to undo";
            editor_.Undo();
            return {};
        }
        if (step == "expression") {
            double index = 0, level = 0;
            if (!Next(a) || !Next(b)) return "an index and a level are needed";
            // Strips a trailing '%' so that "50%" and "50" mean the same level.
            if (!b.empty() && b.back() == '%') b.pop_back();
            if (!Number(a, 0, 20, index) || index != int(index)) return "the index is 0 to 20";
            if (!Number(b, 0, 100, level) || level != int(level)) return "the level is 0 to 100 %";
            if (editor_.GetKeyCount() == 0) return "no keys to give an expression";
            // The selection must be at least 1 ms long.
            if (editor_.SelectionEnd() - editor_.SelectionStart() < 1) return "no selection to give an expression";
            YKEDITINFO info{};
            info.size = sizeof info;
            info.expression = int(index);
            info.level = int(level);
            info.closeMouth = Flag("--close-mouth") ? 1 : 0;
            // All three flags are set, so the index, the level and the close-mouth setting all
            // apply to the selection.
            info.expressionFlag = info.levelFlag = info.closeMouthFlag = 1;
            editor_.EditExpression(&info, 0);
            return {};
        }
        if (step == "effect") {
            YKEDITINFO info{};
            info.size = sizeof info;
            // Reads NAME PERCENT pairs until the next argument is not an effect name. For example,
            // "effect pitch 30 echo 50 undo" sets bits 0 and 3 with values 30 and 50, and then
            // stops at "undo".
            do {
                if (!Next(a) || !Next(b)) return "an effect name and a percent are needed";
                const int k = EffectIndex(a);
                if (k < 0) return "unknown effect '" + a + "' (pitch, resample, comb or echo)";
                if (info.effectBits & (1u << k)) return a + " is given twice";
                double percent = 0;
                if (!b.empty() && b.back() == '%') b.pop_back();
                if (!Number(b, 0, 100, percent) || percent != int(percent))
                    return "the " + a + " percent '" + b + "' is not a whole number from 0 to 100";
                info.effectBits = uint16_t(info.effectBits | (1u << k));
                info.effectValue[k] = int(percent);
            } while (at_ < args_.size() && EffectIndex(args_[at_]) >= 0);
            if (!editor_.IsWaveData()) return "no voice to apply effects to";
            if (editor_.SelectionEnd() - editor_.SelectionStart() < 1) return "no selection to apply effects to";
            // The message-box responder counts error-icon boxes, so any error box raised while the
            // effects apply makes the step fail.
            const int boxes = errorBoxes;
            editor_.ApplyEffects(info);
            return errorBoxes == boxes ? std::string() : "the effects were not applied";
        }
        if (step == "play") {
            // Flag runs first, so --sound is consumed even with a host window, where the play
            // always goes through PlayAndWait. The hidden 10x10 window is made once, on the first
            // --sound play, and is then kept for later plays.
            if (Flag("--sound") && !host_) {
                if (!soundOwner_) {
                    soundOwner_ = platform::win::CreateWindowEx(0, "STATIC", "voxbench-cli sound", platform::win::WS_POPUP,
                                                                0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
                    editor_.ApplyPlaybackNotify(soundOwner_);
                }
                return PlayAndWait(false);
            }
            if (host_) return PlayAndWait(false);
            // Without --sound or a window, the play is started and the step ends at once; the keys
            // arrive only through the notifications.
            return editor_.PlayAll(0) ? std::string() : "cannot play";
        }
        if (step == "play-selection") {
            if (!editor_.IsWaveData()) return "no voice to play";
            // Without a window the selection play is only started; its result is neither checked
            // nor waited for.
            if (!host_) {
                editor_.PlaySection();
                return {};
            }
            return PlayAndWait(true);
        }
        if (step == "record") {
            double ms = 0;
            // The time must be a whole number from 1 to 300000 ms. The windows run for that long
            // while recording, and then the take becomes the voice, with or without lip-sync.
            // Success is judged only by whether the editor holds wave data afterwards.
            if (!Next(a) || !Number(a, 1, 300000, ms) || ms != long(ms)) return "a time in ms (1 to 300000) is needed";
            const bool analyse = !Flag("--no-lipsync");
            if (!editor_.StartAsyncRec()) return "cannot start recording from the input (QV_AUDIO_IN)";
            Hold(long(ms));
            editor_.ApplyAsyncRec(analyse ? 1 : 0);
            return editor_.IsWaveData() ? std::string() : "nothing was recorded";
        }
        if (step == "capture") {
            if (!Next(a)) return "a PNG file is needed";
            if (!host_) return "capture needs --window";
            std::string error;
            // On failure, the writer's error text goes through AboutFile together with the path.
            return voxbench::window::CaptureWindow(host_, a, &error) ? std::string() : platform::io::AboutFile(a, "cannot write: " + error);
        }
        if (step == "hold") {
            double ms = 0;
            // Fractions are allowed here and cut off by the long conversion, so 2.7 holds for 2
            // ms.
            if (!Next(a) || !Number(a, 0, 600000, ms)) return "a time in ms (0 to 600000) is needed";
            Hold(long(ms));
            return {};
        }
        if (step == "keys") {
            // The last column, BOUNDARY, is each key's tensionFlag.
            const VisualKey* keys = editor_.GetKeys();
            for (int i = 0; i < editor_.GetKeyCount(); ++i) {
                const VisualKey& k = keys[i];
                std::printf("key %d %d %d %d %d %d %d\n", k.time, k.mouthWidth, k.mouthHeight, k.mouthTension,
                            k.expressionIndex, k.expressionLevel, k.tensionFlag);
            }
            return {};
        }
        if (step == "info") {
            // With no wave format the rate is printed as 0.
            const WAVEFORMATEX* f = editor_.GetWaveFormat();
            std::printf("keys: %d\nduration: %ld ms\nrate: %u Hz\nlead-in: %d ms\nchanged: %d\n", editor_.GetKeyCount(),
                        editor_.GetTotalTime(), f ? f->nSamplesPerSec : 0u, editor_.GetLeadIn(), editor_.IsChanged());
            return {};
        }
        return "unknown step (see voxbench-cli --help)";
    }

    // The command-line steps and their arguments, read from left to right.
    std::vector<std::string> args_;
    // at_ is the index of the next argument to read; count_ is the number of steps that have
    // succeeded.
    size_t at_ = 0, count_ = 0;
    int width_ = 0, height_ = 0;
    // host_ exists only with --window; soundOwner_ is made on the first play --sound without a
    // window. Only host_ is destroyed at the end of Run.
    platform::win::HWND host_ = nullptr, soundOwner_ = nullptr;
    // The one editor that every step acts on, so selection, clip and undo carry over from step to
    // step.
    Host editor_;
};

// "WxH" with both from 64 to 8192.
bool ParseSize(const char* text, int& w, int& h) {
    // The %c only fills when something follows the height, so "640x480" matches 2 fields and
    // passes, while "640x480p" matches 3 and fails.
    char tail = 0;
    return std::sscanf(text, "%dx%d%c", &w, &h, &tail) == 2 && w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

}  // namespace

// The exit code is 2 for bad options, 1 for a failed step and 0 when all steps succeed.
int main(int argc, char** argv) {
    std::string error;
    // The data-root option is handled first, so --window and --help are looked for only in argv[1]
    // after it.
    if (!platform::io::TakeDataRootOption(argc, argv, &error)) {
        std::fprintf(stderr, "voxbench-cli: %s\n", error.c_str());
        return 2;
    }
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Message boxes: their text on stderr, answered with the default button.
    platform::win::SetMessageBoxResponder([](const platform::win::MessageBoxRecord& box) {
        std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
        if ((box.type & platform::win::MB_ICONMASK) == platform::win::MB_ICONERROR) ++errorBoxes;
        // The low four bits select the button set; 3 and 4 are the Win32 yes/no/cancel and yes/no
        // sets, which are answered "yes".
        switch (box.type & 0xF) {
            case 3:
            case 4: return platform::win::IDYES;
            default: return platform::win::IDOK;
        }
    });
    int first = 1, width = 0, height = 0;
    // --window is recognised only as the first argument, and its size must come right after it.
    if (std::strcmp(argv[1], "--window") == 0) {
        if (argc < 3 || !ParseSize(argv[2], width, height)) {
            std::fprintf(stderr, "voxbench-cli: --window needs a size WxH (64 to 8192 each)\n");
            return 2;
        }
        first = 3;
    }
    std::fflush(stdout);
    // Line buffering sends each notification line out at its newline, so a pipe reader sees the
    // lines as they happen, in order with the messages on stderr.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const int status = Steps(std::vector<std::string>(argv + first, argv + argc), width, height).Run();
    std::fflush(stdout);
    return status;
}
