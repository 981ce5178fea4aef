// The VoxBench library as a host links it: the editor finds the lip-sync data folder beside
// the library, lip-syncs the bundled speech and saves it with the CELP codec after another
// editor of the process is gone; nothing but the editor's classes comes from it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/io/TempDir.h"
#include "voxbench/WaveEditor.h"

namespace {

struct Host : CWaveEditor {
    int actions = 0;
    void Action(_WEACTIONCODE code) override { actions += code == WEAC_IMPORTED; }
};

TEST(VoxBenchLibrary, LipSyncsBesideTheLibraryAndSavesWithCelp) {
    const char* source = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(nullptr, source);
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("voxbench-lib-"));
    setenv("QV_DATA_ROOT", dir.path().c_str(), 1);
    auto first = std::make_unique<CWaveEditor>();
    Host host;
    host.ApplyWindow(nullptr);
    first.reset();
    ASSERT_EQ(0, host.ImportWave((std::string(source) + "/data/samples/speech.wav").c_str(), nullptr, 1));
    EXPECT_EQ(1, host.actions);
    EXPECT_GT(host.GetKeyCount(), 10);
    ASSERT_EQ(0, host.SaveTPS(dir.file("speech.tps").c_str(), 4, 0));
    EXPECT_EQ(4, host.CheckTPS(dir.file("speech.tps").c_str()));
    unsetenv("QV_DATA_ROOT");
}

TEST(VoxBenchLibrary, InternalsStayHidden) {
    void* self = dlopen(nullptr, RTLD_NOW);
    for (const char* name : {"MurmexStartupLibrary", "CelpInitTables", "_ZN8voxbench14LoadResStringEi", "_ZN6voxdsp3FftEPfji",
                             "_ZN7lipsync6bridge15MergeTargetKeysERKSt6vectorIS1_INS0_9TargetKeyESaIS2_EESaIS4_EERNS0_8KeyTableE"})
        EXPECT_EQ(nullptr, dlsym(self, name)) << name;
    EXPECT_NE(nullptr, dlsym(self, "_ZN11CWaveEditor10ImportWaveEPKcS1_i"));
}

}  // namespace
