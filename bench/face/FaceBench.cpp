// One frame of the face scene: morph, blend and pose (every target), and the drawing of a
// textured face frame at 256 x 256 and 640 x 480.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/diag/Diagnostics.h"
#include "platform/io/TempDir.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"
#include "tools/facerender/FaceRig.h"

namespace {

// Members are built in order: the diagnostics capture, then the temp folder, then the show. The
// constructor's calls run in this sequence: temp folder, window size, scene, context, scene init,
// model, levels, and a starting morph level. The faces folder comes from QV_SOURCE_DIR, or from
// the working directory if it is unset.
struct Scene {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir temp;
    CShow show;
    Scene(int w, int h) {
        temp.Create("QVR-");
        show.SetTempFolder(temp.path() + "/");
        show.SetWindowSize(w, h);
        show.SetSceneBytes(render::DefaultSceneBytes());
        show.CreateContext(nullptr);
        show.InitScene();
        const char* root = std::getenv("QV_SOURCE_DIR");
        const std::string dir = std::string(root ? root : ".") + "/data/faces/";
        facerig::FinishModel(show, dir + "astronaut.png", dir + "eyeball.bmp", "", 1);
        show.InitLevels(1);
        show.SetMorphLevel("Happy", 200, 16, 0.66f);
    }
    // UnloadScene runs in the destructor body, before the members are destroyed, so the temp
    // folder still exists while the scene unloads.
    ~Scene() { show.UnloadScene(); }
};

void BM_MorphBlendPose(benchmark::State& state) {
    Scene s(256, 256);
    uint32_t now = 0;
    // Each tick query advances the clock by 25, so timing inside the show is the same from run to
    // run.
    s.show.SetTickSource([&] { return now += 25; });
    for (auto _ : state) {
        s.show.ClearMorphs();
        s.show.AddFaceMorph("a", 120, 1, 1.88f, 0);
        s.show.AddFaceMorph("i", 40, 1.2f, 0, 0);
        s.show.AddFaceMorph("u", 30, 0.68f, 0, 0);
        // Every expression from index 1 onward gets a morph; index 0 is skipped.
        for (int k = 1; k < s.show.ExpressionCount(); ++k) s.show.AddFaceMorph(s.show.ExpressionName(k), 10, 1, 1, 1);
        s.show.AddLeftEyeMorph("leye_up", 100);
        s.show.AddRightEyeMorph("reye_up", 100);
        s.show.UpdateLevels(true);
        s.show.CloseEyelids(90);
        s.show.ApplyMorphs();
        // Meshes are restored at the end of each iteration, so every iteration starts from the
        // same mesh.
        s.show.RestoreMeshes();
    }
}
BENCHMARK(BM_MorphBlendPose);

void BM_Frame(benchmark::State& state) {
    // The two benchmark arguments are the window's width and height.
    Scene s(int(state.range(0)), int(state.range(1)));
    facerig::Pose pose;
    pose.height = 150;
    for (auto _ : state) {
        facerig::ApplyPose(s.show, pose);
        s.show.DrawScene();
        s.show.RestoreMeshes();
    }
}
BENCHMARK(BM_Frame)->Args({256, 256})->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMillisecond);

}  // namespace
