// Fuzz target: scene bytes through the reader and the shape builder.
#include <cstdint>
#include <span>

#include "platform/diag/Diagnostics.h"
#include "render/RKShape.h"
#include "render/scn/ScnRead.h"

// Silences diagnostics, since malformed inputs make the reader print its messages on every run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::diag::SetMode(platform::diag::Mode::Silent);
    SCNSCENE scene{};
    if (scnReadBytes(std::span<const uint8_t>(data, size), &scene)) {
        for (int i = 0; i < scene.geometryCount; ++i) {
            SCNGEOM& g = scene.geometries[i];
            // texture files are not part of the input
            for (int m = 0; m < g.materialCount; ++m) g.materials[m].map1.path[0] = g.materials[m].map2.name[0] = 0;
            ShowMesh mesh{};
            if (!scnBuildShapes(&g, &mesh)) continue;
            for (int s = 0; s < mesh.shapeCount; ++s) {
                const RKShape* shape = mesh.shapes[s];
                // Each index a built shape holds must name one of its vertices; any other value
                // traps, so the fuzzer keeps that input.
                for (int k = 0; k < shape->indexCount; ++k)
                    if (shape->indices[k] >= shape->vertexCount) __builtin_trap();
            }
            for (int s = mesh.shapeCount - 1; s >= 0; --s) rkFreeShape(mesh.shapes[s]);
            delete[] mesh.shapes;
        }
    }
    scnFreeScene(&scene);
    // The texture pool is freed apart from the scene, so it is emptied after each input as well.
    scnFreeTextures();
    return 0;
}
