// The shared library as its callers link it: only the kernel class is exported.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "kernel/QVRenderKernel.h"

// The kernel's own code (job, model file, scripts, renderer, lip-sync engine) stays
// hidden; besides the kernel class only the process-wide platform services (shared by
// every library of the process), the progress pump hook and library-wide template
// instances are visible.
TEST(QVRenderKernelLibrary, ExportsOnlyTheKernelClassOfItsOwn) {
    const std::string command = std::string("nm -D --defined-only -C '") + QVRK_LIBRARY_PATH + "'";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    std::array<char, 4096> line{};
    int kernel = 0;
    std::string others;
    while (std::fgets(line.data(), int(line.size()), p)) {
        std::string s = line.data();
        const size_t name = s.find(' ', s.find(' ') + 1);
        if (name == std::string::npos) continue;
        s = s.substr(name + 1);
        auto starts = [&](const char* prefix) { return s.rfind(prefix, 0) == 0; };
        if (s.find("CQVRenderKernel") != std::string::npos) ++kernel;
        else if (!starts("platform::") && !starts("qvcommon::") && !starts("std::") && !starts("void std::") &&
                 !starts("__bss_start") && !starts("_edata") && !starts("_end") && !starts("_init") &&
                 !starts("_fini") && s.find(" std::") == std::string::npos &&
                 s.find(" platform::") == std::string::npos)
            others += s;
    }
    ::pclose(p);
    EXPECT_GE(kernel, 15);
    EXPECT_EQ("", others);
}

TEST(QVRenderKernelLibrary, KernelWithoutJobAndInit) {
    CQVRenderKernel k;
    EXPECT_EQ(0, k.LoadSource("/none.tps"));
    EXPECT_EQ(0, k.GetVisualCount());
    EXPECT_EQ(1, k.Init(nullptr, nullptr)) << "the built-in scene is part of the library";
    EXPECT_EQ(1, k.SetProgressInterface(nullptr));
    EXPECT_EQ(0, k.LoadTps("/none.tps"));
}
