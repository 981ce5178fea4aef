#pragma once
#include <cstdint>
#include <span>

namespace render {

// The built-in default face scene ("female.scn"), as written by scngen at build time.
std::span<const uint8_t> DefaultSceneBytes();

}  // namespace render
