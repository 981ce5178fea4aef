#pragma once
// A data root of its own for each control test: the install folder (with or without the
// ExprRes bundle), documents and registry all inside one temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"

namespace qvpacktest {

class DataRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.Create("qvpack-root-"));
        std::filesystem::create_directories(install());
        platform::io::SetDataRoot(root_.path());
    }
    void TearDown() override { platform::io::SetDataRoot(""); }

    std::string install() const { return root_.path() + "/share/talkinghead"; }
    // The bundle of the source tree, copied in (as the build stages it).
    void InstallExprRes() {
        const char* source = std::getenv("QV_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        std::filesystem::create_directories(install() + "/exprres");
        std::filesystem::copy_file(std::string(source) + "/data/ExprRes/resources.txt",
                                   install() + "/exprres/resources.txt");
    }
    std::string file(const std::string& name) const { return root_.file(name); }
    platform::io::PrivateTempDir root_;
};

}  // namespace qvpacktest
