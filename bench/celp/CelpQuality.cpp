// celp-quality SPEECH.wav [OTHER_FIELDS.txt]: codes 8 kHz speech with our coder and prints
// the segmental SNR and log-spectral distance of the decoded speech. With a second file,
// frames that another FS-1016 encoder chose for the same speech are decoded by our decoder
// and measured the same way, so the two encoders' choices are compared on equal terms.
//
// The fields file holds one line per 240-sample frame with 26 numbers in the standard's
// numbering: the ten LSP levels; then for each subframe the delay (subframes 1, 3: index
// into the 256-entry delay table; 2, 4: offset in the 64-entry window), the pitch-gain
// level, the codeword number n = 0..511 (elements 2(511 - n) onwards) and the codebook-gain
// level.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/wave/WavFile.h"
#include "scriptfile/celp/Celp.h"
#include "scriptfile/celp/CelpConstants.h"
#include "scriptfile/celp/tests/CelpSpeechMeasures.h"

namespace {

constexpr size_t kLag = 120;  // the coder's delay

bool ReadFields(const std::string& path, std::vector<CELPFRAME>& frames, std::string& error) {
    std::ifstream in(path);
    if (!in) return error = path + ": cannot open", false;
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        std::istringstream fields(line);
        long v[26];
        int n = 0;
        while (n < 26 && fields >> v[n]) ++n;
        std::string rest;
        if (n != 26 || (fields >> rest)) return error = path + ":" + std::to_string(lineNo) + ": not 26 numbers", false;
        auto bad = [&](const char* what) {
            error = path + ":" + std::to_string(lineNo) + ": " + what + " out of range";
            return false;
        };
        CELPFRAME f{};
        for (int i = 0; i < celp::kOrder; ++i) {
            if (v[i] < 0 || v[i] >= celp::kLspLevelCount[i]) return bad("LSP level");
            f.lsp[i] = static_cast<int32_t>(v[i]);
        }
        for (int s = 0; s < celp::kSubframes; ++s) {
            const long* p = v + celp::kOrder + 4 * s;
            if (p[0] < 0 || p[0] >= (s % 2 == 0 ? 256 : 64)) return bad("delay");
            if (p[1] < 0 || p[1] >= 32) return bad("pitch gain");
            if (p[2] < 0 || p[2] >= celp::kCodewords) return bad("codeword");
            if (p[3] < 0 || p[3] >= 32) return bad("codebook gain");
            f.delay[s] = static_cast<int32_t>(p[0]);
            f.pitchGain[s] = static_cast<int32_t>(p[1]);
            f.codeword[s] = static_cast<int32_t>((p[2] + 1) % celp::kCodewords);  // 512 travels as 0
            f.codebookGain[s] = static_cast<int32_t>(p[3]);
        }
        frames.push_back(f);
    }
    return true;
}

std::vector<int16_t> Decode(const std::vector<CELPFRAME>& frames) {
    const CELPCONFIG config{16};
    CelpDecoder* dec = nullptr;
    if (CelpCreateDecoder(&config, &dec) != kCelpOk) return {};
    std::vector<int16_t> out(frames.size() * kCelpFrameSamples);
    for (size_t f = 0; f < frames.size(); ++f) CelpDecode(dec, &frames[f], &out[f * kCelpFrameSamples]);
    CelpFreeDecoder(dec);
    return out;
}

void Print(const char* who, const std::vector<int16_t>& reference, const std::vector<int16_t>& out, double* lsd) {
    *lsd = celp::LogSpectralDistance(reference, out, kLag);
    std::printf("%-6s segmental SNR %6.2f dB  log-spectral distance %6.3f dB\n", who,
                celp::SegmentalSnr(reference, out, kLag), *lsd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: celp-quality SPEECH.wav [OTHER_FIELDS.txt]\n");
        return 2;
    }
    platform::wave::WavData wav;
    std::string error;
    if (!platform::wave::ReadWavFile(argv[1], wav, &error)) return std::fprintf(stderr, "celp-quality: %s\n", error.c_str()), 1;
    if (wav.format.nSamplesPerSec != 8000 || wav.format.nChannels != 1 || wav.format.wBitsPerSample != 16)
        return std::fprintf(stderr, "celp-quality: %s: not 8000 Hz 16-bit mono\n", argv[1]), 1;
    std::vector<int16_t> speech(wav.data.size() / 2);
    for (size_t i = 0; i < speech.size(); ++i)
        speech[i] = static_cast<int16_t>(wav.data[2 * i] | (wav.data[2 * i + 1] << 8));

    if (CelpInitTables() != kCelpOk) return std::fprintf(stderr, "celp-quality: no tables\n"), 1;
    // Whole frames, then one frame of silence so that the lag still shows the end.
    const size_t frameCount = speech.size() / kCelpFrameSamples + 1;
    std::vector<int16_t> padded(frameCount * kCelpFrameSamples, 0);
    std::copy(speech.begin(), speech.begin() + static_cast<long>((frameCount - 1) * kCelpFrameSamples), padded.begin());
    speech.resize((frameCount - 1) * kCelpFrameSamples);

    const CELPCONFIG config{16};
    CelpEncoder* enc = nullptr;
    if (CelpCreateEncoder(&config, &enc) != kCelpOk) return std::fprintf(stderr, "celp-quality: no encoder\n"), 1;
    std::vector<CELPFRAME> ours(frameCount);
    for (size_t f = 0; f < frameCount; ++f) CelpEncode(enc, &padded[f * kCelpFrameSamples], &ours[f]);
    CelpFreeEncoder(enc);

    const std::vector<int16_t> reference = celp::TwiceHighPassed(speech);
    std::vector<int16_t> ourSpeech = Decode(ours);
    double ourLsd = 0, otherLsd = 0;
    int status = 0;
    if (argc == 2) {
        Print("ours", reference, ourSpeech, &ourLsd);
    } else {
        std::vector<CELPFRAME> other;
        bool read = ReadFields(argv[2], other, error);
        if (read && other.empty()) {
            error = std::string(argv[2]) + ": no frames";
            read = false;
        }
        if (!read) {
            std::fprintf(stderr, "celp-quality: %s\n", error.c_str());
            status = 1;
        } else {
            // Both are measured over the frames both cover.
            std::vector<int16_t> otherSpeech = Decode(other);
            const size_t common = std::min(ourSpeech.size(), otherSpeech.size());
            ourSpeech.resize(common);
            otherSpeech.resize(common);
            Print("ours", reference, ourSpeech, &ourLsd);
            Print("other", reference, otherSpeech, &otherLsd);
            std::printf("log-spectral distance, ours minus other: %+.3f dB\n", ourLsd - otherLsd);
        }
    }
    CelpFreeTables();
    return status;
}
