/*
 * Each test gets a CShow that reads the built-in scene bytes, draws into a square memory context
 * of the given size and writes into its own temporary folder. The constructor checks that the
 * context and the scene come up, and the destructor unloads the scene.
 */
#pragma once
// A face scene on the built-in scene with a 256 x 256 memory context and a private
// temporary folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/diag/Diagnostics.h"
#include "platform/io/TempDir.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"

struct ShowFixture {
    platform::io::PrivateTempDir temp;
    std::unique_ptr<CShow> show = std::make_unique<CShow>();
    platform::diag::Capture log;

    explicit ShowFixture(int size = 256) {
        temp.Create("QVR-");
        show->SetTempFolder(temp.path() + "/");
        show->SetWindowSize(size, size);
        show->SetSceneBytes(render::DefaultSceneBytes());
        EXPECT_NE(show->CreateContext(nullptr), nullptr);
        EXPECT_EQ(show->InitScene(), 1);
    }
    ~ShowFixture() { show->UnloadScene(); }
    std::string Source(const std::string& rel) const {
        const char* root = std::getenv("QV_SOURCE_DIR");
        // Without QV_SOURCE_DIR set, the source paths resolve three folders above the working
        // directory.
        return std::string(root ? root : "../../..") + "/" + rel;
    }
};
