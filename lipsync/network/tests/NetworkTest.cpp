/*
 * Covers the weight-file writer and loader, one step of the recurrent net, the runner's delay and
 * direction, posterior merging, the matrix-vector kernels and the byte swappers. The NetFiles
 * fixture gives each test its own temporary directory. Its write() stores WeightFileContents
 * through WriteWeightFile, while raw() writes hand-made big-endian headers followed by zero
 * floats, so each loader check can be reached directly. Fatal loads are caught with FatalText, and
 * the text must start with the file path and contain an expected phrase.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lipsync/network/BigEndian.h"
#include "lipsync/network/EnergyNetwork.h"
#include "lipsync/network/MatVec.h"
#include "lipsync/network/RecurrentNet.h"
#include "lipsync/util/TError.h"
#include "lipsync/util/tests/FatalText.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

using namespace lipsync;

namespace {

// 13 inputs, s state units, 41 outputs, no fixed units; all weights 0.
WeightFileContents smallNet(int32_t s) {
    // For s = 2: r0 = 13, c0 = 15, o0 = 17 and n = 58, so inputs are units 0..12, recurrent inputs
    // 13..14, state units 15..16 and outputs 17..57, with (58 - 15) * 15 = 645 weights.
    WeightFileContents w;
    w.i0 = 0;
    w.r0 = 13;
    w.c0 = 13 + s;
    w.o0 = w.c0 + s;
    w.n = w.o0 + 41;
    w.initial.assign(static_cast<size_t>(w.n), 0.0f);
    w.weights.assign(static_cast<size_t>(w.n - w.c0) * static_cast<size_t>(w.c0), 0.0f);
    return w;
}

// Row (unit - c0) holds c0 values; for smallNet(1), c0 = 14 and weight(w, 15, 1) is index (15 -
// 14) * 14 + 1 = 15.
float& weight(WeightFileContents& w, int32_t unit, int32_t column) {
    return w.weights[static_cast<size_t>(unit - w.c0) * static_cast<size_t>(w.c0) + static_cast<size_t>(column)];
}

class NetFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Create("lipsync-net-")); }
    std::string write(const WeightFileContents& w) {
        // The counter gives every file written in one test a distinct name.
        std::string path = dir.file("net" + std::to_string(++count) + ".dat");
        std::string error;
        EXPECT_TRUE(WriteWeightFile(path, w, &error)) << error;
        return path;
    }
    // A file of the given header integers followed by `floats` zero floats.
    std::string raw(std::vector<int32_t> header, size_t floats) {
        std::vector<uint8_t> bytes;
        // Each integer goes out most significant byte first, e.g. 60 becomes 00 00 00 3C, matching
        // the big-endian layout the loader reads.
        for (int32_t v : header)
            for (int b = 3; b >= 0; --b) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
        // Four zero bytes per float, which read back as 0.0f.
        bytes.resize(bytes.size() + 4 * floats, 0);
        std::string path = dir.file("raw" + std::to_string(++count) + ".dat");
        EXPECT_TRUE(platform::io::WriteFileAtomically(path, bytes));
        return path;
    }
    // Frames are numbered from 1 and only the last carries flag 128; every value differs, e.g.
    // frame 2 column 0 is 26 / 100 = 0.26.
    FeatureArray features(int32_t frames) {
        FeatureArray f;
        for (int32_t i = 1; i <= frames; ++i) {
            f.At(i).flag = i == frames ? 128 : 0;
            for (int32_t v = 0; v < 13; ++v) f.At(i).value[v] = static_cast<float>(i * 13 + v) / 100.0f;
        }
        return f;
    }
    platform::io::PrivateTempDir dir;
    int count = 0;
};

}  // namespace

TEST_F(NetFiles, WriteLoadRoundTrip) {
    // The StateCount check below expects 6 state units from this layout.
    WeightFileContents w = EnergyNetwork(6);
    std::string path = write(w);
    TRecurrentNet net;
    net.Load(path);
    EXPECT_EQ(net.InputCount(), 13);
    EXPECT_EQ(net.OutputCount(), 41);
    EXPECT_EQ(net.StateCount(), 6);
    ASSERT_EQ(net.UnitCount(), w.n);
    // Right after Load the units hold the file's initial values unchanged.
    for (int32_t i = 0; i < w.n; ++i) EXPECT_EQ(net.Units()[i], w.initial[static_cast<size_t>(i)]);
    // The bytes are big-endian: S first.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::io::ReadFileBytes(path, bytes));
    // bytes[3] is the low byte of the first header integer, S.
    EXPECT_EQ(bytes[3], 6);
    // 48 bytes are the 12 header integers; then come n initial floats and (n - c0) * c0 weights, 4
    // bytes each.
    EXPECT_EQ(bytes.size(), size_t(48 + 4 * w.n + 4 * (w.n - w.c0) * w.c0));
    // Inconsistent layouts are not written.
    WeightFileContents bad = w;
    // One weight fewer than (n - c0) * c0 makes the layout inconsistent, so nothing is written.
    bad.weights.pop_back();
    EXPECT_FALSE(WriteWeightFile(dir.file("bad.dat"), bad));
}

TEST_F(NetFiles, LoaderRejectsBadHeaders) {
    // S, 5 unused, i0, r0, unused, c0, o0, N
    struct Case {
        const char* what;
        std::vector<int32_t> header;
        size_t floats;
        const char* says;  // what the message names after the file
    };
    // 60 + 45 * 15 = 735 floats.
    const size_t full = 60 + (60 - 15) * 15;  // N = 60, c0 = 15
    const char* layout = "the weights file's layout does not fit the network";
    // The accepted layout has 13 inputs (r0 - i0), S = c0 - r0 = 2 state units, and 60 - 19 = 41
    // outputs. Each case breaks one of these rules. The cut-short case needs 48 + 735 * 4 = 2988
    // bytes, and the last two cases drive c0 - r0 outside the int32 range.
    std::vector<Case> cases = {
        {"S is not c0 - r0", {3, 0, 0, 0, 0, 0, 0, 13, 0, 15, 19, 60}, full, "(S 3, i0 0, r0 13, c0 15, o0 19, N 60)"},
        {"13 inputs", {2, 0, 0, 0, 0, 0, 1, 13, 0, 15, 19, 60}, full, layout},
        {"41 outputs", {2, 0, 0, 0, 0, 0, 0, 13, 0, 15, 19, 61}, 61 + 46 * 15, layout},
        {"more state than state units", {2, 0, 0, 0, 0, 0, 0, 13, 0, 15, 16, 57}, 57 + 42 * 15, layout},
        {"negative i0", {2, 0, 0, 0, 0, 0, -13, 0, 0, 2, 19, 60}, full, layout},
        {"o0 before c0", {2, 0, 0, 0, 0, 0, 0, 13, 0, 15, 14, 55}, full, layout},
        {"too many units", {2, 0, 0, 0, 0, 0, 0, 13, 0, 15, (1 << 21) - 41, 1 << 21}, 0, layout},
        {"weights cut short", {2, 0, 0, 0, 0, 0, 0, 13, 0, 15, 19, 60}, full - 1,
         "its layout (N 60, c0 15) needs 2988"},
        {"c0 - r0 below INT_MIN", {2, 0, 0, 0, 0, 0, 0, 1, 0, INT32_MIN, 19, 60}, 0, layout},
        {"c0 - r0 above INT_MAX", {2, 0, 0, 0, 0, 0, 0, INT32_MIN, 0, INT32_MAX, 19, 60}, 0, layout},
    };
    for (const Case& c : cases) {
        std::string path = raw(c.header, c.floats);
        TRecurrentNet net;
        const std::string text = FatalText([&] { net.Load(path); });
        // rfind at position 0 holds only when the message starts with the path followed by ": ".
        EXPECT_EQ(text.rfind(path + ": ", 0), 0u) << c.what << ": " << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
    }
    // The same header with all its weights loads.
    TRecurrentNet net;
    // The valid header with all its weights loads, so each rejection above came from the one field
    // that was changed.
    net.Load(raw({2, 0, 0, 0, 0, 0, 0, 13, 0, 15, 19, 60}, full));
    EXPECT_EQ(net.UnitCount(), 60);
    // A header cut short is a short read.
    std::string shortHeader = raw({2, 0, 0}, 0);
    // Three integers end before the 12-integer header does, so the failure comes from the read
    // itself.
    EXPECT_NE(FatalText([&] { net.Load(shortHeader); }).find("Sfread"), std::string::npos);
}

TEST_F(NetFiles, ForwardStepClampsAndNormalises) {
    // s = 1 gives r0 = 13, c0 = 14, o0 = 15 and n = 56.
    WeightFileContents w = smallNet(1);
    // State unit: 10 x input 0, so an input of 4 gives 40, treated as 32.
    weight(w, w.c0, 0) = 10.0f;
    // Output 0: 100 x input 1; output 1: 100 x input 1 - 85.2 is more than 85.195648 below.
    weight(w, w.o0, 1) = 100.0f;
    weight(w, w.o0 + 1, 1) = 100.0f;
    weight(w, w.o0 + 1, 2) = -85.2f;
    TRecurrentNet net;
    net.Load(write(w));
    // Inputs 0..2 are 4, 1 and 1; the other ten are zero-initialised.
    float in[13] = {4.0f, 1.0f, 1.0f};
    net.SetInput(in);
    net.Forward();
    EXPECT_FLOAT_EQ(net.Units()[w.c0], 1.0f / (1.0f + std::exp(-32.0f)));
    // Output 1 became 1e-37 before the division; the 39 others e^-100, also (near) nothing.
    EXPECT_NEAR(net.Units()[w.o0], 1.0f, 1e-6);
    EXPECT_EQ(net.Units()[w.o0 + 1], 1e-37f / (1.0f + 39 * std::exp(-100.0f) + 1e-37f));
    net.Update();
    // Update copies state unit c0 into its recurrent input r0 for the next frame.
    EXPECT_EQ(net.Units()[w.r0], net.Units()[w.c0]);
    PosteriorRecord r;
    net.EncodeOutputs(0, r);
    // p near 1 codes as floor(-24 ln 1) = 0; p = 1e-37 gives about 2045, clamped to 255.
    EXPECT_EQ(r.codes[0], 0);
    EXPECT_EQ(r.codes[1], 255);
}

TEST_F(NetFiles, FourFrameRunnerAndEqualOutputs) {
    // All weights are zero, so every output is equal: -24 ln(1/41) = 24 * 3.7136 = 89.1, floored
    // to 89.
    std::string path = write(smallNet(2));  // all outputs equal: p = 1/41 everywhere
    FeatureArray f = features(4);
    for (int32_t direction : {1, 0}) {
        PosteriorArray out;
        // Starting at -1 shows that Run sets the count itself.
        int32_t n = -1;
        ASSERT_EQ(TNetRunner().Run(path, direction, f, out, n), 0);
        EXPECT_EQ(n, 41);
        ASSERT_EQ(out.First(), 0);
        ASSERT_EQ(out.Last(), 3);
        // Both directions flag only the last output, index 3, with 128.
        const uint8_t flags[4] = {0, 0, 0, 128};
        for (int32_t t = 0; t < 4; ++t) {
            EXPECT_EQ(out[t].flag, flags[t]) << t;
            ASSERT_EQ(out[t].codes.size(), 41u);
            for (uint8_t c : out[t].codes) ASSERT_EQ(c, 89);  // floor(24 ln 41)
        }
    }
    // Merging two such networks gives 1/41 again.
    PosteriorArray fw, bw;
    int32_t n = 0;
    TNetRunner().Run(path, 1, f, fw, n);
    TNetRunner().Run(path, 0, f, bw, n);
    // The geometric mean of two equal distributions is the same distribution, so after
    // renormalising every code stays 89.
    EXPECT_EQ(CombinePosteriors(n, fw, bw), 0);
    for (int32_t t = 0; t < 4; ++t)
        for (uint8_t c : fw[t].codes) ASSERT_EQ(c, 89);
    FeatureArray empty;
    PosteriorArray out;
    // An empty feature array returns 4 and leaves the count at 0.
    EXPECT_EQ(TNetRunner().Run(path, 1, empty, out, n), 4);
    EXPECT_EQ(n, 0);
}

TEST_F(NetFiles, RunnerDelayAndDirection) {
    // The output follows the first input through the energy chain: output t of the forward
    // run belongs to frame t, output t of the backward run to frame N - 1 - t.
    std::string path = write(EnergyNetwork(4));
    FeatureArray f;
    const int32_t frames = 12;
    for (int32_t i = 1; i <= frames; ++i) {
        f.At(i).value[0] = (i >= 4 && i <= 8) ? 2.0f : -2.0f;  // loud on frames 3..7
        f.At(i).flag = i == frames ? 128 : 0;
    }
    for (int32_t direction : {1, 0}) {
        PosteriorArray out;
        int32_t n = 0;
        TNetRunner().Run(path, direction, f, out, n);
        ASSERT_EQ(out.Count(), frames);
        for (int32_t t = 0; t < frames; ++t) {
            // FeatureArray index i is frame i - 1, so i = 4..8 are frames 3..7; a backward output
            // t maps back to frame frames - 1 - t.
            int32_t frame = direction == 1 ? t : frames - 1 - t;
            bool loud = frame >= 3 && frame <= 7;
            // Code 0 means p close to 1: output 1 wins on loud frames and output 0 on the others.
            EXPECT_EQ(out[t].codes[loud ? 1 : 0], 0) << direction << " " << t;
            EXPECT_EQ(out[t].flag, t == frames - 1 ? 128 : 0);
        }
    }
}

TEST(Posteriors, MergeAndMismatch) {
    PosteriorArray fw, bw;
    // Two frames of three phones; backward record 1 - t belongs to forward record t.
    fw.At(0) = {0, {0, 24, 48}};
    fw.At(1) = {128, {48, 48, 48}};
    bw.At(0) = {0, {48, 48, 48}};
    bw.At(1) = {0, {0, 24, 48}};
    EXPECT_EQ(CombinePosteriors(3, fw, bw), 0);
    // p_k proportional to exp(-(f_k + b_k + 1) / 48): 1, e^-1, e^-2 for frame 0.
    double s = 1 + std::exp(-1.0) + std::exp(-2.0);
    EXPECT_EQ(fw[0].codes[0], static_cast<uint8_t>(std::floor(-24 * std::log(1 / s))));
    EXPECT_EQ(fw[0].codes[2], static_cast<uint8_t>(std::floor(-24 * std::log(std::exp(-2.0) / s))));
    // Frame 1 pairs {48, 48, 48} with {48, 48, 48}, so p = 1/3 and 24 * 1.0986 = 26.4 floors to
    // 26.
    EXPECT_EQ(fw[1].codes[0], 26);  // all equal: floor(24 ln 3)
    EXPECT_EQ(fw[1].flag, 128);
    // Ranges that differ fail before anything changes.
    PosteriorArray shorter;
    shorter.At(0) = {0, {1, 2, 3}};
    // This snapshot shows that the mismatch is detected before any record is changed.
    std::vector<uint8_t> before = fw[0].codes;
    try {
        CombinePosteriors(3, fw, shorter);
        ADD_FAILURE();
    } catch (const TError& e) {
        EXPECT_STREQ(e.Message(), "Error #000004: BAAAD stuff, should neven happen (size mismatch)");
        EXPECT_EQ(e.Code(), 1);
    }
    EXPECT_EQ(fw[0].codes, before);
}

// Scalar, AVX2 and dispatched kernels are all checked against a double-precision sum. The shapes
// include 1 x 1 and row and column counts that are not multiples of 8. The tolerance grows with
// the sum of absolute products, e.g. a magnitude of 10 allows 1e-5 + 1e-7.
TEST(MatVec, KernelsAgree) {
    // A fixed seed makes every run draw the same matrices.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::printf("chosen kernel: %s\n", SmatVecName());
    for (auto [rows, columns] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {7, 3}, {8, 8}, {17, 13}, {297, 270}, {41, 531}}) {
        std::vector<float> w(static_cast<size_t>(rows * columns)), x(static_cast<size_t>(columns));
        for (float& v : w) v = u(rng);
        for (float& v : x) v = u(rng);
        std::vector<float> a(static_cast<size_t>(rows)), b(static_cast<size_t>(rows)), c(static_cast<size_t>(rows));
        SmatVecScalar(rows, columns, w.data(), x.data(), a.data());
        SmatVec(rows, columns, w.data(), x.data(), c.data());
        if (ProcessorHasAvx2()) SmatVecAvx2(rows, columns, w.data(), x.data(), b.data());
        else b = a;
        for (int32_t j = 0; j < rows; ++j) {
            double exact = 0, magnitude = 0;
            for (int32_t i = 0; i < columns; ++i) {
                exact += double(w[size_t(j * columns + i)]) * x[size_t(i)];
                magnitude += std::fabs(double(w[size_t(j * columns + i)]) * x[size_t(i)]);
            }
            double tolerance = 1e-6 * magnitude + 1e-7;
            ASSERT_NEAR(a[size_t(j)], exact, tolerance) << rows << "x" << columns;
            ASSERT_NEAR(b[size_t(j)], exact, tolerance) << rows << "x" << columns;
            ASSERT_NEAR(c[size_t(j)], exact, tolerance);
        }
    }
}

TEST(BigEndian, SwapsAndBadSizes) {
    // Sswab swaps byte pairs, giving {2, 1, 4, 3}; Sswab4 reverses each group of four, giving {4,
    // 3, 2, 1}. An odd count or a count that is not a multiple of 4 is fatal.
    uint8_t b[4] = {1, 2, 3, 4}, out[4];
    Sswab(b, out, 4);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[3], 3);
    Sswab4(b, out, 4);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[3], 1);
    EXPECT_EQ(FatalText([&] { Sswab(b, out, 3); }), "Sswab: odd number of bytes: 3\n");
    EXPECT_EQ(FatalText([&] { Sswab4(b, out, 6); }), "Sswab4: called with nbytes: 6\n");
}
