// lipsync-corpus: synthetic speech with exact phone timings for training the lip-sync
// engine's recurrent networks (flite and espeak-ng, augmented). See --help.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "tools/lipsync-corpus/CorpusCheck.h"
#include "tools/lipsync-corpus/ItemMaker.h"
#include "platform/io/DataRootOption.h"

#ifndef LIPSYNC_CORPUS_PHONE_MAP
// A relative path, found from the working directory unless --phone-map gives another.
#define LIPSYNC_CORPUS_PHONE_MAP "data/phones/espeak-to-phone.tsv"
#endif
#ifndef LIPSYNC_CORPUS_FESTIVAL_MAP
#define LIPSYNC_CORPUS_FESTIVAL_MAP "data/phones/festival-to-phone.tsv"
#endif

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  lipsync-corpus generate --target 16000|8000 --out DIR --items N [--seed S] [--jobs J]\n"
                 "                 [--phone-map FILE] [--festival-map FILE] [--root DIR]\n"
                 "      writes DIR/items.tsv and <id>.wav/.lab/.words for items 0..N-1 (J worker processes)\n"
                 "  lipsync-corpus check DIR\n"
                 "      checks every item of a corpus and prints hours per split and voice\n"
                 "  lipsync-corpus manifest LIST\n"
                 "      checks a real-speech list (real-speech.tsv of fetch-real-speech.py) and every\n"
                 "      recording it names; prints clips and minutes per source and language\n"
                 "  lipsync-corpus speak flite|espeak-ng|festival VOICE TEXT OUT [--phone-map FILE]\n"
                 "                 [--festival-map FILE]\n"
                 "      writes OUT.wav, OUT.lab and OUT.words of one clean utterance\n"
                 "  lipsync-corpus timing [--sentences N] [--phone-map FILE] [--root DIR]\n"
                 "      measures the engines' label timing against the clean audio's energy\n");
}

// Writes through WriteFileAtomically and prints any error itself. Callers only need the boolean.
bool WriteText(const std::string& path, const std::string& text) {
    std::string error;
    if (platform::io::WriteFileAtomically(
            path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), &error))
        return true;
    std::fprintf(stderr, "lipsync-corpus: %s\n", error.c_str());
    return false;
}

struct Args {
    std::map<std::string, std::string> named;
    std::vector<std::string> positional;
    std::string get(const std::string& k, const std::string& d) const {
        auto it = named.find(k);
        return it == named.end() ? d : it->second;
    }
};

// Starts at argv[2], which skips the program name and the command. Each "--name" takes the next
// argument as its value, even if that also starts with "--". A last "--name" with no value fails.
// If a name is repeated, the later value wins.
bool ParseArgs(int argc, char** argv, Args& args) {
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            if (i + 1 >= argc) return false;
            args.named[a.substr(2)] = argv[++i];
        } else {
            args.positional.push_back(a);
        }
    }
    return true;
}

// Worker w makes items w, w+jobs, w+2*jobs and so on below `items`. For example with jobs 3,
// worker 1 makes 1, 4, 7 and so on. The phone maps, text and synthesisers are loaded once here,
// and each per-item child inherits them through fork. The worker's rows and log go to hidden files
// in `out`, which Generate merges.
int Worker(const corpus::CorpusOptions& options, const std::string& out, uint64_t items, unsigned jobs, unsigned w,
           const std::string& phoneMapPath, const std::string& festivalMapPath, const std::string& root) {
    std::string error;
    corpus::PhoneTable map;
    corpus::TextSource text;
    corpus::PhoneTable festivalMap;
    if (!map.LoadFile(phoneMapPath, &error) || !festivalMap.LoadFile(festivalMapPath, &error) ||
        !text.Load(root, &error)) {
        std::fprintf(stderr, "lipsync-corpus: %s\n", error.c_str());
        return 1;
    }
    corpus::FliteSynth flite;
    corpus::EspeakSynth espeak(map);
    if (!espeak.ok()) {
        std::fprintf(stderr, "lipsync-corpus: espeak-ng did not initialise\n");
        return 1;
    }
    corpus::FestivalSynth festival(festivalMap);
    corpus::ItemMaker maker(options, text, flite, espeak, festival);
    std::vector<corpus::ItemRow> rows;
    std::string log;
    for (uint64_t i = w; i < items; i += jobs) {
        // espeak-ng carries state from one utterance to the next (its wave generator), so
        // every item is made in a child of this freshly started process: an item is the
        // same whatever was made before it and however many workers there are.
        int channel[2];
        if (pipe(channel) != 0) {
            std::perror("pipe");
            return 1;
        }
        // Flushes stdio before fork, so buffered output is not written twice, once by each
        // process.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            return 1;
        }
        // The child writes the item's files itself. Through the pipe it sends back only the
        // items.tsv header, the row and the log line. It ends with _exit, so no stdio buffers or
        // destructors of the copied state run in it.
        if (pid == 0) {
            close(channel[0]);
            corpus::MadeItem item;
            if (!maker.Make(i, item, &error) || !corpus::WriteItem(out, item, &error)) {
                std::fprintf(stderr, "lipsync-corpus: item %llu: %s\n", static_cast<unsigned long long>(i), error.c_str());
                _exit(1);
            }
            const std::string message = corpus::FormatItems({item.row}) + item.log + "\n";
            for (size_t done = 0; done < message.size();) {
                const ssize_t n = write(channel[1], message.data() + done, message.size() - done);
                if (n <= 0) _exit(1);
                done += size_t(n);
            }
            _exit(0);
        }
        // The parent must close its write end. Otherwise read below would never see end-of-file
        // after the child exits.
        close(channel[1]);
        std::string message;
        char buffer[4096];
        // Reads until end-of-file, which arrives when the child closes its end by exiting.
        for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) message.append(buffer, size_t(n));
        close(channel[0]);
        int status = 0;
        std::vector<corpus::ItemRow> one;
        // The message: the items.tsv header, the item's row, its log line.
        const size_t logStart = message.find('\n', message.find('\n') + 1);
        // An item is rejected, and this worker fails, if the child did not exit with 0, the
        // message lacks the two lines, or they do not parse to exactly one row.
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            logStart == std::string::npos || !corpus::ParseItems(message.substr(0, logStart + 1), one, &error) ||
            one.size() != 1) {
            std::fprintf(stderr, "lipsync-corpus: item %llu failed\n", static_cast<unsigned long long>(i));
            return 1;
        }
        rows.push_back(one[0]);
        log += message.substr(logStart + 1);
        // Every 25 items it prints progress and rewrites the rows file. The final write after the
        // loop covers all rows.
        if (rows.size() % 25 == 0) {
            std::fprintf(stderr, "worker %u: %zu items\n", w, rows.size());
            WriteText(out + "/.rows-" + std::to_string(w) + ".tsv", corpus::FormatItems(rows));
        }
    }
    if (!WriteText(out + "/.rows-" + std::to_string(w) + ".tsv", corpus::FormatItems(rows)) ||
        !WriteText(out + "/.log-" + std::to_string(w) + ".txt", log))
        return 1;
    return 0;
}

// The numbers go through stoul and stoull. Text that is not a number throws, and main catches it
// and returns 2. jobs is clamped to 1..16, so "--jobs 40" runs 16 workers. An empty root makes the
// text paths absolute from "/".
int Generate(const Args& args) {
    corpus::CorpusOptions options;
    options.target = static_cast<uint32_t>(std::stoul(args.get("target", "16000")));
    options.seed = std::stoull(args.get("seed", "1"));
    const std::string out = args.get("out", "");
    const uint64_t items = std::stoull(args.get("items", "0"));
    const unsigned jobs = static_cast<unsigned>(std::clamp(std::stoul(args.get("jobs", "1")), 1ul, 16ul));
    const std::string phoneMap = args.get("phone-map", LIPSYNC_CORPUS_PHONE_MAP);
    const std::string festivalMap = args.get("festival-map", LIPSYNC_CORPUS_FESTIVAL_MAP);
    const std::string root = args.get("root", "");
    if ((options.target != 16000 && options.target != 8000) || out.empty() || items == 0) {
        Usage();
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "lipsync-corpus: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    // Flushes before forking the workers, for the same reason as in Worker.
    std::fflush(nullptr);
    std::vector<pid_t> children;
    for (unsigned w = 0; w < jobs; ++w) {
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            return 1;
        }
        // The worker's return value becomes its exit status. The wait loop below reads that
        // status.
        if (pid == 0) _exit(Worker(options, out, items, jobs, w, phoneMap, festivalMap, root));
        children.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : children) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    }
    // Any worker that fails means no log.txt or items.tsv is written. The hidden per-worker files
    // stay in `out`.
    if (!ok) {
        std::fprintf(stderr, "lipsync-corpus: a worker failed; items.tsv not written\n");
        return 1;
    }
    std::vector<corpus::ItemRow> all;
    std::string log;
    // Merges the per-worker rows and logs in worker order, then removes the hidden files. Errors
    // from remove are ignored.
    for (unsigned w = 0; w < jobs; ++w) {
        std::vector<corpus::ItemRow> rows;
        std::string error;
        const std::string rowsPath = out + "/.rows-" + std::to_string(w) + ".tsv";
        const std::string logPath = out + "/.log-" + std::to_string(w) + ".txt";
        if (!corpus::ParseItems(corpus::ReadText(rowsPath), rows, &error)) {
            std::fprintf(stderr, "lipsync-corpus: %s\n", error.c_str());
            return 1;
        }
        all.insert(all.end(), rows.begin(), rows.end());
        log += corpus::ReadText(logPath);
        std::filesystem::remove(rowsPath, ec);
        std::filesystem::remove(logPath, ec);
    }
    // Sorts the rows by id, so items.tsv does not depend on how the items were spread over the
    // workers.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    std::vector<std::string> lines;
    // Splits the merged log into lines. A final newline does not produce an empty extra line.
    for (size_t a = 0; a < log.size();) {
        const size_t b = log.find('\n', a);
        lines.push_back(log.substr(a, b == std::string::npos ? std::string::npos : b - a));
        a = b == std::string::npos ? log.size() : b + 1;
    }
    // Sorts the lines as text, so the log holds the same lines in the same order for any --jobs.
    std::sort(lines.begin(), lines.end());
    std::string sortedLog;
    for (const std::string& l : lines) sortedLog += l + "\n";
    if (!WriteText(out + "/log.txt", sortedLog) || !WriteText(out + "/items.tsv", corpus::FormatItems(all))) return 1;
    double seconds = 0;
    for (const auto& r : all) seconds += r.seconds;
    // Sums the seconds of every row. For example 7200 s prints as 2.00 hours.
    std::printf("%zu items, %.2f hours in %s\n", all.size(), seconds / 3600, out.c_str());
    return 0;
}

// One clean utterance with its labels, for looking at an engine's timing by hand.
int Speak(const Args& args) {
    // The caller has already checked for exactly four positionals: engine, voice, text and output
    // path.
    const std::string& engine = args.positional[0];
    if (engine != "flite" && engine != "espeak-ng" && engine != "festival") {
        Usage();
        return 2;
    }
    corpus::PhoneTable map, festivalMap;
    std::string error;
    if (!map.LoadFile(args.get("phone-map", LIPSYNC_CORPUS_PHONE_MAP), &error) ||
        !festivalMap.LoadFile(args.get("festival-map", LIPSYNC_CORPUS_FESTIVAL_MAP), &error)) {
        std::fprintf(stderr, "lipsync-corpus: %s\n", error.c_str());
        return 1;
    }
    corpus::Utterance u;
    bool ok = false;
    // Each engine gets the voice and text. flite and festival are given speed 1.0. espeak-ng gets
    // its own three numeric settings.
    if (engine == "flite") {
        corpus::FliteSynth flite;
        ok = flite.Speak(args.positional[1], args.positional[2], 1.0, u, &error);
    } else if (engine == "festival") {
        corpus::FestivalSynth festival(festivalMap);
        ok = festival.Speak(args.positional[1], args.positional[2], 1.0, u, &error);
    } else {
        corpus::EspeakSynth espeak(map);
        ok = espeak.Speak(args.positional[1], args.positional[2], 175, 50, 50, u, &error);
    }
    const std::filesystem::path out(args.positional[3]);
    corpus::MadeItem item;
    // The row's id is the output file name and its split is "test".
    item.row = {out.filename().string(), engine, args.positional[1], u.rate, "test", u.Seconds()};
    item.samples = u.samples;
    item.phones = u.phones;
    item.words = u.words;
    // A bare name such as "out" writes into the working directory.
    const std::string folder = out.has_parent_path() ? out.parent_path().string() : std::string(".");
    // A failed synthesis is reported here, after the item is built, with the synthesiser's error
    // text.
    if (!ok || !corpus::WriteItem(folder, item, &error)) {
        std::fprintf(stderr, "lipsync-corpus: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// TakeDataRootOption runs before the command is read. A failure there exits with status 2.
int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "lipsync-corpus: %s\n", e.c_str()), 2;
    if (argc < 2) {
        Usage();
        return 2;
    }
    const std::string command = argv[1];
    Args args;
    if (!ParseArgs(argc, argv, args)) {
        Usage();
        return 2;
    }
    // Catches the exceptions thrown by stoul, stoull and stoi on bad numbers and reports them as
    // usage errors (status 2).
    try {
        if (command == "generate") return Generate(args);
        // check and manifest need exactly one positional and speak needs four. Any other count
        // falls through to Usage.
        if (command == "check" && args.positional.size() == 1) return corpus::CheckCorpus(args.positional[0]) ? 0 : 1;
        if (command == "manifest" && args.positional.size() == 1)
            return corpus::CheckManifest(args.positional[0]) ? 0 : 1;
        if (command == "speak" && args.positional.size() == 4) return Speak(args);
        if (command == "timing")
            return corpus::MeasureTiming(std::stoi(args.get("sentences", "20")),
                                         args.get("phone-map", LIPSYNC_CORPUS_PHONE_MAP), args.get("root", ""))
                       ? 0
                       : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lipsync-corpus: bad argument (%s)\n", e.what());
        return 2;
    }
    Usage();
    return 2;
}
