/*
 * Writes and loads a recurrent network's weight file, runs the network over feature frames and
 * turns its softmax outputs into byte codes. The file is a 48-byte header of twelve big-endian
 * ints, then N initial unit values, then (N - c0) rows of c0 weights. In the header, S is at 0, i0
 * at 6, r0 at 7, c0 at 9, o0 at 10 and N at 11. Each step calls SetInput, then Forward, which
 * computes units c0..N-1 from units 0..c0-1, then Update, which copies the new state back into the
 * recurrent slots.
 */
#include "lipsync/network/RecurrentNet.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lipsync/frontend/Dsp.h"
#include "lipsync/network/BigEndian.h"
#include "lipsync/network/MatVec.h"
#include "lipsync/util/Arrays.h"
#include "lipsync/util/Fatal.h"
#include "lipsync/util/SFile.h"
#include "lipsync/util/TError.h"
#include "platform/io/FileIO.h"

namespace lipsync {
namespace {
// The header is twelve 4-byte fields.
constexpr int64_t kHeaderBytes = 48;

bool layoutValid(int64_t s, int64_t i0, int64_t r0, int64_t c0, int64_t o0, int64_t n) {
    // Units run in order: inputs, recurrent copies, state, others, outputs. The state count must
    // equal c0 - r0 and must fit before o0.
    return 0 <= i0 && i0 <= r0 && r0 <= c0 && c0 <= o0 && o0 <= n && n <= kMaxNetUnits && r0 - i0 == kNetInputs &&
           n - o0 == kNetOutputs && c0 - r0 == s && s <= o0 - c0;
}

// For example, N = 10 and c0 = 6 give 48 + 40 + 4 * 4 * 6 = 184 bytes.
int64_t fileBytes(int64_t n, int64_t c0) { return kHeaderBytes + 4 * n + 4 * (n - c0) * c0; }

uint8_t probabilityCode(double p, double epsilon) {
    // The code is floor(-24 ln p), so a larger code means a smaller probability. For example, p =
    // 0.5 gives 16 and p = 1 gives 0. The epsilon keeps the log finite when p is 0.
    double c = std::floor(-24.0 * std::log(p + epsilon));
    // It is written as !(c > 0) so that NaN and values of 0 or below all give 0. Codes from 255 up
    // are held at 255.
    if (!(c > 0.0)) return 0;
    return c >= 255.0 ? 255 : static_cast<uint8_t>(c);
}

void putBig(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void putFloat(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putBig(out, v);
}
}  // namespace

bool WriteWeightFile(const std::string& path, const WeightFileContents& w, std::string* error) {
    int64_t s = int64_t(w.c0) - w.r0;
    // s is derived from c0 - r0, so the written S always matches. The two vectors must match the
    // layout exactly.
    if (!layoutValid(s, w.i0, w.r0, w.c0, w.o0, w.n) || w.initial.size() != static_cast<size_t>(w.n) ||
        w.weights.size() != static_cast<size_t>(int64_t(w.n - w.c0) * w.c0)) {
        if (error) *error = "inconsistent network layout";
        return false;
    }
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(fileBytes(w.n, w.c0)));
    // Unused header slots are written as 0. Load reads only slots 0, 6, 7, 9, 10 and 11.
    int32_t header[12] = {static_cast<int32_t>(s), 0, 0, 0, 0, 0, w.i0, w.r0, 0, w.c0, w.o0, w.n};
    for (int32_t v : header) putBig(out, static_cast<uint32_t>(v));
    for (float f : w.initial) putFloat(out, f);
    for (float f : w.weights) putFloat(out, f);
    return platform::io::WriteFileAtomically(path, out, error);
}

void TRecurrentNet::Load(const std::string& path) {
    std::unique_ptr<SFile> file = Sfopen(path, "rb");
    int32_t header[12];
    SfreadHL(header, 4, 12, *file);
    int32_t s = header[0];
    i0_ = header[6];
    r0_ = header[7];
    c0_ = header[9];
    o0_ = header[10];
    n_ = header[11];
    // Counts come straight from the file: compare in 64 bits so no difference can overflow.
    if (int64_t(s) != int64_t(c0_) - r0_ || !layoutValid(s, i0_, r0_, c0_, o0_, n_))
        Sfatal("%s: the weights file's layout does not fit the network (S %d, i0 %d, r0 %d, c0 %d, o0 %d, N %d)\n",
               path.c_str(), s, i0_, r0_, c0_, o0_, n_);
    // The file must hold every weight before anything is allocated for them.
    struct stat st{};
    // A gzip file's size on disk does not tell how much it holds once unpacked, so this check is
    // skipped for gzip files.
    if (!file->IsGzip() && (::stat(path.c_str(), &st) != 0 || st.st_size < fileBytes(n_, c0_)))
        Sfatal("%s: the weights file holds %lld bytes, its layout (N %d, c0 %d) needs %lld\n", path.c_str(),
               static_cast<long long>(st.st_size), n_, c0_, static_cast<long long>(fileBytes(n_, c0_)));
    inputCount_ = r0_ - i0_;
    outputCount_ = n_ - o0_;
    units_ = Sarray1d<float>(n_);
    SfreadHL(units_.data(), 4, n_, *file);
    // The product is computed in 64 bits because it can exceed int32 even when both factors fit.
    int64_t count = int64_t(n_ - c0_) * c0_;
    if (count > INT32_MAX)
        Sfatal("%s: the weights file's layout (N %d, c0 %d) needs %lld weights, more than are taken\n", path.c_str(),
               n_, c0_, static_cast<long long>(count));
    weights_ = Sarray1d<float>(static_cast<int32_t>(count));
    // A network with no units beyond c0 has no weights to read.
    if (count > 0) SfreadHL(weights_.data(), 4, static_cast<int32_t>(count), *file);
    // One code slot per output, reused by every EncodeOutputs call.
    codes_.assign(static_cast<size_t>(outputCount_), 0);
    Sfclose(std::move(file));
}

// Copies exactly inputCount_ values, so the caller's buffer must hold that many.
void TRecurrentNet::SetInput(const float* values) { std::copy(values, values + inputCount_, units_.begin() + i0_); }

void TRecurrentNet::Forward() {
    float* u = units_.data();
    // Rows are units c0..N-1 and columns are units 0..c0-1. The results go straight into u + c0,
    // so no unit that is read is also written.
    SmatVec(n_ - c0_, c0_, weights_.data(), u, u + c0_);
    // Only units c0..o0-1 get the sigmoid. Clamping to ±32 keeps exp finite.
    for (int32_t i = c0_; i < o0_; ++i) {
        float x = std::clamp(u[i], -32.0f, 32.0f);
        u[i] = 1.0f / (1.0f + std::exp(-x));
    }
    if (outputCount_ == 0) return;
    float* out = u + o0_;
    // Softmax over the outputs, with the largest value subtracted first. Any output 85.195648 or
    // more below the largest gets 1e-37 in place of its exponential.
    float m = out[Sargmax(out, outputCount_)];
    double sum = 0.0;
    for (int32_t k = 0; k < outputCount_; ++k) {
        out[k] = m - out[k] >= 85.195648f ? 1e-37f : std::exp(out[k] - m);
        sum += out[k];
    }
    for (int32_t k = 0; k < outputCount_; ++k) out[k] = static_cast<float>(out[k] / sum);
}

// Copies c0 - r0 state values from c0 onward into r0..c0-1, so the next Forward reads this step's
// state as its recurrent input.
void TRecurrentNet::Update() { std::copy(units_.begin() + c0_, units_.begin() + 2 * c0_ - r0_, units_.begin() + r0_); }

void TRecurrentNet::EncodeOutputs(uint8_t flag, PosteriorRecord& record) {
    // Each output becomes the code of its probability; for example, 0.5 becomes 16.
    for (int32_t k = 0; k < outputCount_; ++k) codes_[k] = probabilityCode(units_[o0_ + k], 1e-37);
    record.flag = flag;
    record.codes = codes_;
}

int32_t TNetRunner::Run(const std::string& weightsPath, int32_t direction, const FeatureArray& features,
                        PosteriorArray& outputs, int32_t& outputCount) {
    // With no frames, no network is loaded, the output count is 0 and 4 is returned.
    if (features.IsEmpty()) {
        outputCount = 0;
        return 4;
    }
    TRecurrentNet net;
    net.Load(weightsPath);
    outputCount = net.OutputCount();
    const int32_t first = features.First(), last = features.Last();
    uint8_t delay[4] = {};
    int32_t delayCount = 0, outIndex = 0;
    bool warmed = false;
    for (int32_t k = 0; first + k <= last; ++k) {
        // Direction 1 reads the frames first to last and any other value reads them last to first.
        // The flag always comes from frame first + k.
        const FeatureRecord& input = features[direction == 1 ? first + k : last - k];
        uint8_t flag = static_cast<uint8_t>(features[first + k].flag & 0xff);
        net.SetInput(input.value);
        if (!warmed) {
            // Before the first frame, the network runs 20 steps on that frame alone, so its state
            // has been driven by real input before any output.
            for (int32_t i = 0; i < 20; ++i) net.Forward(), net.Update();
            warmed = true;
        }
        net.Forward();
        net.Update();
        ++delayCount;
        // The first four frames of a segment only fill the delay line. They mark the slot at
        // outIndex with 255, which is overwritten later because outIndex does not advance.
        if (delayCount < 5) {
            outputs.At(outIndex).flag = 255;
            delay[delayCount - 1] = flag & 0x7f;
        } else {
            // From the fifth frame on, each output carries the flag of the frame four steps back.
            net.EncodeOutputs(delay[0], outputs.At(outIndex));
            ++outIndex;
            // Shifts the delay line by one and appends this frame's flag without its top bit.
            delay[0] = delay[1], delay[1] = delay[2], delay[2] = delay[3];
            delay[3] = flag & 0x7f;
        }
        // A set top bit ends a segment. Four more steps write outputs flagged 0, 0, 0 and 128,
        // which replace the buffered flags, and the delay line restarts. For example, a segment of
        // 6 frames gives 2 outputs, then 4 more, 6 in total.
        if (flag & 0x80) {
            delayCount = 0;
            for (int32_t i = 0; i < 4; ++i) {
                net.Forward();
                net.Update();
                net.EncodeOutputs(i == 3 ? 128 : 0, outputs.At(outIndex));
                ++outIndex;
            }
        }
    }
    return 0;
}

int32_t CombinePosteriors(int32_t n, PosteriorArray& forward, const PosteriorArray& backward) {
    // Both arrays must cover the same range of frames.
    if (forward.First() != backward.First() || forward.Last() != backward.Last())
        throw TError("Error #000004: BAAAD stuff, should neven happen (size mismatch)", 1);
    std::vector<double> p(static_cast<size_t>(n));
    for (int32_t t = forward.First(); t <= forward.Last(); ++t) {
        PosteriorRecord& f = forward[t];
        // Frame t pairs with backward[Last - t], because the backward run stored its frames in
        // reverse.
        const PosteriorRecord& b = backward[backward.Last() - t];
        if (f.codes.size() < static_cast<size_t>(n) || b.codes.size() < static_cast<size_t>(n))
            throw TError("Error #000004: BAAAD stuff, should neven happen (size mismatch)", 1);
        double sum = 0.0;
        for (int32_t k = 0; k < n; ++k) {
            // Each code decodes to exp(-(code + 0.5)/24), the middle of its bucket. Dividing the
            // sum by 48 gives the geometric mean of the two decoded values. For example, codes 16
            // and 16 give exp(-33/48) ≈ 0.50.
            p[k] = std::exp(-((f.codes[k] + 0.5) + (b.codes[k] + 0.5)) / 48.0);
            sum += p[k];
        }
        // The values are renormalised to sum to 1 and encoded again, in place of the forward
        // codes.
        for (int32_t k = 0; k < n; ++k) f.codes[k] = probabilityCode(static_cast<float>(p[k] / sum), 1e-30);
    }
    return 0;
}

}  // namespace lipsync
