// lipsync-datatool: inspection and making of the engine's dictionary files.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lipsync/transcript/LetterPhone.h"
#include "lipsync/transcript/ScrambledFile.h"
#include "lipsync/transcript/TextModel.h"
#include "lipsync/transcript/Transcript.h"
#include "lipsync/util/TError.h"
#include "platform/io/FileIO.h"
#include "platform/io/DataRootOption.h"

namespace {

// Printed to stdout for --help with exit 0, and to stderr with exit 2 for wrong arguments or an
// unknown command.
void usage(FILE* out) {
    std::fputs(
        "usage: lipsync-datatool scramble IN OUT\n"
        "       lipsync-datatool unscramble IN OUT\n"
        "       lipsync-datatool mkdict TEXTMODEL DICTIONARY\n"
        "       lipsync-datatool pronounce DATADIR TEXT\n"
        "  scramble     store a plain text file in the engine's scrambled form (OUT may be - for stdout)\n"
        "  unscramble   the plain text of a scrambled file (DtC6dl.dat, DtC6dal.dat)\n"
        "  mkdict       build the letter/phone dictionary from a scrambled text model\n"
        "  pronounce    the pronunciations the engine finds for the words of TEXT, one per line,\n"
        "               predicted ones marked with *\n",
        out);
}

// Serves both scramble and unscramble: the whole file is read, passed once through
// lipsync::Scramble and written out, so the two commands run the same transform.
int flip(const std::string& in, const std::string& out) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::io::ReadFileBytes(in, bytes, &error)) {
        std::fprintf(stderr, "lipsync-datatool: %s\n", error.c_str());
        return 1;
    }
    std::string text(bytes.begin(), bytes.end());
    lipsync::Scramble(text);
    // With - the result goes to stdout and no file is written.
    if (out == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (!platform::io::WriteFileAtomically(out, std::vector<uint8_t>(text.begin(), text.end()), &error)) {
        std::fprintf(stderr, "lipsync-datatool: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Words that already carry a pronunciation once the text model is read are remembered first, so
// that after prediction the remaining words can be marked with *.
int pronounce(const std::string& folder, const std::string& text) {
    lipsync::Transcript t(text.c_str());
    lipsync::ReadTextModel(folder + "/DtC6dl.dat", t);
    std::vector<std::string> known;
    for (const lipsync::LexiconEntry& e : t.Entries())
        if (e.pronunciation) known.push_back(e.word);
    // Prediction runs only when some words lack a pronunciation. The letter/phone dictionary is
    // built from DtC6dl.dat into the folder when the file cannot be opened, and the existing file
    // is reused on later runs.
    if (t.SomeLackPronunciation()) {
        const std::string dictionary = folder + "/DtC6dal.dat";
        std::FILE* f = std::fopen(dictionary.c_str(), "rb");
        if (f)
            std::fclose(f);
        else
            lipsync::BuildLetterPhoneDictionary(folder + "/DtC6dl.dat", dictionary);
        lipsync::PredictPronunciations(dictionary, t);
    }
    for (const lipsync::LexiconEntry& e : t.Entries()) {
        // A word counts as predicted when it was absent from the known list; an entry still
        // without a pronunciation prints an empty second field.
        bool predicted = std::find(known.begin(), known.end(), e.word) == known.end();
        std::printf("%s%s\t%s\n", e.word.c_str(), predicted ? "*" : "", e.pronunciation.value_or("").c_str());
    }
    return 0;
}

}  // namespace

// Exit codes: 0 on success, 1 when a command fails, 2 for a bad data-root option, a wrong argument
// count or an unknown command.
int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "lipsync-datatool: %s\n", e.c_str()), 2;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        usage(stdout);
        return 0;
    }
    if (args.size() != 3) {
        usage(stderr);
        return 2;
    }
    // A TError thrown inside any command becomes a message on stderr and exit 1.
    try {
        if (args[0] == "scramble" || args[0] == "unscramble") return flip(args[1], args[2]);
        if (args[0] == "mkdict") {
            if (lipsync::BuildLetterPhoneDictionary(args[1], args[2]) != 0) {
                std::fprintf(stderr, "lipsync-datatool: cannot read %s\n", args[1].c_str());
                return 1;
            }
            return 0;
        }
        if (args[0] == "pronounce") return pronounce(args[1], args[2]);
    } catch (const lipsync::TError& e) {
        std::fprintf(stderr, "lipsync-datatool: %s", e.Message());
        return 1;
    }
    // Reached only by a three-argument call whose command matches none of the four above.
    usage(stderr);
    return 2;
}
