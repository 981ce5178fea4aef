#pragma once
#include <cstdint>
#include <vector>

namespace scngen {

// The bytes of the default face scene ("female.scn"): 51 chunks in the order the face scene
// expects. The same bytes on every call and every machine.
std::vector<uint8_t> BuildDefaultScene();

}  // namespace scngen
