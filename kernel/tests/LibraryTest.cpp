// The shared library as its callers link it: only the kernel class is exported.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "kernel/QVRenderKernel.h"

TEST(QVRenderKernelLibrary, ExportsOnlyTheKernelClass) {
    const std::string command = std::string("nm -D --defined-only -C '") + QVRK_LIBRARY_PATH + "'";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    std::array<char, 1024> line{};
    int kernel = 0;
    std::string others;
    while (std::fgets(line.data(), int(line.size()), p)) {
        const std::string s = line.data();
        const std::string kind = s.size() > 17 ? s.substr(17, 1) : "";
        if (kind != "T" && kind != "W" && kind != "D" && kind != "B" && kind != "V") continue;
        if (s.find("CQVRenderKernel") != std::string::npos) ++kernel;
        else if (s.find(" _init") == std::string::npos && s.find(" _fini") == std::string::npos &&
                 s.find("typeinfo") == std::string::npos && s.find("vtable") == std::string::npos &&
                 s.find("ProgressPumpHook") == std::string::npos && s.find("guard variable") == std::string::npos &&
                 s.find(" __bss_start") == std::string::npos && s.find(" _edata") == std::string::npos &&
                 s.find(" _end") == std::string::npos)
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
    k.Init(nullptr, nullptr);  // 0 until the built-in scene is part of the library
    EXPECT_EQ(1, k.SetProgressInterface(nullptr));
    EXPECT_EQ(0, k.LoadTps("/none.tps"));
}
