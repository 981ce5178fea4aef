#pragma once
#include <cstdint>
#include <span>

namespace render {

// The built-in default face scene: the bytes of data/female.scn, compiled in.
std::span<const uint8_t> DefaultSceneBytes();

}  // namespace render
