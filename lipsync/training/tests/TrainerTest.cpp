/*
 * Checks the network trainer: that its back-propagation through time gives the gradient finite
 * differences give, with dropout and label weights; that its probabilities are the ones the engine
 * computes from an exported weight file; that weight files round-trip; and that Train starts from,
 * widens and chooses its utterances as asked. Utterances and networks come from fixed seeds, so
 * every run sees the same numbers and whole runs can be compared for exact equality.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "lipsync/frontend/FrameArray.h"
#include "lipsync/training/NetworkTrainer.h"
#include "platform/io/TempDir.h"

namespace lipsync::training {
namespace {

// Features are standard normal, kNetInputs per frame with the frames one after another; labels are
// any of the kNetOutputs classes. The same length and seed always give the same utterance.
Utterance randomUtterance(int32_t frames, uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> normal;
    Utterance u;
    u.frames = frames;
    for (int32_t i = 0; i < frames * kNetInputs; ++i) u.features.push_back(normal(rng));
    for (int32_t i = 0; i < frames; ++i) u.labels.push_back(static_cast<int8_t>(rng() % kNetOutputs));
    return u;
}

// Starts from InitialiseParameters with an even prior of 1 / kNetOutputs per output, then adds
// normal noise of deviation 0.7 to every weight; the noise is seeded with the low 32 bits of seed.
NetworkParameters randomNetwork(int32_t state, uint64_t seed) {
    NetworkParameters p;
    InitialiseParameters(p, state, seed, std::vector<double>(kNetOutputs, 1.0 / kNetOutputs));
    std::mt19937 rng(static_cast<uint32_t>(seed));
    std::normal_distribution<float> normal(0.0f, 0.7f);
    for (Eigen::Index i = 0; i < p.weights.size(); ++i) p.weights.data()[i] += normal(rng);
    return p;
}

// Factors of 0, 0.75 and 1.5 in turn over the outputs.
std::vector<float> unevenWeights() {
    std::vector<float> w;
    // So label 3 is weighted 0 and label 4 is weighted 0.75, as used below.
    for (int32_t k = 0; k < kNetOutputs; ++k) w.push_back(0.75f * static_cast<float>(k % 3));
    return w;
}

// The gradient of back-propagation through time against finite differences, for both
// directions and utterances of different lengths side by side.
TEST(NetworkTrainer, GradientMatchesFiniteDifferences) {
    NetworkParameters p = randomNetwork(3, 7);
    Utterance a = randomUtterance(6, 1), b = randomUtterance(9, 2);
    const std::vector<float> uneven = unevenWeights();
    struct Case {
        int32_t direction;
        float dropout;
        const float* labelWeights;
    };
    // Forward and backward without dropout, forward with dropout 0.5, backward with uneven label
    // weights, and forward with both.
    for (Case cs : {Case{1, 0.0f, nullptr}, Case{0, 0.0f, nullptr}, Case{1, 0.5f, nullptr}, Case{0, 0.0f, uneven.data()},
                    Case{1, 0.5f, uneven.data()}}) {
        SCOPED_TRACE(testing::Message() << "direction " << cs.direction << ", dropout " << cs.dropout
                                        << (cs.labelWeights ? ", weighted labels" : ""));
        const int32_t direction = cs.direction;
        SequenceBatch batch;
        Matrix g = Matrix::Zero(p.Rows(), p.Columns());
        // g is the gradient at p, from the same SequenceBatch that computes the perturbed losses
        // below.
        batch.Run(p, {&a, &b}, direction, &g, 1.0f, cs.dropout, 9, cs.labelWeights);
        // The losses below need the same dropout mask: a gradient run into a scratch matrix.
        Matrix scratch = Matrix::Zero(p.Rows(), p.Columns());
        std::mt19937 rng(3);
        for (int trial = 0; trial < 40; ++trial) {
            // Forty weights chosen at random, row and column each.
            Eigen::Index r = static_cast<Eigen::Index>(rng() % static_cast<uint32_t>(p.Rows()));
            Eigen::Index c = static_cast<Eigen::Index>(rng() % static_cast<uint32_t>(p.Columns()));
            // A fresh copy each trial, so only the one weight differs from p.
            NetworkParameters q = p;
            const float h = 1e-2f;
            q.weights(r, c) = p.weights(r, c) + h;
            double up = batch.Run(q, {&a, &b}, direction, &scratch, 1.0f, cs.dropout, 9, cs.labelWeights).loss;
            q.weights(r, c) = p.weights(r, c) - h;
            double down = batch.Run(q, {&a, &b}, direction, &scratch, 1.0f, cs.dropout, 9, cs.labelWeights).loss;
            // A central difference, (L(w + h) - L(w - h)) / 2h; h = 0.01 because float losses
            // would drown a smaller step, and the tolerance of 0.02 plus 2% allows for the step's
            // own error.
            double numeric = (up - down) / (2 * h);
            EXPECT_NEAR(g(r, c), numeric, 2e-2 + 2e-2 * std::fabs(numeric)) << r << "," << c;
        }
    }
}

// With label weights every frame's cross-entropy counts its label's factor (0 leaves it out),
// and the gradient is that of the weighted sum: a phone weighted 0 everywhere gives none.
TEST(NetworkTrainer, LabelWeightsScaleEachFramesLoss) {
    NetworkParameters p = randomNetwork(4, 11);
    Utterance a = randomUtterance(12, 5);
    const std::vector<float> uneven = unevenWeights();
    for (int32_t direction : {1, 0}) {
        SequenceBatch batch;
        // An unweighted run without a gradient, only to get this utterance's probabilities.
        batch.Run(p, {&a}, direction, nullptr, 0.0f);
        const std::vector<float> probabilities = batch.Probabilities(0);
        double expected = 0;
        // The expected loss: each frame's cross-entropy, -ln p of its label, times its label's
        // weight from uneven.
        for (int32_t t = 0; t < a.frames; ++t) {
            const int32_t label = a.labels[static_cast<size_t>(t)];
            expected -= uneven[static_cast<size_t>(label)] *
                        std::log(probabilities[static_cast<size_t>(t) * kNetOutputs + static_cast<size_t>(label)]);
        }
        // The probabilities do not depend on label weights, so only the loss may change; the match
        // is relative, 1e-4 of the loss.
        EXPECT_NEAR(batch.Run(p, {&a}, direction, nullptr, 0.0f, 0.0f, 0, uneven.data()).loss, expected,
                    1e-4 * std::fabs(expected))
            << direction;
    }
    Utterance same = a;
    std::fill(same.labels.begin(), same.labels.end(), static_cast<int8_t>(3));  // weighted 0 in `uneven`
    SequenceBatch batch;
    Matrix g = Matrix::Zero(p.Rows(), p.Columns());
    // Every frame carries a label of weight 0, so every frame's loss is left out and the gradient
    // is exactly zero.
    batch.Run(p, {&same}, 1, &g, 1.0f, 0.0f, 0, uneven.data());
    EXPECT_EQ(g.squaredNorm(), 0.0f);
    std::fill(same.labels.begin(), same.labels.end(), static_cast<int8_t>(4));  // weighted 0.75
    g.setZero();
    Matrix plain = Matrix::Zero(p.Rows(), p.Columns());
    batch.Run(p, {&same}, 1, &g, 1.0f, 0.0f, 0, uneven.data());
    batch.Run(p, {&same}, 1, &plain, 1.0f);
    // All labels weighted 0.75, so the weighted gradient must be 0.75 times the unweighted one.
    EXPECT_LT((g - 0.75f * plain).norm(), 1e-5f * plain.norm());
}

// The trainer's probabilities are what the engine computes with the exported weight file:
// step by step through the loaded network on the runner's schedule, and as codes through
// the runner itself.
TEST(NetworkTrainer, EngineComputesTheTrainersProbabilities) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("trainer-test-"));
    // A random network of 12 state units, exported through ToWeightFile and WriteWeightFile into
    // the temporary directory.
    NetworkParameters p = randomNetwork(12, 11);
    const std::string path = dir.path() + "/net.dat";
    ASSERT_TRUE(WriteWeightFile(path, ToWeightFile(p)));
    // Several utterance lengths, including very short ones, all through the same weight file.
    for (int32_t frames : {4, 5, 37}) {
        Utterance u = randomUtterance(frames, 5 + frames);
        FeatureArray features;
        for (int32_t t = 0; t < frames; ++t) {
            FeatureRecord& r = features.At(t + 1);
            std::copy_n(&u.features[static_cast<size_t>(t) * kNetInputs], kNetInputs, r.value);
            r.flag = t == frames - 1 ? kFlagLast : 0;
        }
        for (int32_t direction : {1, 0}) {
            SCOPED_TRACE(testing::Message() << frames << " frames, direction " << direction);
            std::vector<float> expected = NetworkProbabilities(p, u, direction);
            TRecurrentNet net;
            net.Load(path);
            int32_t output = 0;
            // Same schedule as the runner: frames + kLeadSteps steps on inputs clamped into range,
            // with the first kLeadSteps outputs dropped.
            for (int32_t s = 0; s < frames + kLeadSteps; ++s) {
                int32_t i = std::clamp(s - kWarmUpSteps, 0, frames - 1);
                int32_t frame = direction == 1 ? i : frames - 1 - i;
                net.SetInput(&u.features[static_cast<size_t>(frame) * kNetInputs]);
                net.Forward();
                net.Update();
                if (s < kLeadSteps) continue;
                int32_t outFrame = direction == 1 ? output : frames - 1 - output;
                const float* probs = net.Units() + net.UnitCount() - kNetOutputs;
                for (int32_t k = 0; k < kNetOutputs; ++k)
                    ASSERT_NEAR(probs[k], expected[static_cast<size_t>(outFrame) * kNetOutputs + k], 1e-5);
                ++output;
            }
            PosteriorArray outputs;
            int32_t count = 0;
            ASSERT_EQ(TNetRunner().Run(path, direction, features, outputs, count), 0);
            ASSERT_EQ(outputs.Count(), frames);
            for (int32_t t = 0; t < frames; ++t) {
                int32_t frame = direction == 1 ? t : frames - 1 - t;
                for (int32_t k = 0; k < kNetOutputs; ++k) {
                    double p = expected[static_cast<size_t>(frame) * kNetOutputs + k];
                    // The runner's code for p: floor(-24 ln p), clamped to 0 to 255, the 1e-37
                    // keeping it finite at p = 0; a difference of 1 is allowed.
                    double code = std::clamp(std::floor(-24.0 * std::log(p + 1e-37)), 0.0, 255.0);
                    ASSERT_NEAR(outputs[outputs.First() + t].codes[static_cast<size_t>(k)], code, 1.0);
                }
            }
        }
    }
}

TEST(NetworkTrainer, WeightFileRoundTrip) {
    NetworkParameters p = randomNetwork(5, 3), q;
    std::string error;
    ASSERT_TRUE(FromWeightFile(ToWeightFile(p), q, &error)) << error;
    EXPECT_EQ(q.stateUnits, 5);
    // Exact equality: the round trip must not alter any weight.
    EXPECT_EQ(q.weights, p.weights);
    WeightFileContents other = ToWeightFile(p);
    // initial[0] is changed from the value FromWeightFile expects, so reading it back must fail.
    other.initial[0] = 0.5f;  // not a fixed unit of value 1: another layout
    EXPECT_FALSE(FromWeightFile(other, q, &error));
}

// One epoch at a learning rate of 0 on dir's f.feat, started from init: the start unchanged.
TrainingOptions stillRun(const platform::io::PrivateTempDir& dir, int32_t direction, const std::string& init) {
    // One thread, a single epoch and a zero learning rate, with the utterances from f.feat and the
    // outputs in the temporary directory itself.
    TrainingOptions o;
    o.featurePaths = {dir.file("f.feat")};
    o.outDir = dir.path();
    o.direction = direction;
    o.threads = 1;
    o.learningRate = 0.0f;
    o.maxEpochs = 1;
    o.initPath = init;
    return o;
}

// A run started from a weight file takes that file's weights and state size; with a zero
// learning rate the first held-out evaluation keeps them, so best.dat is the same network.
// A missing start file stops the run before anything is written.
TEST(NetworkTrainer, InitStartsFromAWeightFile) {
    platform::io::PrivateTempDir dir;
    std::string error;
    ASSERT_TRUE(dir.Create("trainer-init-", {}, &error)) << error;
    std::vector<Utterance> utterances;
    for (uint32_t i = 0; i < 4; ++i) {
        // Four utterances of 30 to 33 frames; three train and one is held out.
        utterances.push_back(randomUtterance(30 + static_cast<int32_t>(i), 20 + i));
        utterances.back().id = "u" + std::to_string(i);
        utterances.back().split = i < 3 ? "train" : "valid";
    }
    ASSERT_TRUE(WriteUtterances(dir.file("f.feat"), utterances, &error)) << error;
    const NetworkParameters start = randomNetwork(5, 11);
    ASSERT_TRUE(WriteWeightFile(dir.file("start.dat"), ToWeightFile(start), &error)) << error;

    TrainingOptions o = stillRun(dir, 0, dir.file("missing.dat"));
    // The run's log goes to an anonymous temporary file, kept out of the test output.
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    // A start file that cannot be read makes Train return 1, and no checkpoint.bin may exist
    // afterwards.
    EXPECT_EQ(Train(o, log), 1);
    EXPECT_NE(::access(dir.file("checkpoint.bin").c_str(), F_OK), 0);

    o.initPath = dir.file("start.dat");
    EXPECT_EQ(Train(o, log), 0);
    std::fclose(log);
    NetworkParameters best;
    ASSERT_TRUE(ReadWeightFile(dir.file("best.dat"), best, &error)) << error;
    // The state size comes from the start file, as the options never set one.
    EXPECT_EQ(best.stateUnits, 5);
    EXPECT_EQ(best.weights, start.weights);

    // The start is checked before the first step: steps far too long spoil the network, and
    // best.dat stays the start.
    ASSERT_EQ(::unlink(dir.file("checkpoint.bin").c_str()), 0);
    ASSERT_EQ(::unlink(dir.file("best.dat").c_str()), 0);
    // A learning rate of 50, large enough that the first step spoils the network.
    o.learningRate = 50.0f;
    log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(Train(o, log), 0);
    std::fclose(log);
    ASSERT_TRUE(ReadWeightFile(dir.file("best.dat"), best, &error)) << error;
    EXPECT_EQ(best.weights, start.weights);
}

// A widened network computes what it was widened from, in both directions, and its new units
// have weights of their own to learn from; a run widens its start when asked.
TEST(NetworkTrainer, WideningKeepsWhatTheNetworkComputes) {
    const NetworkParameters narrow = randomNetwork(5, 11);
    NetworkParameters wide;
    // Widens from 5 to 9 state units.
    ASSERT_TRUE(WidenParameters(narrow, 9, 3, wide));
    EXPECT_EQ(wide.stateUnits, 9);
    const Utterance u = randomUtterance(23, 4);
    for (int32_t direction : {1, 0}) {
        const std::vector<float> a = NetworkProbabilities(narrow, u, direction), b = NetworkProbabilities(wide, u, direction);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-6) << "direction " << direction << ", " << i;
    }
    // Rows 5 to 8 are the four new state units; they must not be all zero.
    EXPECT_GT(wide.weights.block(5, 0, 4, wide.Columns()).norm(), 0.0f);
    // Narrowing from 9 back to 5 is refused.
    EXPECT_FALSE(WidenParameters(wide, 5, 3, wide));
    NetworkParameters same = narrow;
    // Source and destination may be the same object, with the same result as widening into a
    // separate one.
    ASSERT_TRUE(WidenParameters(same, 9, 3, same));  // in place
    EXPECT_EQ(same.weights, wide.weights);

    platform::io::PrivateTempDir dir;
    std::string error;
    ASSERT_TRUE(dir.Create("trainer-widen-", {}, &error)) << error;
    std::vector<Utterance> utterances = {randomUtterance(30, 1), randomUtterance(31, 2)};
    utterances[0].id = "a", utterances[0].split = "train";
    utterances[1].id = "b", utterances[1].split = "valid";
    ASSERT_TRUE(WriteUtterances(dir.file("f.feat"), utterances, &error)) << error;
    ASSERT_TRUE(WriteWeightFile(dir.file("start.dat"), ToWeightFile(narrow), &error)) << error;
    // A zero learning rate, so best.dat is the widened start itself.
    TrainingOptions o = stillRun(dir, 1, dir.file("start.dat"));
    o.widenTo = 9;
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(Train(o, log), 0);
    std::fclose(log);
    NetworkParameters best;
    ASSERT_TRUE(ReadWeightFile(dir.file("best.dat"), best, &error)) << error;
    EXPECT_EQ(best.stateUnits, 9);
    // Compared on the held-out utterance, in the forward direction.
    const std::vector<float> a = NetworkProbabilities(narrow, utterances[1], 1), b = NetworkProbabilities(best, utterances[1], 1);
    for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-6) << i;
}

// The utterances a run learns from and stops on: several caches read as one, a voice weighted
// 0 left out, held-out voices chosen by text. Each case must give the network the run on the
// synthetic voices alone gives; a weight between 0 and 1 must change it.
TEST(NetworkTrainer, CachesWeightsAndValidVoicesChooseTheUtterances) {
    platform::io::PrivateTempDir dir;
    std::string error;
    ASSERT_TRUE(dir.Create("trainer-choose-", {}, &error)) << error;
    // Utterances of 24 to 30 frames, by seed % 7, with an id made from voice and seed, so every id
    // is distinct.
    auto make = [](const char* voice, const char* split, uint32_t seed) {
        Utterance u = randomUtterance(24 + static_cast<int32_t>(seed % 7), seed);
        u.id = std::string(voice) + std::to_string(seed);
        u.voice = voice;
        u.split = split;
        return u;
    };
    std::vector<Utterance> synthetic, real;
    // Two synthetic voices and two real ones, each with one utterance held out; synthetic.feat and
    // real.feat together hold the same utterances as both.feat.
    for (uint32_t i = 0; i < 4; ++i) synthetic.push_back(make("flite:kal", "train", 40 + i));
    synthetic.push_back(make("flite:rms", "valid", 50));
    for (uint32_t i = 0; i < 3; ++i) real.push_back(make("real:ktuberling-en", "train", 60 + i));
    real.push_back(make("real:fsdd-theo", "valid", 70));
    std::vector<Utterance> both = synthetic;
    both.insert(both.end(), real.begin(), real.end());
    ASSERT_TRUE(WriteUtterances(dir.file("synthetic.feat"), synthetic, &error)) << error;
    ASSERT_TRUE(WriteUtterances(dir.file("real.feat"), real, &error)) << error;
    ASSERT_TRUE(WriteUtterances(dir.file("both.feat"), both, &error)) << error;

    int run = 0;
    // Each call trains in its own subdirectory run0, run1 and so on, and succeeds only when Train
    // returns 0 and its best.dat can be read. Everything but the utterance choice is fixed, so any
    // two runs on the same utterances must give equal weights.
    auto train = [&](std::vector<std::string> caches, std::vector<VoiceWeight> weights,
                     std::vector<std::string> validVoices, NetworkParameters& best,
                     std::vector<float> phoneWeights = {}) {
        TrainingOptions o;
        for (const std::string& c : caches) o.featurePaths.push_back(dir.file(c));
        o.outDir = dir.file("run" + std::to_string(run++));
        EXPECT_EQ(::mkdir(o.outDir.c_str(), 0755), 0);
        o.stateUnits = 5;
        o.threads = 1;
        o.batch = 2;
        o.learningRate = 0.01f;
        o.maxEpochs = 3;
        o.voiceWeights = std::move(weights);
        o.validVoices = std::move(validVoices);
        o.phoneWeights = std::move(phoneWeights);
        std::FILE* log = std::tmpfile();
        const int32_t status = Train(o, log);
        std::fclose(log);
        return status == 0 && ReadWeightFile(o.outDir + "/best.dat", best, &error);
    };
    NetworkParameters reference;
    // The reference network: the synthetic voices alone, with no voice or phone weights.
    ASSERT_TRUE(train({"synthetic.feat"}, {}, {}, reference)) << error;

    struct Case {
        const char* name;
        std::vector<std::string> caches;
        std::vector<VoiceWeight> weights;
        std::vector<std::string> validVoices;
        std::vector<float> phoneWeights;
    };
    // By the expected equalities, a voice text matches anywhere in a voice name ("ktuberling" and
    // "rms" as well as "real:"), the first matching weight wins, an unmatched held-out voice such
    // as "nobody" does no harm while another is found, and explicit weights of 1 change nothing.
    const Case same[] = {
        {"two caches, real weighted 0, synthetic held-out voice", {"synthetic.feat", "real.feat"}, {{"real:", 0.0f}}, {"flite"},
         {}},
        {"one cache, real weighted 0", {"both.feat"}, {{"real:", 0.0f}}, {"flite:rms"}, {}},
        {"first matching weight counts", {"both.feat"}, {{"ktuberling", 0.0f}, {"real:", 0.5f}}, {"rms", "nobody"}, {}},
        {"weight 1 given", {"synthetic.feat"}, {{"flite", 1.0f}}, {}, {}},
        {"every phone weighted 1", {"synthetic.feat"}, {}, {}, std::vector<float>(kNetOutputs, 1.0f)},
    };
    for (const Case& c : same) {
        NetworkParameters best;
        ASSERT_TRUE(train(c.caches, c.weights, c.validVoices, best, c.phoneWeights)) << c.name << ": " << error;
        EXPECT_EQ(best.weights, reference.weights) << c.name;
    }

    NetworkParameters full, half;
    // Trained with the real voices at full weight, then at half.
    ASSERT_TRUE(train({"both.feat"}, {}, {"flite"}, full)) << error;
    ASSERT_TRUE(train({"both.feat"}, {{"real:", 0.5f}}, {"flite"}, half)) << error;
    EXPECT_NE(full.weights, reference.weights);
    EXPECT_NE(half.weights, full.weights);
    NetworkParameters phones;
    std::vector<float> twice(kNetOutputs, 1.0f);
    // Phone 5 counts double, so the network must change.
    twice[5] = 2.0f;
    ASSERT_TRUE(train({"synthetic.feat"}, {}, {}, phones, twice)) << error;
    EXPECT_NE(phones.weights, reference.weights);

    // A missing cache, or no held-out utterance of the voices asked for, stops the run.
    NetworkParameters none;
    // A cache that cannot be read, no held-out utterance of a "real:" voice in the synthetic
    // cache, and a phone weight list of 2 entries instead of kNetOutputs each make train() fail.
    EXPECT_FALSE(train({"synthetic.feat", "missing.feat"}, {}, {}, none));
    EXPECT_FALSE(train({"synthetic.feat"}, {}, {"real:"}, none));
    EXPECT_FALSE(train({"synthetic.feat"}, {}, {}, none, {2.0f, 2.0f}));  // not one weight per phone
}

}  // namespace
}  // namespace lipsync::training
