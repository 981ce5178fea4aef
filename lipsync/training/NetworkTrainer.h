#pragma once
#include <Eigen/Core>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lipsync/network/RecurrentNet.h"
#include "lipsync/training/Features.h"

namespace lipsync::training {

using Matrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic>;

// The runner's schedule: 20 warm-up steps on the first input, outputs four steps late, four
// flush steps on the last input. Step s of an utterance of n frames (in the direction the
// network reads it) sees input clamp(s - 20, 0, n - 1) and, from step 24 on, gives the
// output of position s - 24.
inline constexpr int32_t kWarmUpSteps = 20;
inline constexpr int32_t kOutputDelay = 4;
inline constexpr int32_t kLeadSteps = kWarmUpSteps + kOutputDelay;
// Utterances shorter than this are left out: the runner's flush covers four frames only.
inline constexpr int32_t kMinFrames = 4;

// One network: a row per computed unit (S logistic state units, then the 41 outputs), a column
// per unit they read (the fixed unit of value 1, the 13 inputs, the S previous states).
struct NetworkParameters {
    int32_t stateUnits = 0;
    Matrix weights;
    int32_t Columns() const { return 1 + kNetInputs + stateUnits; }
    int32_t Rows() const { return stateUnits + kNetOutputs; }
};

// Small random weights from seed; output biases at the log of the given phone frequencies.
void InitialiseParameters(NetworkParameters& p, int32_t stateUnits, uint64_t seed, const std::vector<double>& phonePriors);

// A network of more state units that computes what `from` computes: its units keep their
// weights, the new ones get small random weights (seed) and start with no weight on any output
// or old unit, so that training can put them to use from where `from` stands. False when
// stateUnits is smaller than from's.
bool WidenParameters(const NetworkParameters& from, int32_t stateUnits, uint64_t seed, NetworkParameters& to);

// The engine's weight-file layout for these parameters (fixed unit 0, inputs 1..13,
// recurrent inputs, state units, outputs; the recurrent inputs start at 0) and back.
WeightFileContents ToWeightFile(const NetworkParameters& p);
bool FromWeightFile(const WeightFileContents& w, NetworkParameters& p, std::string* error);
// Reads a weight file written by WriteWeightFile; false with a message for a file that is
// short, inconsistent or not of this trainer's layout.
bool ReadWeightFile(const std::string& path, NetworkParameters& p, std::string* error);

// Per-thread scratch of the batched forward and backward passes.
class SequenceBatch {
public:
    struct Result {
        double loss = 0.0;       // summed cross-entropy (nats) over labelled frames, each frame
                                 // counted by its label's weight when weights are given
        int64_t frames = 0;      // labelled frames
        int64_t correct = 0;     // frames whose most likely output is the label
    };
    // Runs the network (direction 1 forward in time, 0 backward) over the utterances side by
    // side. With gradient given, adds the gradient of scale x summed cross-entropy to it.
    // A dropout above 0 (training only) drops each previous-state input of an utterance with
    // that probability for the whole utterance (one mask per utterance from dropoutSeed) and
    // scales the kept ones up, so the network computes the same on average.
    // labelWeights, when given, holds kNetOutputs factors: a frame's cross-entropy (and its
    // gradient) counts the factor of its label.
    Result Run(const NetworkParameters& p, const std::vector<const Utterance*>& utterances, int32_t direction,
               Matrix* gradient, float scale, float dropout = 0.0f, uint64_t dropoutSeed = 0,
               const float* labelWeights = nullptr);
    // Output probabilities of utterance b for its frames in time order (frames x 41, row by
    // row), from the last Run.
    std::vector<float> Probabilities(size_t b) const;

private:
    Matrix x_, a_, g_, d_, wrT_, mask_;
    std::vector<const Utterance*> utts_;
    int32_t direction_ = 1, steps_ = 0, stateUnits_ = 0;
};

// Probabilities of every frame of one utterance (frames x 41, time order).
std::vector<float> NetworkProbabilities(const NetworkParameters& p, const Utterance& u, int32_t direction);

// Adam with global-norm gradient clipping.
struct AdamState {
    Matrix m, v;
    int64_t t = 0;
    void Reset(const NetworkParameters& p);
    // Returns the gradient's norm before clipping.
    double Step(NetworkParameters& p, Matrix& gradient, float learningRate, float clipNorm);
};

// A training utterance whose voice holds `voicePart` counts `weight` times in the loss (0 leaves
// it out): real recordings aligned by a network can count less than exactly labelled speech.
struct VoiceWeight {
    std::string voicePart;
    float weight = 1.0f;
};

struct TrainingOptions {
    std::vector<std::string> featurePaths;  // feature caches, read in this order
    std::string outDir;
    int32_t direction = 1;
    int32_t stateUnits = 256;
    int32_t threads = 2;
    int32_t batch = 4;
    float learningRate = 2e-3f;
    float clipNorm = 5.0f;
    float dropout = 0.0f;          // of the previous-state inputs, per utterance
    uint64_t seed = 1;
    double maxMinutes = 0.0;       // 0: no limit
    int32_t maxEpochs = 100;
    int32_t patience = 3;          // evaluations without improvement before the rate is halved;
                                   // training stops once it is below a hundredth of the first
    int32_t evalBatches = 0;       // evaluate (and checkpoint) every so many batches; 0: each epoch
    std::string trainSplit = "train", validSplit = "valid";
    // The first entry whose text a training utterance's voice holds gives its weight (1 when none).
    std::vector<VoiceWeight> voiceWeights;
    // Empty, or kNetOutputs factors: a training frame counts its label's factor in the loss
    // (the held-out loss that decides when to stop counts every frame once).
    std::vector<float> phoneWeights;
    // When given, only held-out utterances whose voice holds one of these decide when to stop.
    std::vector<std::string> validVoices;
    // A weight file to start from instead of random weights (only when there is no
    // checkpoint yet); its state size replaces stateUnits.
    std::string initPath;
    // With initPath, when larger than the file's state size: its network widened to this many
    // state units (WidenParameters).
    int32_t widenTo = 0;
    // Set (by a signal handler) to stop at the next batch with a checkpoint.
    const std::atomic<bool>* stop = nullptr;
};

// Trains one network, resuming from outDir/checkpoint.bin when it exists. Writes
// outDir/checkpoint.bin after every evaluation and outDir/best.dat (a weight file) whenever
// the held-out loss improves. Progress goes to log. Returns 0, or 1 with a message on stderr.
int32_t Train(const TrainingOptions& options, std::FILE* log);

}  // namespace lipsync::training
