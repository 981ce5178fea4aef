#pragma once
// A small, strict reader of .scn bytes for checking generated scenes (every size is
// checked against the chunk and the file).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace scnprobe {

struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
    uint32_t colour;
};

struct Material {
    std::string name, map1Path, map2Path;
};

struct Group {
    std::string name;
    std::vector<int32_t> flags;
    std::vector<float> weights;
};

struct Chunk {
    uint32_t type = 0, size = 0;
    std::string name;
    std::array<float, 16> matrix{};
    // geometry chunks only
    std::vector<Material> materials;
    std::vector<Vertex> vertices;
    std::vector<std::array<int32_t, 4>> faces;
    std::vector<Group> groups;
};

struct Scene {
    uint32_t declaredChunks = 0;
    std::vector<Chunk> chunks;
    const Chunk* find(const std::string& name) const;
};

// False with a reason when the bytes are not a well-formed scene.
bool Parse(std::span<const uint8_t> bytes, Scene& scene, std::string& error);

}  // namespace scnprobe
