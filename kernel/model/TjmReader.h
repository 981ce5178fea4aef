#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "kernel/model/TjmModel.h"

namespace tjm {

// Limits beyond which a model is refused whatever the file holds.
constexpr int32_t kMaxTextureSide = 16384;
constexpr uint64_t kMaxModelBytes = uint64_t(512) << 20;

struct TjmReadOptions {
    // Vertex counts the blocks must have (those of the scene they are loaded into).
    std::array<int, 4> vertexCounts = kSceneVertexCounts;
};

// Reads a model image. Returns kStatusOk, kStatusBadModel (with a one-line reason in
// `error`) or kStatusNoMemory. Every count and size is checked against the bytes present
// before it is used; `out` is only written on success.
int ReadTjm(std::span<const uint8_t> bytes, TjmModel& out, std::string* error = nullptr,
            const TjmReadOptions& options = {});
int ReadTjmFile(const std::string& path, TjmModel& out, std::string* error = nullptr,
                const TjmReadOptions& options = {});

}  // namespace tjm
