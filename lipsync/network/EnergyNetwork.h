#pragma once
#include <cstdint>
#include <string>

#include "lipsync/network/RecurrentNet.h"

namespace lipsync {

// A hand-built stand-in for trained weights (a test and benchmark fixture): it answers
// silence when the normalised log energy of the frame four steps back is below 0 and the
// open vowel "aa" when it is above, carrying the energy through a chain of four state
// units so that its answers line up with the runner's delay. State units beyond the chain
// get fixed pseudo-random weights that do not reach the outputs (they give the network
// its real size). stateUnits must be at least 4.
WeightFileContents EnergyNetwork(int32_t stateUnits);

// Writes a data folder for the engine: the four weight files (all the energy network) and
// empty text-model and dictionary files. False with a message on failure.
bool WriteEnergyDataFolder(const std::string& folder, int32_t stateUnits, std::string* error = nullptr);

}  // namespace lipsync
