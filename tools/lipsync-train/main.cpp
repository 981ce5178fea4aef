// lipsync-train: makes the engine's network weight files from a labelled speech corpus.
//   features: the engine's own features and the frame labels of every corpus item, cached
//   train:    one network (forward or backward) by back-propagation through time, resumable
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <array>
#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "lipsync/training/Corpus.h"
#include "lipsync/training/Features.h"
#include "lipsync/training/NetworkTrainer.h"
#include "platform/io/DataRootOption.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"
#include "tools/lipsync-train/ChannelCopy.h"
#include "tools/lipsync-train/ChannelListOption.h"
#include "tools/lipsync-train/ClosureWidening.h"
#include "tools/lipsync-train/PauseNoise.h"
#include "tools/lipsync-train/PhoneWeightOption.h"

namespace {

using namespace lipsync::training;
using lipsync::kNetOutputs;

// Set from the signal handler; `train` hands its address to Train through `o.stop`, so training
// can check it between batches.
std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }

// One text covers all three commands; main sends it to stdout for --help and to stderr otherwise.
void usage(FILE* out) {
    std::fputs(
        "usage: lipsync-train features OUT.feat CORPUS... [--rate 16000|8000] [--noise-copies N]\n"
        "                     [--speed-copies N] [--speed-range LO HI] [--channel-copies N] [--widen-closures MS]\n"
        "                     [--channels NAME,...] [--pause-noise-copies N] [--jobs N]\n"
        "       lipsync-train train FEATURES OUTDIR --direction forward|backward [--state N] [--threads N]\n"
        "                     [--batch N] [--lr X] [--seed N] [--minutes M] [--epochs N] [--patience N]\n"
        "                     [--eval-batches N] [--dropout P] [--init WEIGHTS.dat [--widen N]] [--weight TEXT=W]...\n"
        "                     [--valid-voice TEXT]... [--phone-weight PHONE,...=W]...\n"
        "       lipsync-train score FEATURES FORWARD.dat BACKWARD.dat [--split NAME] [--voice TEXT]\n"
        "                     [--confusions N]\n"
        "  features  reads each CORPUS/items.tsv and every item's .wav and .lab; keeps the items the engine\n"
        "            analyses at the given rate (all when no rate is given; with 8000, audio of\n"
        "            16000 Hz and above is first taken to 8000 Hz); --noise-copies adds N\n"
        "            copies of every training item with white noise 10 to 35 dB below the speech;\n"
        "            --speed-copies adds N copies read at 0.88..0.96 and 1.04..1.12 times their rate\n"
        "            (--speed-range LO HI: LO..0.96 and 1.04..HI); --channel-copies adds N copies\n"
        "            through a channel taken in turn (telephone band, GSM and AMR round trips, MP3 at\n"
        "            16-32 kbit/s, room reverberation, pitch moved by up to 1.5 semitones; sox and\n"
        "            ffmpeg; a copy that fails is left out and counted); --channels takes the copies'\n"
        "            channels in turn from the list given instead (names: telephone, gsm, amr, mp3, reverb,\n"
        "            pitch); --widen-closures widens p, b and m\n"
        "            in the labels of recordings (engine \"real\": an aligner's labels) by MS ms on each side\n"
        "            into the phones beside them (not into silence); --pause-noise-copies adds N copies of\n"
        "            every training item with noise cut from the pauses of the training recordings (engine\n"
        "            \"real\": silence of 0.1 s or more, 30 ms in from each edge) 10 to 35 dB below the speech;\n"
        "            --jobs sets the number of worker\n"
        "            processes (default: one per processor; the output is the same for any number)\n"
        "  train     trains one network on the \"train\" split, stops early on the \"valid\" split;\n"
        "            resumes from OUTDIR/checkpoint.bin, writes OUTDIR/best.dat (a weight file);\n"
        "            SIGINT or SIGTERM stops it after the current batch with a checkpoint; --init starts\n"
        "            a new run from a weight file's weights instead of random ones (--widen: its network grown to\n"
        "            N state units, computing the same until trained); FEATURES may name several\n"
        "            caches separated by commas; --weight makes the training utterances whose voice holds TEXT\n"
        "            count W times in the loss (0 leaves them out; the first match counts); --valid-voice keeps\n"
        "            only the held-out utterances whose voice holds TEXT for stopping (any of those given);\n"
        "            --phone-weight makes the training frames labelled with the phones given count W times\n"
        "            in the loss (the held-out loss counts every frame once)\n"
        "  score     frame accuracy of the two networks and of their merge on a split (default test);\n"
        "            --voice keeps the voices whose name holds TEXT, --confusions lists the N most\n"
        "            frequent (label, merged answer) mistakes\n",
        out);
}

// One set of options serves every corpus and every worker process. `pauseNoise` points at a pool
// owned by `features` and stays null unless pause-noise copies were asked for.
struct FeatureOptions {
    uint32_t wantRate = 0;
    int noiseCopies = 0, speedCopies = 0, channelCopies = 0;
    double speedLow = 0.88, speedHigh = 1.12;
    double widenClosures = 0.0;  // seconds, on each side of p, b and m of recordings' labels
    int pauseNoiseCopies = 0;
    // --channels replaces this list; copies take entries by rotating through it (see readItems).
    std::vector<Channel> channels = AllChannels();  // the channel copies take these in turn
    const PauseNoisePool* pauseNoise = nullptr;
};

// The shortest pause the noise copies take, and what is left out at each edge of one.
constexpr double kMinPause = 0.1, kPauseMargin = 0.03;

// Collects the pauses of the training recordings of every corpus for the noise copies.
bool collectPauseNoise(const std::vector<std::string>& corpora, PauseNoisePool& pool) {
    // Counts only recordings that added at least one pause, since the bool below adds 0 or 1.
    size_t recordings = 0;
    for (const std::string& corpus : corpora) {
        std::vector<CorpusItem> items;
        std::string error;
        // An unreadable items list stops the whole collection; one bad .wav or .lab only skips
        // that item, with a message.
        if (!ReadCorpusItems(corpus, items, &error)) {
            std::fprintf(stderr, "lipsync-train: %s\n", error.c_str());
            return false;
        }
        for (const CorpusItem& item : items) {
            // Pauses of synthesised items and of held-out splits never enter the pool.
            if (item.engine != "real" || item.split != "train") continue;
            platform::wave::WavData wav;
            std::vector<TimedLabel> phones;
            if (!platform::wave::ReadWavFile(corpus + "/" + item.id + ".wav", wav, &error) ||
                !ReadLabelFile(corpus + "/" + item.id + ".lab", LabelFormat::Detect, phones, &error)) {
                std::fprintf(stderr, "lipsync-train: %s: %s (no pause noise)\n", item.id.c_str(), error.c_str());
                continue;
            }
            // Only 16-bit mono files are used, and others are passed over without a message. The
            // byte count is halved, so an odd trailing byte is dropped.
            if (wav.format.wBitsPerSample != 16 || wav.format.nChannels != 1) continue;
            std::vector<int16_t> samples(wav.data.size() / 2);
            std::memcpy(samples.data(), wav.data.data(), samples.size() * 2);
            const size_t before = pool.Count();
            pool.Add(samples, wav.format.nSamplesPerSec, FindPauses(phones, kMinPause, kPauseMargin), kMinPause);
            recordings += pool.Count() > before;
        }
    }
    std::fprintf(stderr, "pause noise: %zu pauses, %.1f s, from %zu recordings\n", pool.Count(), pool.Seconds(),
                 recordings);
    return true;
}

// Appends items [begin, end) of one corpus (ids prefixed with the corpus folder's name).
void readItems(const std::string& corpus, const std::vector<CorpusItem>& items, size_t begin, size_t end,
               const FeatureOptions& o, std::vector<Utterance>& utterances, size_t& skipped) {
    const uint32_t wantRate = o.wantRate;
    const int noiseCopies = o.noiseCopies, speedCopies = o.speedCopies;
    const double speedLow = o.speedLow, speedHigh = o.speedHigh;
    std::string error;
    std::string name = corpus;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    name = name.substr(name.find_last_of('/') + 1);
    // The scratch folder is made only when copies need files. If making it fails, its path stays
    // empty, which turns off both channel and pause-noise copies below.
    platform::io::PrivateTempDir scratch;
    if ((o.channelCopies > 0 || o.pauseNoiseCopies > 0) && !scratch.Create("lipsync-train-", {}, &error)) {
        std::fprintf(stderr, "lipsync-train: %s (no channel copies)\n", error.c_str());
    }
    // Only the first three failures of each kind are printed; the totals are printed after the
    // loop.
    size_t channelFailures = 0, pauseFailures = 0;
    for (size_t i = begin; i < end; ++i) {
        const CorpusItem& item = items[i];
        // The id is prefixed with the corpus folder's name, and the voice combines engine and
        // voice. Frames and features are filled by ExtractFeatures.
        Utterance u{name + "/" + item.id, item.engine + ":" + item.voice, item.split, 0, {}, {}};
        uint32_t rate = 0;
        std::vector<TimedLabel> phones;
        // The last argument asks for audio to be taken down to 8000 Hz when that rate was
        // requested. `rate` receives the rate the features were made at.
        bool read = ExtractFeatures(corpus + "/" + item.id + ".wav", u.features, u.frames, rate, &error, nullptr, 0,
                                    wantRate == 8000) &&
                    ReadLabelFile(corpus + "/" + item.id + ".lab", LabelFormat::Detect, phones, &error);
        // A recording's labels come from an aligner; a synthesiser's are its own segments, exact.
        if (read && item.engine == "real") WidenClosures(phones, o.widenClosures);
        // LabelFrames turns the timed phones into one label per frame. A read or labelling failure
        // counts as skipped, with its message.
        if (!read || !LabelFrames(phones, u.frames, u.labels, &error)) {
            std::fprintf(stderr, "lipsync-train: %s: %s (skipped)\n", item.id.c_str(), error.c_str());
            ++skipped;
            continue;
        }
        // Items at another rate or shorter than kMinFrames are skipped without a message but still
        // counted.
        if ((wantRate && rate != wantRate) || u.frames < kMinFrames) {
            ++skipped;
            continue;
        }
        // Copies are made only for the "train" split, so held-out utterances stay as recorded.
        if (item.split == "train")
            for (int copy = 0; copy < noiseCopies; ++copy) {
                // Reproducible levels: a fixed sequence over items and copies.
                uint64_t seed = (static_cast<uint64_t>(i) << 8) + static_cast<uint64_t>(copy) + 1;
                // The multiply-and-shift keeps the top 53 bits, so dividing by 2^53 gives r in [0,
                // 1) and snr in [10, 35) dB. For example, r = 0.5 gives 22.5 dB.
                double snr = 10.0 + 25.0 * double(seed * 0x9E3779B97F4A7C15ull >> 11) / double(1ull << 53);
                // Noise leaves timing alone, so the clean labels are reused; the copy is kept only
                // when its frame count matches.
                Utterance noisy{u.id + "+noise" + std::to_string(copy + 1), u.voice, u.split, 0, {}, u.labels};
                if (ExtractFeatures(corpus + "/" + item.id + ".wav", noisy.features, noisy.frames, rate, &error, &snr,
                                    seed, wantRate == 8000) &&
                    noisy.frames == u.frames)
                    utterances.push_back(std::move(noisy));
            }
        if (item.split == "train")
            for (int copy = 0; copy < speedCopies; ++copy) {
                // Factors speedLow..0.96 and 1.04..speedHigh, alternately slower and faster.
                uint64_t seed = (static_cast<uint64_t>(i) << 8) + static_cast<uint64_t>(copy) + 101;
                double r = double(seed * 0x9E3779B97F4A7C15ull >> 11) / double(1ull << 53);
                // Even copies are slowed and odd copies sped up. With the defaults and r = 0.5,
                // copy 0 gets 0.88 + 0.08·0.5 = 0.92 and copy 1 gets 1.04 + 0.08·0.5 = 1.08.
                double factor = copy % 2 == 0 ? speedLow + (0.96 - speedLow) * r : 1.04 + (speedHigh - 1.04) * r;
                Utterance fast{u.id + "+speed" + std::to_string(copy + 1), u.voice, u.split, 0, {}, {}};
                std::vector<TimedLabel> scaled = phones;
                // Label times are divided by the factor to follow the stretched audio: a phone
                // ending at 1.08 s ends at 1.0 s when the factor is 1.08.
                for (TimedLabel& l : scaled) l.start /= factor, l.end /= factor;
                uint32_t fastRate = 0;
                // The frame count changes with speed, so the copy is labelled again from the
                // scaled phones rather than reusing `u.labels`.
                if (ExtractFeatures(corpus + "/" + item.id + ".wav", fast.features, fast.frames, fastRate, &error,
                                    nullptr, 0, wantRate == 8000, factor) &&
                    (!wantRate || fastRate == wantRate) && fast.frames >= kMinFrames &&
                    LabelFrames(scaled, fast.frames, fast.labels, &error))
                    utterances.push_back(std::move(fast));
            }
        if (item.split == "train" && !scratch.path().empty())
            for (int copy = 0; copy < o.channelCopies; ++copy) {
                // Channels are picked round-robin by item index plus copy: with six channels, item
                // 7 copy 0 takes entry 1 and copy 1 takes entry 2.
                const Channel channel = o.channels[(i + static_cast<size_t>(copy)) % o.channels.size()];
                const uint64_t seed = (static_cast<uint64_t>(i) << 8) + static_cast<uint64_t>(copy) + 201;
                // Every channel copy overwrites the same file. Copies run one after another in
                // each process, and each process has its own scratch folder.
                const std::string copyPath = scratch.path() + "/copy.wav";
                Utterance through{u.id + "+" + ChannelName(channel), u.voice, u.split, 0, {}, {}};
                uint32_t copyRate = 0;
                if (MakeChannelCopy(channel, corpus + "/" + item.id + ".wav", copyPath, seed, scratch.path(), &error) &&
                    ExtractFeatures(copyPath, through.features, through.frames, copyRate, &error, nullptr, 0,
                                    wantRate == 8000) &&
                    (!wantRate || copyRate == wantRate) && through.frames >= kMinFrames &&
                    LabelFrames(phones, through.frames, through.labels, &error)) {
                    utterances.push_back(std::move(through));
                } else if (++channelFailures <= 3) {
                    std::fprintf(stderr, "lipsync-train: %s through %s: %s (left out)\n", item.id.c_str(),
                                 ChannelName(channel), error.c_str());
                }
            }
        if (item.split == "train" && !scratch.path().empty() && o.pauseNoise)
            for (int copy = 0; copy < o.pauseNoiseCopies; ++copy) {
                const uint64_t seed = (static_cast<uint64_t>(i) << 8) + static_cast<uint64_t>(copy) + 301;
                const double snr = 10.0 + 25.0 * double(seed * 0x9E3779B97F4A7C15ull >> 11) / double(1ull << 53);
                const std::string copyPath = scratch.path() + "/pause-noise.wav";
                Utterance noisy{u.id + "+pause" + std::to_string(copy + 1), u.voice, u.split, 0, {}, u.labels};
                platform::wave::WavData wav;
                uint32_t copyRate = 0;
                // The source file is read again for each copy, so every copy mixes into clean
                // samples.
                bool made = platform::wave::ReadWavFile(corpus + "/" + item.id + ".wav", wav, &error);
                // Mix works on 16-bit samples only, so other formats count as failed copies.
                if (made && (wav.format.wBitsPerSample != 16 || wav.format.nChannels != 1)) {
                    error = "not 16-bit mono";
                    made = false;
                }
                if (made) {
                    std::vector<int16_t> samples(wav.data.size() / 2);
                    std::memcpy(samples.data(), wav.data.data(), samples.size() * 2);
                    // The file's own rate is passed, so the pool brings its pauses to that rate.
                    made = o.pauseNoise->Mix(samples, wav.format.nSamplesPerSec, snr, seed);
                    if (!made) error = "no pause noise";
                    // The mixed samples go back into the original bytes, so WriteWavFile keeps the
                    // source header format.
                    std::memcpy(wav.data.data(), samples.data(), samples.size() * 2);
                }
                made = made && platform::wave::WriteWavFile(copyPath, wav.format, wav.data, &error) &&
                       ExtractFeatures(copyPath, noisy.features, noisy.frames, copyRate, &error, nullptr, 0,
                                       wantRate == 8000) &&
                       (!wantRate || copyRate == wantRate) && noisy.frames == u.frames;
                if (made)
                    utterances.push_back(std::move(noisy));
                else if (++pauseFailures <= 3)
                    std::fprintf(stderr, "lipsync-train: %s with pause noise: %s (left out)\n", item.id.c_str(),
                                 error.c_str());
            }
        // The clean utterance follows its copies; readCorpus counts it among those kept because
        // its id has no '+'.
        utterances.push_back(std::move(u));
        // Progress is printed every 200 items of this range, numbered from 1 within the corpus.
        if ((i + 1 - begin) % 200 == 0) std::fprintf(stderr, "%s: %zu of items %zu-%zu\n", name.c_str(), i + 1, begin + 1, end);
    }
    if (pauseFailures > 0)
        std::fprintf(stderr, "%s: %zu pause-noise copies of items %zu-%zu left out\n", name.c_str(), pauseFailures,
                     begin + 1, end);
    if (channelFailures > 0)
        std::fprintf(stderr, "%s: %zu channel copies of items %zu-%zu left out\n", name.c_str(), channelFailures,
                     begin + 1, end);
}

// The items of one corpus, in its order, shared out over worker processes (the front end
// keeps process-wide tables, so processes rather than threads): each writes its contiguous
// share to a part file, read back in order, so the result does not depend on the count.
bool readCorpus(const std::string& corpus, const std::string& scratch, int jobs, const FeatureOptions& o,
                std::vector<Utterance>& utterances, size_t& skipped) {
    std::vector<CorpusItem> items;
    std::string error;
    if (!ReadCorpusItems(corpus, items, &error)) {
        std::fprintf(stderr, "lipsync-train: %s\n", error.c_str());
        return false;
    }
    // The worker count is `jobs` clamped to 1..n: with 8 jobs and 3 items there are 3 workers. An
    // empty corpus runs one worker over an empty range.
    const size_t n = items.size(), workers = std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(jobs), n));
    if (workers == 1) {
        readItems(corpus, items, 0, n, o, utterances, skipped);
        return true;
    }
    std::vector<pid_t> children;
    for (size_t k = 0; k < workers; ++k) {
        // Buffered output is flushed before each fork so children do not print the parent's
        // pending text a second time.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("lipsync-train: fork");
            for (pid_t c : children) ::waitpid(c, nullptr, 0);
            return false;
        }
        // Child k reads items [n·k/workers, n·(k+1)/workers): for n = 10 and 3 workers, that is
        // 0–3, 3–6 and 6–10. `_exit` leaves out the parent's atexit handlers and static
        // destructors.
        if (pid == 0) {
            std::vector<Utterance> part;
            size_t partSkipped = 0;
            readItems(corpus, items, n * k / workers, n * (k + 1) / workers, o, part, partSkipped);
            std::string partError;
            // Part files sit beside the output, named after it. A child's skip count is not passed
            // back; the parent works it out from the part's contents.
            const bool ok = WriteUtterances(scratch + ".part" + std::to_string(k), part, &partError);
            if (!ok) std::fprintf(stderr, "lipsync-train: %s\n", partError.c_str());
            std::fflush(nullptr);
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    bool ok = true;
    for (pid_t c : children) {
        int status = 0;
        // Every child is waited for, even after one has failed, and any nonzero or abnormal exit
        // fails the corpus.
        if (::waitpid(c, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    }
    // Parts are read in k order, so the result matches one process reading the whole corpus. Each
    // part file is unlinked even after a failure.
    for (size_t k = 0; k < workers; ++k) {
        const std::string path = scratch + ".part" + std::to_string(k);
        std::vector<Utterance> part;
        if (ok && !ReadUtterances(path, part, &error)) {
            std::fprintf(stderr, "lipsync-train: %s\n", error.c_str());
            ok = false;
        }
        ::unlink(path.c_str());
        // Every item kept gives one utterance without a copy suffix; the rest were skipped.
        size_t kept = 0;
        for (Utterance& u : part) {
            // This relies on corpus folder names and item ids holding no '+', since copy ids are
            // marked by it.
            kept += u.id.find('+') == std::string::npos;
            utterances.push_back(std::move(u));
        }
        // Skipped = share size minus originals kept. A share of 4 items that produced 3 originals
        // adds 1.
        if (ok) skipped += n * (k + 1) / workers - n * k / workers - kept;
    }
    if (!ok) std::fprintf(stderr, "lipsync-train: a feature worker of %s failed\n", corpus.c_str());
    return ok;
}

// Collects pause noise once, before any fork, so every worker inherits the same pool. Each corpus
// is read in the order given and appended to one list, which is written only after all corpora
// succeed.
int features(int argc, char** argv) {
    if (argc < 4) return usage(stderr), 2;
    std::string out = argv[2];
    std::vector<std::string> corpora;
    FeatureOptions o;
    // hardware_concurrency may return 0, hence the floor of 1.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 3; i < argc; ++i) {
        // An option given without its value falls through to the last branch and prints the usage.
        if (!std::strcmp(argv[i], "--rate") && i + 1 < argc)
            o.wantRate = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--noise-copies") && i + 1 < argc)
            o.noiseCopies = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--channel-copies") && i + 1 < argc)
            o.channelCopies = std::clamp(std::atoi(argv[++i]), 0, 2 * kChannelCount);
        else if (!std::strcmp(argv[i], "--channels") && i + 1 < argc) {
            std::string error;
            if (!ParseChannelList(argv[++i], o.channels, &error)) {
                std::fprintf(stderr, "lipsync-train: --channels: %s\n", error.c_str());
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--pause-noise-copies") && i + 1 < argc)
            o.pauseNoiseCopies = std::clamp(std::atoi(argv[++i]), 0, 16);
        else if (!std::strcmp(argv[i], "--speed-copies") && i + 1 < argc)
            o.speedCopies = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc)
            jobs = std::clamp(std::atoi(argv[++i]), 1, 256);
        else if (!std::strcmp(argv[i], "--widen-closures") && i + 1 < argc) {
            char* end = nullptr;
            const double ms = std::strtod(argv[++i], &end);
            // The whole argument must be a number. The negated range test also turns away NaN.
            if (end == argv[i] || *end != '\0' || !(ms >= 0.0 && ms <= 200.0)) {
                std::fprintf(stderr, "lipsync-train: --widen-closures wants milliseconds from 0 to 200\n");
                return 2;
            }
            o.widenClosures = ms / 1000.0;
        }
        else if (!std::strcmp(argv[i], "--speed-range") && i + 2 < argc) {
            // No end check is made here; text that is not a number reads as 0, which the range
            // test then rejects.
            o.speedLow = std::strtod(argv[++i], nullptr);
            o.speedHigh = std::strtod(argv[++i], nullptr);
            if (!(o.speedLow >= 0.5 && o.speedLow <= 0.96 && o.speedHigh >= 1.04 && o.speedHigh <= 2.0)) {
                std::fprintf(stderr, "lipsync-train: --speed-range wants 0.5 <= LO <= 0.96 and 1.04 <= HI <= 2\n");
                return 2;
            }
        } else if (argv[i][0] != '-')
            corpora.push_back(argv[i]);
        else
            return usage(stderr), 2;
    }
    if (corpora.empty()) return usage(stderr), 2;
    std::string error;
    std::vector<Utterance> utterances;
    size_t skipped = 0;
    PauseNoisePool pauseNoise;
    // An empty pool is an error rather than a run that would make no pause-noise copies.
    if (o.pauseNoiseCopies > 0) {
        if (!collectPauseNoise(corpora, pauseNoise)) return 1;
        if (pauseNoise.Count() == 0) {
            std::fprintf(stderr, "lipsync-train: --pause-noise-copies: no pauses in the training recordings\n");
            return 1;
        }
        o.pauseNoise = &pauseNoise;
    }
    // The output path doubles as the prefix of the workers' part files.
    for (const std::string& corpus : corpora)
        if (!readCorpus(corpus, out, jobs, o, utterances, skipped)) return 1;
    if (!WriteUtterances(out, utterances, &error)) {
        std::fprintf(stderr, "lipsync-train: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "%zu utterances written, %zu skipped\n", utterances.size(), skipped);
    return 0;
}

// Empty pieces are dropped: "a,,b," gives {"a", "b"}.
std::vector<std::string> splitCommas(const std::string& list) {
    std::vector<std::string> parts;
    size_t begin = 0;
    for (size_t comma; (comma = list.find(',', begin)) != std::string::npos; begin = comma + 1)
        if (comma > begin) parts.push_back(list.substr(begin, comma - begin));
    if (begin < list.size()) parts.push_back(list.substr(begin));
    return parts;
}

int train(int argc, char** argv) {
    if (argc < 4) return usage(stderr), 2;
    TrainingOptions o;
    for (const std::string& path : splitCommas(argv[2])) o.featurePaths.push_back(path);
    o.outDir = argv[3];
    bool haveDirection = false;
    for (int i = 4; i < argc; ++i) {
        std::string a = argv[i];
        // Every option takes a value, so a final option without one prints the usage.
        if (i + 1 >= argc) return usage(stderr), 2;
        const char* v = argv[++i];
        if (a == "--direction") {
            // Only "forward" and "backward" are accepted; forward maps to 1 and backward to 0, the
            // same encoding score passes to NetworkProbabilities. A repeated option takes the last
            // value.
            haveDirection = !std::strcmp(v, "forward") || !std::strcmp(v, "backward");
            o.direction = !std::strcmp(v, "forward") ? 1 : 0;
        } else if (a == "--state") {
            o.stateUnits = std::atoi(v);
        } else if (a == "--threads") {
            o.threads = std::atoi(v);
        } else if (a == "--batch") {
            o.batch = std::atoi(v);
        } else if (a == "--dropout") {
            o.dropout = std::strtof(v, nullptr);
        } else if (a == "--lr") {
            o.learningRate = std::strtof(v, nullptr);
        } else if (a == "--seed") {
            o.seed = std::strtoull(v, nullptr, 10);
        } else if (a == "--minutes") {
            o.maxMinutes = std::strtod(v, nullptr);
        } else if (a == "--epochs") {
            o.maxEpochs = std::atoi(v);
        } else if (a == "--patience") {
            o.patience = std::atoi(v);
        } else if (a == "--eval-batches") {
            o.evalBatches = std::atoi(v);
        } else if (a == "--init") {
            o.initPath = v;
        } else if (a == "--widen") {
            o.widenTo = std::atoi(v);
        } else if (a == "--weight") {
            const char* equals = std::strrchr(v, '=');
            char* end = nullptr;
            // The last '=' splits the option, so TEXT may itself hold '='. `end == equals + 1`
            // means no digits followed it: "real=0.5" gives text "real" and weight 0.5.
            const float weight = equals ? std::strtof(equals + 1, &end) : -1.0f;
            if (!equals || equals == v || end == equals + 1 || *end != '\0' || !(weight >= 0.0f && weight <= 100.0f)) {
                std::fprintf(stderr, "lipsync-train: --weight wants TEXT=W with 0 <= W <= 100, not \"%s\"\n", v);
                return 2;
            }
            o.voiceWeights.push_back({std::string(v, equals), weight});
        } else if (a == "--valid-voice") {
            o.validVoices.push_back(v);
        } else if (a == "--phone-weight") {
            std::string error;
            // Repeated --phone-weight options build on the same vector.
            if (!ParsePhoneWeight(v, o.phoneWeights, &error)) {
                std::fprintf(stderr, "lipsync-train: %s\n", error.c_str());
                return 2;
            }
        } else {
            return usage(stderr), 2;
        }
    }
    // These checks run after all options are read. Learning rate, seed, epochs and the other
    // numbers pass unchecked.
    if (!haveDirection || o.featurePaths.empty() || !(o.dropout >= 0.0f && o.dropout < 1.0f) || o.stateUnits < 1 || o.stateUnits > 4096 || o.widenTo < 0 || o.widenTo > 4096 || (o.widenTo && o.initPath.empty()) ||
        o.threads < 1 || o.batch < 1)
        return usage(stderr), 2;
    ::mkdir(o.outDir.c_str(), 0755);
    // The handlers are installed only once the options are valid, just before training starts.
    o.stop = &g_stop;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Train's result becomes the exit status.
    return Train(o, stdout);
}

// Frame accuracy of a forward and a backward weight file on one split of a feature cache:
// each network's most likely phone, and the engine's merge of the two (geometric mean of
// the probabilities, as the engine merges them before decoding).
int score(int argc, char** argv) {
    // FEATURES, FORWARD.dat and BACKWARD.dat are fixed in positions 2–4, and options start at 5.
    if (argc < 5) return usage(stderr), 2;
    std::string split = "test", voice;
    int confusions = 0;
    for (int i = 5; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--split") && i + 1 < argc)
            split = argv[++i];
        else if (!std::strcmp(argv[i], "--voice") && i + 1 < argc)
            voice = argv[++i];
        else if (!std::strcmp(argv[i], "--confusions") && i + 1 < argc)
            confusions = std::max(0, std::atoi(argv[++i]));
        else
            return usage(stderr), 2;
    }
    // Mistakes are counted under the "all" key only, so each frame enters once.
    std::map<std::pair<int32_t, int32_t>, int64_t> mistakes;  // (label, merged answer) -> frames
    std::vector<Utterance> all;
    NetworkParameters forward, backward;
    std::string error;
    if (!ReadUtterances(argv[2], all, &error) || !ReadWeightFile(argv[3], forward, &error) ||
        !ReadWeightFile(argv[4], backward, &error)) {
        std::fprintf(stderr, "lipsync-train: %s\n", error.c_str());
        return 1;
    }
    // Keys are "all" and each voice up to its first '+'. The map prints them in sorted order, with
    // "all" among the voices.
    std::map<std::string, std::array<int64_t, 4>> counts;  // frames, forward, backward, merged
    for (const Utterance& u : all) {
        // With no --voice, `voice` is empty and find returns 0, so every voice matches.
        if (u.split != split || u.frames < kMinFrames || u.voice.find(voice) == std::string::npos) continue;
        // Each result holds frames × kNetOutputs probabilities; direction 1 is forward and 0 is
        // backward.
        std::vector<float> f = NetworkProbabilities(forward, u, 1), b = NetworkProbabilities(backward, u, 0);
        for (const std::string& key : {std::string("all"), u.voice.substr(0, u.voice.find('+'))}) {
            std::array<int64_t, 4>& c = counts[key];
            for (int32_t t = 0; t < u.frames; ++t) {
                const float* pf = &f[static_cast<size_t>(t) * kNetOutputs];
                const float* pb = &b[static_cast<size_t>(t) * kNetOutputs];
                // The strict '>' keeps the lowest index on ties. Comparing products ranks classes
                // the same as the geometric mean, because the square root is increasing.
                int32_t bf = 0, bb = 0, bm = 0;
                for (int32_t k = 1; k < kNetOutputs; ++k) {
                    if (pf[k] > pf[bf]) bf = k;
                    if (pb[k] > pb[bb]) bb = k;
                    if (pf[k] * pb[k] > pf[bm] * pb[bm]) bm = k;
                }
                const int32_t label = u.labels[static_cast<size_t>(t)];
                // The columns are total frames, then frames matched by forward, backward and
                // merged.
                c[0] += 1, c[1] += bf == label, c[2] += bb == label, c[3] += bm == label;
                if (key == "all" && bm != label) ++mistakes[{label, bm}];
            }
        }
    }
    for (const auto& [key, c] : counts)
        std::printf("%-32s frames %8lld  forward %5.1f%%  backward %5.1f%%  merged %5.1f%%\n", key.c_str(),
                    static_cast<long long>(c[0]), 100.0 * c[1] / c[0], 100.0 * c[2] / c[0], 100.0 * c[3] / c[0]);
    std::vector<std::pair<int64_t, std::pair<int32_t, int32_t>>> ranked;
    for (const auto& [pair, n] : mistakes) ranked.push_back({n, pair});
    // Reverse iterators sort the pairs so the largest frame counts come first; ties go to the
    // larger (label, answer) pair.
    std::sort(ranked.rbegin(), ranked.rend());
    // count() avoids inserting "all" when no utterance matched. The max with 1 below then avoids
    // dividing by zero.
    const int64_t scored = counts.count("all") ? counts["all"][0] : 0;
    for (size_t i = 0; i < ranked.size() && i < static_cast<size_t>(confusions); ++i)
        std::printf("  %-4s heard as %-4s %7lld frames  %4.1f%%\n", PhoneName(ranked[i].second.first),
                    PhoneName(ranked[i].second.second), static_cast<long long>(ranked[i].first),
                    100.0 * double(ranked[i].first) / double(std::max<int64_t>(scored, 1)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The data-root option is handled before the command is looked at; an error there exits with
    // 2.
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "lipsync-train: %s\n", e.c_str()), 2;
    if (argc >= 2 && !std::strcmp(argv[1], "score")) return score(argc, argv);
    if (argc >= 2 && !std::strcmp(argv[1], "features")) return features(argc, argv);
    if (argc >= 2 && !std::strcmp(argv[1], "train")) return train(argc, argv);
    // --help and an unknown or missing command both print the usage and exit with 2, to stdout
    // only for --help.
    usage(argc >= 2 && !std::strcmp(argv[1], "--help") ? stdout : stderr);
    return 2;
}
