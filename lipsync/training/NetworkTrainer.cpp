/*
 * Trains a recurrent phone classifier with one weight matrix. At each step every computed unit
 * reads a fixed unit of 1, the frame's features and the previous step's states; the state units
 * use a sigmoid and the output units a softmax over phones. Parameters are built by
 * InitialiseParameters or WidenParameters and converted to and from the weight-file layout.
 * SequenceBatch runs a batch forward and, given a gradient matrix, back-propagates through time;
 * ParallelRunner splits batches over threads and AdamState applies the updates. Train loads
 * feature caches, resumes or starts a checkpoint, and alternates updates with held-out evaluations
 * that keep the best weights and halve the rate on plateaus.
 */
#include "lipsync/training/NetworkTrainer.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <numeric>
#include <random>
#include <thread>

#include "lipsync/training/Corpus.h"
#include "platform/io/ByteReader.h"
#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"

namespace lipsync::training {
namespace {

// Position (in reading order) of the input at step s of an utterance of n frames.
int32_t inputPosition(int32_t s, int32_t n) { return std::clamp(s - kWarmUpSteps, 0, n - 1); }
// Frame index of reading position i.
int32_t frameOf(int32_t i, int32_t n, int32_t direction) { return direction == 1 ? i : n - 1 - i; }

}  // namespace

void InitialiseParameters(NetworkParameters& p, int32_t stateUnits, uint64_t seed,
                          const std::vector<double>& phonePriors) {
    p.stateUnits = stateUnits;
    p.weights.resize(p.Rows(), p.Columns());
    std::mt19937_64 rng(seed);
    // Input columns are scaled by 1/sqrt(1 + kNetInputs) and state columns by 1/sqrt(stateUnits),
    // so 64 state units give 0.125. Column 0, the bias, starts at zero before the centring below.
    const float inputScale = 1.0f / std::sqrt(float(1 + kNetInputs));
    const float stateScale = 1.0f / std::sqrt(float(std::max(stateUnits, 1)));
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int32_t r = 0; r < p.Rows(); ++r)
        for (int32_t c = 0; c < p.Columns(); ++c) {
            float scale = c == 0 ? 0.0f : c <= kNetInputs ? inputScale : stateScale;
            p.weights(r, c) = scale * unit(rng);
        }
    // The previous states average about one half: centre the state inputs of every unit.
    for (int32_t r = 0; r < p.Rows(); ++r) p.weights(r, 0) = -0.5f * p.weights.row(r).tail(stateUnits).sum();
    // This adds the log of each phone's prior to its output bias, so before training the softmax
    // already leans toward frequent phones. Priors below 1e-4, and phones past the list, are
    // floored at log 1e-4, about -9.2.
    for (int32_t k = 0; k < kNetOutputs; ++k) {
        double prior = k < static_cast<int32_t>(phonePriors.size()) ? phonePriors[static_cast<size_t>(k)] : 0.0;
        p.weights(stateUnits + k, 0) += static_cast<float>(std::log(std::max(prior, 1e-4)));
    }
}

bool WidenParameters(const NetworkParameters& from, int32_t stateUnits, uint64_t seed, NetworkParameters& to) {
    const int32_t s = from.stateUnits;
    // Narrowing is refused; an equal width gives a copy with the same weights.
    if (stateUnits < s) return false;
    // InitialiseParameters would overwrite the source when both are the same object, so widening
    // in place goes through a copy.
    if (&from == &to) {
        const NetworkParameters copy = from;
        return WidenParameters(copy, stateUnits, seed, to);
    }
    // Random weights for every unit, centred as a random start is; then the old ones copied in.
    InitialiseParameters(to, stateUnits, seed, std::vector<double>(kNetOutputs, 1.0 / kNetOutputs));
    const Eigen::Index inputs = 1 + kNetInputs, added = stateUnits - s;
    // Old state units: their weights on the fixed unit, the inputs and the old states; none on
    // the new states.
    to.weights.topLeftCorner(s, inputs + s) = from.weights.topLeftCorner(s, inputs + s);
    to.weights.block(0, inputs + s, s, added).setZero();
    // Outputs: likewise.
    to.weights.block(stateUnits, 0, kNetOutputs, inputs + s) = from.weights.block(s, 0, kNetOutputs, inputs + s);
    to.weights.block(stateUnits, inputs + s, kNetOutputs, added).setZero();
    return true;
}

// The weight file numbers all units in one sequence: the fixed unit 0, inputs from i0, previous
// states from r0, current states from c0, outputs from o0, n units in all. The stored weights are
// the rows from c0 on over columns 0 to c0 - 1, which is the parameter matrix row by row. initial
// is 1 for the fixed unit and 0 for every other unit, so step 0 sees zero states.
WeightFileContents ToWeightFile(const NetworkParameters& p) {
    const int32_t s = p.stateUnits;
    WeightFileContents w;
    w.i0 = 1;
    w.r0 = w.i0 + kNetInputs;
    w.c0 = w.r0 + s;
    w.o0 = w.c0 + s;
    w.n = w.o0 + kNetOutputs;
    w.initial.assign(static_cast<size_t>(w.n), 0.0f);
    w.initial[0] = 1.0f;
    w.weights.resize(static_cast<size_t>(p.Rows()) * p.Columns());
    for (int32_t r = 0; r < p.Rows(); ++r)
        for (int32_t c = 0; c < p.Columns(); ++c) w.weights[static_cast<size_t>(r) * p.Columns() + c] = p.weights(r, c);
    return w;
}

bool FromWeightFile(const WeightFileContents& w, NetworkParameters& p, std::string* error) {
    const int32_t s = w.c0 - w.r0;
    // Only this trainer's layout is accepted. The offsets must match kNetInputs and kNetOutputs,
    // the fixed unit must start at 1 and the previous states at 0, and the weight count must equal
    // (n - c0) x c0.
    bool ours = w.i0 == 1 && w.r0 == 1 + kNetInputs && w.o0 == w.c0 + s && w.n == w.o0 + kNetOutputs &&
                w.initial.size() == static_cast<size_t>(w.n) && w.initial[0] == 1.0f &&
                std::all_of(w.initial.begin() + w.r0, w.initial.begin() + w.c0, [](float f) { return f == 0.0f; }) &&
                w.weights.size() == static_cast<size_t>(w.n - w.c0) * w.c0;
    if (!ours) {
        if (error) *error = "not a weight file of this trainer's layout";
        return false;
    }
    p.stateUnits = s;
    p.weights.resize(p.Rows(), p.Columns());
    for (int32_t r = 0; r < p.Rows(); ++r)
        for (int32_t c = 0; c < p.Columns(); ++c) p.weights(r, c) = w.weights[static_cast<size_t>(r) * p.Columns() + c];
    return true;
}

bool ReadWeightFile(const std::string& path, NetworkParameters& p, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(path, bytes, error)) return false;
    platform::io::ByteReader r(bytes);
    // Twelve big-endian 32-bit header words. Word 0 must equal the state count, and words 6, 7, 9,
    // 10 and 11 give the unit offsets.
    uint32_t header[12];
    for (uint32_t& h : header)
        if (!r.u32be(h)) return (error && (*error = path + ": short header", true)), false;
    WeightFileContents w;
    w.i0 = static_cast<int32_t>(header[6]);
    w.r0 = static_cast<int32_t>(header[7]);
    w.c0 = static_cast<int32_t>(header[9]);
    w.o0 = static_cast<int32_t>(header[10]);
    w.n = static_cast<int32_t>(header[11]);
    const int64_t units = w.n, weights = int64_t(w.n) - w.c0;
    // The remaining bytes must be exactly n initial values plus (n - c0) x c0 weights, 4 bytes
    // each. n is bounded by kMaxNetUnits and the sums are 64-bit, so a corrupt header fails here
    // before anything is allocated.
    if (static_cast<int32_t>(header[0]) != w.c0 - w.r0 || w.n <= 0 || w.n > kMaxNetUnits || w.c0 < 0 || weights < 0 ||
        4 * (units + weights * w.c0) != static_cast<int64_t>(r.remaining()))
        return (error && (*error = path + ": sizes do not match", true)), false;
    auto readFloats = [&](std::vector<float>& out, int64_t count) {
        out.resize(static_cast<size_t>(count));
        for (float& f : out) {
            uint32_t v = 0;
            // No read check is needed, because the byte count was verified above. Each big-endian
            // word is reinterpreted bit for bit as a float.
            r.u32be(v);
            std::memcpy(&f, &v, 4);
        }
    };
    readFloats(w.initial, units);
    readFloats(w.weights, weights * w.c0);
    // The layout message is prefixed with the path; *error is read before it is reassigned.
    if (!FromWeightFile(w, p, error)) return (error && (*error = path + ": " + *error, true)), false;
    return true;
}

SequenceBatch::Result SequenceBatch::Run(const NetworkParameters& p, const std::vector<const Utterance*>& utterances,
                                         int32_t direction, Matrix* gradient, float scale, float dropout,
                                         uint64_t dropoutSeed, const float* labelWeights) {
    Result result;
    // The batch, direction and state count are kept so Probabilities can read the activations
    // after the call; the Utterance pointers must stay valid until then.
    utts_ = utterances;
    direction_ = direction;
    stateUnits_ = p.stateUnits;
    const int32_t S = p.stateUnits, B = static_cast<int32_t>(utterances.size());
    const int32_t rows = p.Rows(), cols = p.Columns();
    if (B == 0) return result;
    int32_t longest = 0;
    for (const Utterance* u : utterances) longest = std::max(longest, u->frames);
    // Every utterance runs for the longest length plus kLeadSteps. Through inputPosition, the
    // first kWarmUpSteps steps read frame 0 and shorter utterances keep reading their last frame.
    steps_ = longest + kLeadSteps;
    const int32_t L = steps_;
    // Columns are step-major: step s of utterance b is column s x B + b, so one step's batch is a
    // contiguous block of B columns. x_ holds each column's inputs (fixed 1, features, previous
    // states) and a_ the computed units' activations.
    x_.resize(cols, static_cast<Eigen::Index>(L) * B);
    a_.resize(rows, static_cast<Eigen::Index>(L) * B);
    // Inputs of every step.
    for (int32_t s = 0; s < L; ++s)
        for (int32_t b = 0; b < B; ++b) {
            const Utterance& u = *utterances[static_cast<size_t>(b)];
            const Eigen::Index col = static_cast<Eigen::Index>(s) * B + b;
            // Any direction other than 1 reads the utterance from its last frame backwards.
            const float* f = &u.features[static_cast<size_t>(frameOf(inputPosition(s, u.frames), u.frames, direction)) *
                                         kNetInputs];
            x_(0, col) = 1.0f;
            for (int32_t i = 0; i < kNetInputs; ++i) x_(1 + i, col) = f[i];
        }
    // Dropout applies only while training, i.e. when a gradient is given. One mask per utterance
    // and state unit is shared by every step, and kept values are scaled by 1/(1 - dropout) so
    // their expected value is unchanged; at 0.2 a kept state is multiplied by 1.25.
    const bool dropping = dropout > 0.0f && gradient;
    if (dropping) {
        std::mt19937_64 rng(dropoutSeed);
        std::bernoulli_distribution keep(1.0 - dropout);
        mask_.resize(S, B);
        for (Eigen::Index i = 0; i < mask_.size(); ++i) mask_.data()[i] = keep(rng) ? 1.0f / (1.0f - dropout) : 0.0f;
    }
    // Forward: every computed unit reads the fixed unit, this step's input and the previous state.
    for (int32_t s = 0; s < L; ++s) {
        auto xs = x_.middleCols(static_cast<Eigen::Index>(s) * B, B);
        // Step 0 starts from zero states, as the weight file's initial values do.
        if (s == 0)
            xs.bottomRows(S).setZero();
        else
            xs.bottomRows(S) = a_.middleCols(static_cast<Eigen::Index>(s - 1) * B, B).topRows(S);
        // Dropout masks the previous states as inputs; the stored activations stay intact.
        if (dropping) xs.bottomRows(S).array() *= mask_.array();
        auto as = a_.middleCols(static_cast<Eigen::Index>(s) * B, B);
        // A single matrix product gives the net input of every computed unit for the whole batch
        // at this step.
        as.noalias() = p.weights * xs;
        // A logistic sigmoid on the state rows, with the net input clamped to ±32 so exp cannot
        // overflow.
        as.topRows(S) = (1.0f + (-as.topRows(S).array().max(-32.0f).min(32.0f)).exp()).inverse();
        for (int32_t b = 0; b < B; ++b) {
            auto o = as.col(b).tail(kNetOutputs);
            // The softmax is shifted by its maximum, so exp only sees values at or below 0 and
            // cannot overflow.
            float m = o.maxCoeff();
            o = (o.array() - m).exp();
            o /= o.sum();
        }
    }
    // Loss and accuracy at every labelled step (an utterance without labels has none).
    bool labelled = true;
    for (int32_t b = 0; b < B; ++b) {
        const Utterance& u = *utterances[static_cast<size_t>(b)];
        // An utterance whose label count differs from its frame count adds no loss and turns off
        // the gradient for the whole batch.
        if (u.labels.size() != static_cast<size_t>(u.frames)) {
            labelled = false;
            continue;
        }
        for (int32_t t = 0; t < u.frames; ++t) {
            // Frame t in reading order is scored at step t + kLeadSteps, and its label is looked
            // up at that frame's index in file order.
            const Eigen::Index col = static_cast<Eigen::Index>(t + kLeadSteps) * B + b;
            int32_t label = u.labels[static_cast<size_t>(frameOf(t, u.frames, direction))];
            auto o = a_.col(col).tail(kNetOutputs);
            Eigen::Index best;
            o.maxCoeff(&best);
            const double weight = labelWeights ? labelWeights[label] : 1.0;
            // A per-phone weighted cross-entropy. The probability is floored at 1e-30, so one
            // frame adds at most about 69 x weight.
            result.loss -= weight * std::log(std::max(o(label), 1e-30f));
            result.correct += best == label;
            ++result.frames;
        }
    }
    if (!gradient || !labelled) return result;
    // Back-propagation through time.
    wrT_ = p.weights.rightCols(S).transpose();
    // g_ is the gradient flowing into this step's states from the next step; none flows into the
    // last step.
    g_.setZero(S, B);
    d_.resize(rows, B);
    for (int32_t s = L - 1; s >= 0; --s) {
        auto as = a_.middleCols(static_cast<Eigen::Index>(s) * B, B);
        // Chain rule through the sigmoid, whose derivative is a(1 - a).
        d_.topRows(S) = g_.array() * as.topRows(S).array() * (1.0f - as.topRows(S).array());
        d_.bottomRows(kNetOutputs).setZero();
        if (s >= kLeadSteps)
            for (int32_t b = 0; b < B; ++b) {
                const Utterance& u = *utterances[static_cast<size_t>(b)];
                int32_t t = s - kLeadSteps;
                if (t >= u.frames) continue;
                int32_t label = u.labels[static_cast<size_t>(frameOf(t, u.frames, direction))];
                const float weighted = labelWeights ? scale * labelWeights[label] : scale;
                // For softmax with cross-entropy, the output delta is the probability minus 1 at
                // the label, times weight x scale. Steps before kLeadSteps and past an utterance's
                // end keep zero output deltas.
                d_.col(b).tail(kNetOutputs) = weighted * as.col(b).tail(kNetOutputs);
                d_(S + label, b) -= weighted;
            }
        // Each step adds its deltas times its own inputs, so the shared weights get the sum of
        // their gradient over all steps.
        gradient->noalias() += d_ * x_.middleCols(static_cast<Eigen::Index>(s) * B, B).transpose();
        if (s > 0) {
            g_.noalias() = wrT_ * d_;
            // The forward pass's mask also gates the gradient into the dropped states.
            if (dropping) g_.array() *= mask_.array();
        }
    }
    return result;
}

// Returns frames x kNetOutputs probabilities, each row placed at its frame's index in file order,
// so a backward network's output lines up with a forward one's.
std::vector<float> SequenceBatch::Probabilities(size_t b) const {
    const Utterance& u = *utts_[b];
    const int32_t B = static_cast<int32_t>(utts_.size());
    std::vector<float> out(static_cast<size_t>(u.frames) * kNetOutputs);
    for (int32_t t = 0; t < u.frames; ++t) {
        const Eigen::Index col = static_cast<Eigen::Index>(t + kLeadSteps) * B + static_cast<Eigen::Index>(b);
        int32_t frame = frameOf(t, u.frames, direction_);
        for (int32_t k = 0; k < kNetOutputs; ++k)
            out[static_cast<size_t>(frame) * kNetOutputs + k] = a_(stateUnits_ + k, col);
    }
    return out;
}

std::vector<float> NetworkProbabilities(const NetworkParameters& p, const Utterance& u, int32_t direction) {
    SequenceBatch batch;
    // A forward pass only: with no gradient, both dropout and back-propagation are off.
    batch.Run(p, {&u}, direction, nullptr, 0.0f);
    return batch.Probabilities(0);
}

void AdamState::Reset(const NetworkParameters& p) {
    m.setZero(p.Rows(), p.Columns());
    v.setZero(p.Rows(), p.Columns());
    t = 0;
}

double AdamState::Step(NetworkParameters& p, Matrix& g, float learningRate, float clipNorm) {
    double norm = std::sqrt(static_cast<double>(g.squaredNorm()));
    if (!std::isfinite(norm)) return norm;  // a broken batch changes nothing
    // Clipping scales by the overall norm, so a norm of 10 with clipNorm 5 halves every entry. A
    // clipNorm of zero or less turns clipping off.
    if (clipNorm > 0 && norm > clipNorm) g *= static_cast<float>(clipNorm / norm);
    const float b1 = 0.9f, b2 = 0.999f, eps = 1e-8f;
    ++t;
    m = b1 * m + (1.0f - b1) * g;
    v = b2 * v + (1.0f - b2) * g.cwiseProduct(g);
    // Bias correction for moments that start at zero: after the first step c1 = 0.1, so m / c1
    // equals g exactly.
    const float c1 = 1.0f - std::pow(b1, static_cast<float>(t)), c2 = 1.0f - std::pow(b2, static_cast<float>(t));
    p.weights.array() -= learningRate * (m.array() / c1) / ((v.array() / c2).sqrt() + eps);
    // The returned norm is the one measured before clipping.
    return norm;
}

namespace {

// Everything needed to resume a run: its direction and seed, its place in the epoch, the plateau
// count and learning rate, the best held-out loss, the time trained, the current and best weights,
// and Adam's moments.
struct Checkpoint {
    int32_t stateUnits = 0, direction = 0;
    uint64_t seed = 0;
    int32_t epoch = 0, batchIndex = 0, badEvaluations = 0;
    float learningRate = 0;
    double bestLoss = INFINITY, seconds = 0;
    NetworkParameters params, best;
    AdamState adam;
};

void putMatrix(platform::io::ByteWriter& w, const Matrix& m) {
    w.i32(static_cast<int32_t>(m.rows()));
    w.i32(static_cast<int32_t>(m.cols()));
    // Raw floats in the matrix's storage order and the host's byte order; getMatrix reads them
    // back the same way.
    w.bytes(m.data(), static_cast<size_t>(m.size()) * sizeof(float));
}
bool getMatrix(platform::io::ByteReader& r, Matrix& m, int32_t rows, int32_t cols) {
    int32_t a, b;
    // The stored shape must match the shape the state count implies.
    if (!r.i32(a) || !r.i32(b) || a != rows || b != cols) return false;
    m.resize(rows, cols);
    return r.bytes(m.data(), static_cast<size_t>(m.size()) * sizeof(float));
}

constexpr char kCheckpointMagic[8] = {'L', 'S', 'T', 'R', 'A', 'I', 'N', '1'};

bool writeCheckpoint(const std::string& path, const Checkpoint& c, std::string* error) {
    platform::io::ByteWriter w;
    w.bytes(kCheckpointMagic, 8);
    w.i32(c.stateUnits);
    w.i32(c.direction);
    w.u64(c.seed);
    w.i32(c.epoch);
    w.i32(c.batchIndex);
    w.i32(c.badEvaluations);
    w.f32(c.learningRate);
    w.bytes(&c.bestLoss, 8);
    w.bytes(&c.seconds, 8);
    w.i64(c.adam.t);
    putMatrix(w, c.params.weights);
    putMatrix(w, c.best.weights);
    putMatrix(w, c.adam.m);
    putMatrix(w, c.adam.v);
    return platform::io::WriteFileAtomically(path, w.buffer(), error);
}

bool readCheckpoint(const std::string& path, Checkpoint& c, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(path, bytes, error)) return false;
    platform::io::ByteReader r(bytes);
    char magic[8];
    // The state count is bounded before it is used to size the matrices.
    bool ok = r.bytes(magic, 8) && std::equal(magic, magic + 8, kCheckpointMagic) && r.i32(c.stateUnits) &&
              c.stateUnits > 0 && c.stateUnits <= 4096 && r.i32(c.direction) && r.u64(c.seed) && r.i32(c.epoch) &&
              r.i32(c.batchIndex) && r.i32(c.badEvaluations) && r.f32(c.learningRate) && r.bytes(&c.bestLoss, 8) &&
              r.bytes(&c.seconds, 8) && r.i64(c.adam.t);
    if (ok) {
        c.params.stateUnits = c.best.stateUnits = c.stateUnits;
        const int32_t rows = c.params.Rows(), cols = c.params.Columns();
        // The four matrices follow in writeCheckpoint's order, and nothing may come after them.
        ok = getMatrix(r, c.params.weights, rows, cols) && getMatrix(r, c.best.weights, rows, cols) &&
             getMatrix(r, c.adam.m, rows, cols) && getMatrix(r, c.adam.v, rows, cols) && r.atEnd();
    }
    if (!ok && error) *error = path + ": not a complete checkpoint";
    return ok;
}

// Runs batches over the utterances with the worker threads; returns the summed result and,
// with gradient given, the summed gradient.
class ParallelRunner {
public:
    // There is always at least one worker, and each keeps its own SequenceBatch buffers from call
    // to call.
    explicit ParallelRunner(int32_t threads) : workers_(static_cast<size_t>(std::max(threads, 1))) {}

    SequenceBatch::Result Run(const NetworkParameters& p, const std::vector<const Utterance*>& batch, int32_t direction,
                              Matrix* gradient, float scale, float dropout = 0.0f, uint64_t dropoutSeed = 0,
                              const float* labelWeights = nullptr) {
        // There are never more workers than utterances, so a batch of 3 on 8 threads uses 3.
        const size_t n = std::min(workers_.size(), batch.size());
        std::vector<SequenceBatch::Result> results(n);
        grads_.resize(n);
        std::vector<std::thread> threads;
        auto work = [&](size_t k) {
            std::vector<const Utterance*> part;
            // A round-robin split: with 2 workers, worker 0 takes utterances 0, 2, 4 and so on of
            // the length-sorted batch, so the parts have similar lengths.
            for (size_t i = k; i < batch.size(); i += n) part.push_back(batch[i]);
            Matrix* g = nullptr;
            if (gradient) {
                grads_[k].setZero(p.Rows(), p.Columns());
                g = &grads_[k];
            }
            // Each worker gets its own dropout seed. All share scale, so the summed loss and
            // gradient match one run over the whole batch, dropout masks aside.
            results[k] = workers_[k].Run(p, part, direction, g, scale, dropout, dropoutSeed * 31 + k, labelWeights);
        };
        // Worker 0 runs on the calling thread while the others run on new threads, all joined
        // before any result is read.
        for (size_t k = 1; k < n; ++k) threads.emplace_back(work, k);
        if (n > 0) work(0);
        for (std::thread& t : threads) t.join();
        SequenceBatch::Result total;
        for (size_t k = 0; k < n; ++k) {
            total.loss += results[k].loss;
            total.frames += results[k].frames;
            total.correct += results[k].correct;
            // Gradients are summed after the join, in worker order.
            if (gradient) *gradient += grads_[k];
        }
        return total;
    }

private:
    std::vector<SequenceBatch> workers_;
    std::vector<Matrix> grads_;
};

// Batches of similar length: sorted by frames, cut into groups of size.
std::vector<std::vector<const Utterance*>> makeBatches(std::vector<const Utterance*> utts, int32_t size) {
    // A stable sort by frame count keeps padding within a batch small, and equal lengths keep
    // their cache order, so the batches come out the same each run.
    std::stable_sort(utts.begin(), utts.end(), [](const Utterance* a, const Utterance* b) { return a->frames < b->frames; });
    std::vector<std::vector<const Utterance*>> out;
    // The last batch may be smaller: 70 utterances in batches of 32 give 32, 32 and 6.
    for (size_t i = 0; i < utts.size(); i += static_cast<size_t>(size))
        out.emplace_back(utts.begin() + static_cast<std::ptrdiff_t>(i),
                         utts.begin() + static_cast<std::ptrdiff_t>(std::min(utts.size(), i + static_cast<size_t>(size))));
    return out;
}

// The first matching entry wins, and an entry matches when its voicePart occurs anywhere in the
// voice name.
float voiceWeight(const std::vector<VoiceWeight>& weights, const std::string& voice) {
    for (const VoiceWeight& w : weights)
        if (voice.find(w.voicePart) != std::string::npos) return w.weight;
    return 1.0f;
}

bool voiceChosen(const std::vector<std::string>& parts, const std::string& voice) {
    // An empty list of parts selects every voice.
    return parts.empty() || std::any_of(parts.begin(), parts.end(), [&](const std::string& part) {
               return voice.find(part) != std::string::npos;
           });
}

bool fileExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

int32_t Train(const TrainingOptions& o, std::FILE* log) {
    std::string error, names;
    std::vector<Utterance> all;
    for (const std::string& path : o.featurePaths) {
        std::vector<Utterance> part;
        if (!ReadUtterances(path, part, &error)) {
            std::fprintf(stderr, "lipsync-train: %s\n", error.c_str());
            return 1;
        }
        // all is not changed after this loop, which the Utterance pointers taken below rely on.
        std::move(part.begin(), part.end(), std::back_inserter(all));
        names += (names.empty() ? "" : ",") + path;
    }
    // Training utterances by weight (ascending); each batch holds utterances of one weight.
    std::map<float, std::vector<const Utterance*>> train;
    std::vector<const Utterance*> valid;
    std::vector<double> priors(kNetOutputs, 0.0);
    size_t trainCount = 0;
    for (const Utterance& u : all) {
        // Utterances shorter than kMinFrames are left out of both sets.
        if (u.frames < kMinFrames) continue;
        if (u.split == o.trainSplit) {
            const float weight = voiceWeight(o.voiceWeights, u.voice);
            // A weight of zero, a negative weight or NaN drops the voice from training.
            if (!(weight > 0.0f)) continue;
            train[weight].push_back(&u);
            ++trainCount;
            // The priors count training frames per phone and are used only when training starts
            // from random weights.
            for (int8_t l : u.labels) priors[static_cast<size_t>(l)] += 1.0;
        } else if (u.split == o.validSplit && voiceChosen(o.validVoices, u.voice)) {
            valid.push_back(&u);
        }
    }
    if (!o.phoneWeights.empty() && o.phoneWeights.size() != static_cast<size_t>(kNetOutputs)) {
        std::fprintf(stderr, "lipsync-train: %zu phone weights, expected %d\n", o.phoneWeights.size(), kNetOutputs);
        return 1;
    }
    if (train.empty() || valid.empty()) {
        std::fprintf(stderr, "lipsync-train: %s: no %s or no %s utterances\n", names.c_str(), o.trainSplit.c_str(),
                     o.validSplit.c_str());
        return 1;
    }
    double total = std::accumulate(priors.begin(), priors.end(), 0.0);
    for (double& p : priors) p /= total;

    const std::string checkpointPath = o.outDir + "/checkpoint.bin", bestPath = o.outDir + "/best.dat";
    Checkpoint c;
    bool checkStart = false;
    // An existing checkpoint overrides the start options: its state count, learning rate and
    // weights are used, and only the direction and seed are compared with the options.
    if (fileExists(checkpointPath)) {
        if (!readCheckpoint(checkpointPath, c, &error)) {
            std::fprintf(stderr, "lipsync-train: %s\n", error.c_str());
            return 1;
        }
        if (c.direction != o.direction || c.seed != o.seed) {
            std::fprintf(stderr, "lipsync-train: %s was made with another direction or seed\n", checkpointPath.c_str());
            return 1;
        }
        std::fprintf(log, "resuming: epoch %d batch %d, %lld updates, best held-out loss %.4f, %.1f min trained\n",
                     c.epoch, c.batchIndex, static_cast<long long>(c.adam.t), c.bestLoss, c.seconds / 60.0);
    } else {
        c.stateUnits = o.stateUnits;
        c.direction = o.direction;
        c.seed = o.seed;
        c.learningRate = o.learningRate;
        if (o.initPath.empty()) {
            InitialiseParameters(c.params, o.stateUnits, o.seed, priors);
        } else {
            if (!ReadWeightFile(o.initPath, c.params, &error)) {
                std::fprintf(stderr, "lipsync-train: %s\n", error.c_str());
                return 1;
            }
            if (o.widenTo > c.params.stateUnits) {
                NetworkParameters wide;
                // widenTo is larger than the current state count here, so widening cannot be
                // refused.
                WidenParameters(c.params, o.widenTo, o.seed, wide);
                std::fprintf(log, "starting from %s, widened from %d to %d state units\n", o.initPath.c_str(),
                             c.params.stateUnits, o.widenTo);
                c.params = std::move(wide);
            } else {
                std::fprintf(log, "starting from %s\n", o.initPath.c_str());
            }
            c.stateUnits = c.params.stateUnits;
            // A given starting network is evaluated before the first update, so it becomes the
            // best to beat.
            checkStart = true;
        }
        // best starts as the starting weights, and bestLoss stays infinite until the first
        // evaluation.
        c.best = c.params;
        c.adam.Reset(c.params);
    }
    std::fprintf(log, "%zu training and %zu held-out utterances, %d state units, %s network, %d threads, dropout %.2f\n",
                 trainCount, valid.size(), c.stateUnits, c.direction == 1 ? "forward" : "backward", o.threads,
                 o.dropout);
    std::string weighted;
    for (size_t k = 0; k < o.phoneWeights.size(); ++k)
        if (o.phoneWeights[k] != 1.0f) {
            char one[48];
            std::snprintf(one, sizeof one, "%s%s %g", weighted.empty() ? "" : ", ", PhoneName(static_cast<int32_t>(k)),
                          static_cast<double>(o.phoneWeights[k]));
            weighted += one;
        }
    if (!weighted.empty()) std::fprintf(log, "training frames weighted by phone: %s\n", weighted.c_str());
    std::fflush(log);

    ParallelRunner runner(o.threads);
    std::vector<std::vector<const Utterance*>> batches;
    std::vector<float> batchWeights;
    // Batches are built per weight, so each batch has a single weight, and the map's ascending
    // order keeps the list in the same order every run.
    for (const auto& [weight, utterances] : train)
        for (std::vector<const Utterance*>& b : makeBatches(utterances, o.batch)) {
            batches.push_back(std::move(b));
            batchWeights.push_back(weight);
        }
    // Held-out batches of 32 only divide the work; the batch size does not change the summed loss.
    std::vector<std::vector<const Utterance*>> validBatches = makeBatches(valid, 32);
    Matrix gradient(c.params.Rows(), c.params.Columns());
    auto started = std::chrono::steady_clock::now();
    const double secondsBefore = c.seconds;
    auto elapsed = [&] {
        return secondsBefore + std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    double epochLoss = 0;
    int64_t epochFrames = 0, epochCorrect = 0;
    bool stopping = false;

    auto evaluate = [&]() -> bool {  // true when training should stop
        SequenceBatch::Result v;
        for (const auto& b : validBatches) {
            SequenceBatch::Result r = runner.Run(c.params, b, c.direction, nullptr, 0.0f);
            v.loss += r.loss, v.frames += r.frames, v.correct += r.correct;
        }
        double loss = v.loss / std::max<int64_t>(v.frames, 1);
        // An improvement must beat the best by 1e-4, so tiny gains do not reset the plateau count.
        bool improved = loss < c.bestLoss - 1e-4;
        if (improved) {
            c.bestLoss = loss;
            c.best = c.params;
            c.badEvaluations = 0;
            // best.dat is rewritten at each improvement, so it follows the best weights seen so
            // far.
            if (!WriteWeightFile(bestPath, ToWeightFile(c.best), &error))
                std::fprintf(stderr, "lipsync-train: %s: %s\n", bestPath.c_str(), error.c_str());
        } else if (++c.badEvaluations >= o.patience) {
            // A plateau: smaller steps from here on.
            c.badEvaluations = 0;
            // After patience evaluations without improvement, the learning rate halves.
            c.learningRate *= 0.5f;
        }
        c.seconds = elapsed();
        std::fprintf(log,
                     "epoch %d batch %d/%zu updates %lld min %.1f train loss %.4f acc %.4f | held-out loss %.4f acc "
                     "%.4f%s lr %.2e\n",
                     c.epoch, c.batchIndex, batches.size(), static_cast<long long>(c.adam.t), c.seconds / 60.0,
                     epochLoss / std::max<int64_t>(epochFrames, 1),
                     double(epochCorrect) / double(std::max<int64_t>(epochFrames, 1)), loss,
                     double(v.correct) / double(std::max<int64_t>(v.frames, 1)), improved ? " (best)" : "",
                     c.learningRate);
        std::fflush(log);
        // Training stops once the rate falls below a hundredth of the start: 1/64 is still above
        // it, so the seventh halving (1/128) ends the run.
        return c.learningRate < o.learningRate / 100.0f;
    };
    auto save = [&] {
        c.seconds = elapsed();
        if (!writeCheckpoint(checkpointPath, c, &error))
            std::fprintf(stderr, "lipsync-train: %s: %s\n", checkpointPath.c_str(), error.c_str());
    };

    // A network to go on from is checked first: it stays the best unless training beats it.
    if (checkStart) {
        evaluate();
        save();
    }
    // A run that already stopped early stays finished.
    stopping = c.learningRate < o.learningRate / 100.0f;
    while (!stopping && c.epoch < o.maxEpochs) {
        std::vector<size_t> order(batches.size());
        std::iota(order.begin(), order.end(), 0);
        // The shuffle depends only on the seed and the epoch, so a resumed run sees the same order
        // and continues from batchIndex.
        std::mt19937_64 rng(o.seed * 1000003u + static_cast<uint64_t>(c.epoch));
        std::shuffle(order.begin(), order.end(), rng);
        for (; c.batchIndex < static_cast<int32_t>(batches.size()); ++c.batchIndex) {
            const size_t chosen = order[static_cast<size_t>(c.batchIndex)];
            const auto& batch = batches[chosen];
            int64_t frames = 0;
            for (const Utterance* u : batch) frames += u->frames;
            gradient.setZero();
            // The scale divides by the batch's frames, so the gradient is a weight-scaled mean per
            // frame; a batch of weight 2 with 500 frames uses 0.004. The dropout seed comes from
            // the update count, so it differs for every update and repeats after a resume.
            SequenceBatch::Result r = runner.Run(c.params, batch, c.direction, &gradient,
                                                 batchWeights[chosen] / float(frames),
                                                 o.dropout, static_cast<uint64_t>(c.adam.t) * 7919u + o.seed,
                                                 o.phoneWeights.empty() ? nullptr : o.phoneWeights.data());
            c.adam.Step(c.params, gradient, c.learningRate, o.clipNorm);
            epochLoss += r.loss, epochFrames += r.frames, epochCorrect += r.correct;
            bool timeUp = o.maxMinutes > 0 && elapsed() >= o.maxMinutes * 60.0;
            bool stopAsked = o.stop && o.stop->load();
            // Evaluates every evalBatches batches within an epoch, except at its last batch, where
            // the epoch evaluation follows anyway. batchIndex is raised around the call so the
            // checkpoint resumes after the batch just done.
            if (o.evalBatches > 0 && (c.batchIndex + 1) % o.evalBatches == 0 &&
                c.batchIndex + 1 < static_cast<int32_t>(batches.size())) {
                ++c.batchIndex;
                if (evaluate()) stopping = true;
                save();
                --c.batchIndex;
            }
            // On a time limit or a stop request the checkpoint records the next batch and the run
            // returns 0 without the final message; only a time limit also evaluates first.
            if (timeUp || stopAsked) {
                ++c.batchIndex;
                if (timeUp) evaluate();
                save();
                std::fprintf(log, "%s: checkpoint written\n", timeUp ? "time limit reached" : "stopped");
                return 0;
            }
            if (stopping) break;
        }
        if (stopping) break;
        // An epoch ends with an evaluation and a checkpoint positioned at the start of the next
        // epoch.
        ++c.epoch;
        c.batchIndex = 0;
        if (evaluate()) stopping = true;
        epochLoss = 0, epochFrames = 0, epochCorrect = 0;
        save();
    }
    // Reached when the learning rate has fallen too far or maxEpochs epochs are done.
    std::fprintf(log, "finished: best held-out loss %.4f, %.1f min trained\n", c.bestLoss, elapsed() / 60.0);
    return 0;
}

}  // namespace lipsync::training
