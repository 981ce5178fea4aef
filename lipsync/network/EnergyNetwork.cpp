/*
 * Builds a small recurrent network by hand in the weight-file layout and writes it out as an
 * engine data folder. Units are laid out in this order: bias unit 0, inputs, recurrent copies,
 * state units, outputs. Only units from c0 on have a weight row, and each row reads the c0 units
 * before it. An energy chain in the first four state units drives two of the outputs. Any further
 * state units get fixed pseudo-random weights and feed nothing.
 */
#include "lipsync/network/EnergyNetwork.h"

#include <sys/stat.h>

#include "lipsync/core/CoreDataFiles.h"
#include "platform/io/FileIO.h"

namespace lipsync {

WeightFileContents EnergyNetwork(int32_t stateUnits) {
    // A count below 4 is raised to 4, because the energy chain needs four state units.
    const int32_t s = stateUnits < 4 ? 4 : stateUnits;
    WeightFileContents w;
    // With s state units, units r0..r0+s-1 hold the previous step's state and units c0..c0+s-1
    // hold the new state.
    w.i0 = 1;
    w.r0 = w.i0 + kNetInputs;
    w.c0 = w.r0 + s;
    w.o0 = w.c0 + s;
    w.n = w.o0 + kNetOutputs;
    w.initial.assign(static_cast<size_t>(w.n), 0.0f);
    w.initial[0] = 1.0f;  // bias unit
    // The recurrent copies start at 0.5, which is the sigmoid of 0.
    for (int32_t j = 0; j < s; ++j) w.initial[static_cast<size_t>(w.r0 + j)] = 0.5f;
    const size_t columns = static_cast<size_t>(w.c0);
    // Each unit from c0 to n-1 gets one row of c0 weights, row-major, which is the size
    // WriteWeightFile checks.
    w.weights.assign(static_cast<size_t>(w.n - w.c0) * columns, 0.0f);
    auto at = [&](int32_t unit, int32_t column) -> float& {
        return w.weights[static_cast<size_t>(unit - w.c0) * columns + static_cast<size_t>(column)];
    };
    // The energy chain: state 0 squashes the energy, states 1..3 pass it on one step each.
    at(w.c0, w.i0) = 2.0f;
    // State j reads the previous step's state j-1 with weight 8 and bias -4. This gives sigmoid(8x
    // - 4), which is 0.5 at x = 0.5, so each step moves the chain's value on by one unit.
    for (int32_t j = 1; j < 4; ++j) {
        at(w.c0 + j, w.r0 + j - 1) = 8.0f;
        at(w.c0 + j, 0) = -4.0f;
    }
    // The other state units: fixed pseudo-random weights (a linear congruential sequence).
    uint32_t state = 12345u;
    for (int32_t j = 4; j < s; ++j)
        for (int32_t c = 0; c < w.c0; ++c) {
            // The fixed seed makes the weights the same on every run. The top 24 bits are scaled
            // to [0, 1), so the weights lie in [-0.1, 0.1).
            state = state * 1664525u + 1013904223u;
            at(w.c0 + j, c) = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 0.2f;
        }
    // Outputs: silence and "aa" from the chain's end, every other phone far below.
    const float k = 40.0f;
    const int32_t chainEnd = w.r0 + 3;
    // Every output first gets a bias of -30. Only outputs 0 and 1 then read the end of the chain.
    for (int32_t p = 0; p < kNetOutputs; ++p) at(w.o0 + p, 0) = -30.0f;
    // With x the chain's end, silence gets 20 - 40x and "aa" gets 40x - 20. They cross at x = 0.5,
    // and the winner can lead the others, which sit at -30, by up to 50.
    at(w.o0 + 0, chainEnd) = -k;
    at(w.o0 + 0, 0) = 0.5f * k;
    at(w.o0 + 1, chainEnd) = k;
    at(w.o0 + 1, 0) = -0.5f * k;
    return w;
}

bool WriteEnergyDataFolder(const std::string& folder, int32_t stateUnits, std::string* error) {
    ::mkdir(folder.c_str(), 0755);
    WeightFileContents net = EnergyNetwork(stateUnits);
    // All four weight files get the same network.
    for (const char* name : {CoreDataFiles::kWeights16Forward, CoreDataFiles::kWeights16Backward,
                             CoreDataFiles::kWeights8Forward, CoreDataFiles::kWeights8Backward})
        if (!WriteWeightFile(folder + "/" + name, net, error)) return false;
    for (const char* name : {CoreDataFiles::kTextModel, CoreDataFiles::kDictionary})
        if (!platform::io::WriteFileAtomically(folder + "/" + name, {}, error)) return false;
    return true;
}

}  // namespace lipsync
