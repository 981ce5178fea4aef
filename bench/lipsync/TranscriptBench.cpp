// The transcript road's dictionary work on the full text model (QV_OSCULA_DATA or the
// build tree's OsculaData): predicting pronunciations for a text with unknown words, and
// rebuilding the letter/phone dictionary from the text model; reading the dictionary and
// predicting one word.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "lipsync/transcript/LetterPhone.h"
#include "lipsync/transcript/LetterPhonePredictor.h"
#include "lipsync/transcript/Transcript.h"
#include "platform/io/TempDir.h"

namespace {

std::string dataFolder() {
    const char* env = std::getenv("QV_OSCULA_DATA");
    return env ? env : QV_OSCULA_DATA;
}

void BM_PredictPronunciations(benchmark::State& state) {
    const std::string dictionary = dataFolder() + "/DtC6dal.dat";
    for (auto _ : state) {
        lipsync::Transcript t("the blorptastic flobbering grimple quenchly snorfled tronkett velmist zyxt plinderwood");
        lipsync::PredictPronunciations(dictionary, t);
        benchmark::DoNotOptimize(t.PronouncedCount());
    }
}
BENCHMARK(BM_PredictPronunciations)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading and indexing the letter/phone dictionary: what the first prediction of a
// process pays.
void BM_ReadLetterPhoneDictionary(benchmark::State& state) {
    const std::string dictionary = dataFolder() + "/DtC6dal.dat";
    for (auto _ : state) {
        lipsync::LetterPhonePredictor predictor(dictionary);
        benchmark::DoNotOptimize(&predictor);
    }
}
BENCHMARK(BM_ReadLetterPhoneDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);

// One word missing from the lexicon, predicted with the dictionary already read.
void BM_PredictOneWord(benchmark::State& state) {
    auto predictor = lipsync::LetterPhonePredictor::ForFile(dataFolder() + "/DtC6dal.dat");
    const char* words[] = {"WEASELS", "BLORPTASTIC", "ZYXT", "PLINDERWOOD"};
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(predictor->Predict(words[i++ % 4]));
}
BENCHMARK(BM_PredictOneWord)->Unit(benchmark::kMicrosecond);

void BM_BuildLetterPhoneDictionary(benchmark::State& state) {
    platform::io::PrivateTempDir dir;
    dir.Create("lipsync-dct-bench-");
    for (auto _ : state)
        lipsync::BuildLetterPhoneDictionary(dataFolder() + "/DtC6dl.dat", dir.file("DtC6dal.dat"));
}
BENCHMARK(BM_BuildLetterPhoneDictionary)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
