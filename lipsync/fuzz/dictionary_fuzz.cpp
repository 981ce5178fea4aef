// Feeds arbitrary bytes to the dictionary readers as a scrambled file: the text-model
// lookup, the sorter, the letter/phone aligner, the predictor and the pronunciation table.
// Only the engine's fatal reports may end a call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lipsync/frontend/PhoneSet.h"
#include "lipsync/transcript/LetterPhone.h"
#include "lipsync/transcript/ScrambledFile.h"
#include "lipsync/transcript/TextModel.h"
#include "lipsync/transcript/Transcript.h"
#include "lipsync/util/TError.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::io::PrivateTempDir dir;
    if (dir.path().empty() && !dir.Create("lipsync-dictionary-fuzz-")) std::abort();
    std::string plain(reinterpret_cast<const char*>(data), size);
    lipsync::Scramble(plain);
    const std::string path = dir.file("in.dat");
    if (!platform::io::WriteFileAtomically(path, std::vector<uint8_t>(plain.begin(), plain.end()))) std::abort();
    lipsync::TPhoneSet set;
    set.LoadStandard();
    const std::vector<lipsync::PhoneRecord> phones = set.Records();
    try {
        lipsync::Transcript t("the read zap b'c");
        lipsync::ReadTextModel(path, t);
        lipsync::SreadDct(t, {"READ", "THE"}, phones);
    } catch (const lipsync::TError&) {
    }
    try {
        lipsync::Transcript t("booook the a xyzzy");
        lipsync::PredictPronunciations(path, t);
    } catch (const lipsync::TError&) {
    }
    if (size < 4096) {
        try {
            if (lipsync::SortTextModel(path, dir.file("sorted.dat")) == 0)
                lipsync::pronAlign_simple(dir.file("sorted.dat"), dir.file("dal.dat"));
        } catch (const lipsync::TError&) {
        }
    }
    return 0;
}
