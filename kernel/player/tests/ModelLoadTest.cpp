// The sample model made from the synthetic photo, loaded into the face scene through the kernel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/QVRenderKernel.h"
#include "kernel/job/JobServices.h"
#include "kernel/job/RenderContext.h"
#include "kernel/job/RenderJob.h"
#include "kernel/model/TjmReader.h"
#include "kernel/model/TjmWriter.h"
#include "kernel/model/tests/TjmTestModels.h"
#include "platform/diag/Diagnostics.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "render/RKContext.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"

namespace {

std::string Source(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../..") + "/" + relative;
}

// data/models/synthetic.tjm: the built-in face placed on data/faces/synthetic-face.bmp with the
// sample eyeball and mouth textures (tools/make-sample-models.sh).
tjm::TjmModel SyntheticModel() {
    tjm::TjmModel m;
    std::string error;
    EXPECT_EQ(tjm::ReadTjmFile(Source("data/models/synthetic.tjm"), m, &error), tjm::kStatusOk) << error;
    return m;
}

class ModelLoad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Create("qv-modelload-")); }
    std::string Write(const tjm::TjmModel& m, const std::string& name) {
        const std::string path = dir.path() + "/" + name;
        EXPECT_TRUE(tjm::WriteTjmFile(path, m));
        return path;
    }
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
};

TEST_F(ModelLoad, SyntheticModelLoadsThroughTheKernel) {
    std::string path = Write(SyntheticModel(), "synthetic.tjm");
    CQVRenderKernel kernel;
    ASSERT_EQ(kernel.Init(nullptr, nullptr), 1);
    EXPECT_EQ(kernel.LoadTjm(path.data()), 1);
    EXPECT_EQ(kernel.LoadTjm(path.data()), 1);  // over a loaded model
}

TEST_F(ModelLoad, SampleModelsLoadThroughTheKernel) {
    CQVRenderKernel kernel;
    ASSERT_EQ(kernel.Init(nullptr, nullptr), 1);
    for (const char* name : {"data/models/synthetic.tjm", "data/models/astronaut.tjm"}) {
        std::string path = Source(name);
        EXPECT_EQ(kernel.LoadTjm(path.data()), 1) << name;
    }
}

TEST_F(ModelLoad, JobStatusForGoodAndRefusedModels) {
    const tjm::TjmModel good = SyntheticModel();
    kernel::CRenderJob job(0, kernel::MakeJobServices());
    job.InitPlayer();
    // no context yet: refused
    const std::string path = Write(good, "good.tjm");
    EXPECT_EQ(job.LoadTjm(path.c_str()), 0);
    ASSERT_TRUE(job.CreateContext(256, 256));
    EXPECT_EQ(job.LoadTjm(path.c_str()), 1);
    EXPECT_EQ(job.Status(), 0);
    EXPECT_EQ(job.ModelState(), 2);
    // a new context while the model is loaded gets its textures again
    ASSERT_TRUE(job.CreateContext(128, 160));

    tjm::TjmModel shortFace = good;
    shortFace.meshes[0].pop_back();
    EXPECT_EQ(job.LoadTjm(Write(shortFace, "short.tjm").c_str()), 0);
    EXPECT_EQ(job.Status(), 6);
    EXPECT_EQ(job.ModelState(), 0);
    // a new context after a refused load, then the good model again
    ASSERT_TRUE(job.CreateContext(320, 240));
    EXPECT_EQ(job.LoadTjm(path.c_str()), 1);
}

// The face scene itself refuses blocks whose counts do not match its meshes, whatever
// the reader was told to accept.
TEST_F(ModelLoad, FaceSceneRefusesMismatchedBlocks) {
    const tjm::TjmModel good = SyntheticModel();
    RKContext* context = kernel::CreateRenderContext(256, 256);
    ASSERT_NE(context, nullptr);
    {
        auto face = kernel::MakeShowFaceScene();
        face->SetWorkingFolder(dir.path() + "/");
        EXPECT_EQ(face->LoadModel(good, render::DefaultSceneBytes()), 5);  // no context
        face->AttachContext(context);
        for (int k = 0; k < 4; ++k) {
            tjm::TjmModel m = good;
            m.meshes[size_t(k)].push_back(m.meshes[size_t(k)].back());
            EXPECT_EQ(face->LoadModel(m, render::DefaultSceneBytes()), 6) << "block " << k;
            m.meshes[size_t(k)].pop_back();
            m.meshes[size_t(k)].pop_back();
            EXPECT_EQ(face->LoadModel(m, render::DefaultSceneBytes()), 6) << "block " << k;
        }
        tjm::TjmModel otherScene = good;
        std::snprintf(otherScene.header.sceneName, sizeof otherScene.header.sceneName, "male.scn");
        EXPECT_EQ(face->LoadModel(otherScene, render::DefaultSceneBytes()), 6);
        EXPECT_EQ(face->LoadModel(good, {}), 6);
        EXPECT_EQ(face->LoadModel(good, render::DefaultSceneBytes()), 0);

        // texture variants: 8-bit BMP face, JPEG textures, textures that do not decode
        struct Case {
            const char* name;
            void (*change)(tjm::TjmModel&);
            int status;
        };
        const Case cases[] = {
            {"8-bit face", [](tjm::TjmModel& m) { m.face = tjm::testing::BmpTexture(64, 64, 8, 3); }, 0},
            {"no mouth texture", [](tjm::TjmModel& m) { m.mouthJpeg.clear(); }, 0},
            {"no extension", [](tjm::TjmModel& m) { m.hasExtension = m.mouthTag = false, m.mouthJpeg.clear(); }, 0},
            {"JPEG textures",
             [](tjm::TjmModel& m) {
                 std::memcpy(m.header.textureType, "Jpg", 4);
                 m.face.jpeg = m.eyeball.jpeg = m.mouthJpeg;
             },
             0},
            {"JPEG face that does not decode",
             [](tjm::TjmModel& m) {
                 std::memcpy(m.header.textureType, "Jpg", 4);
                 m.eyeball.jpeg = m.mouthJpeg;
                 m.face.jpeg.assign(100, 7);
             },
             8},
            {"JPEG eyeball that does not decode",
             [](tjm::TjmModel& m) {
                 std::memcpy(m.header.textureType, "Jpg", 4);
                 m.face.jpeg = m.mouthJpeg;
                 m.eyeball.jpeg.assign(100, 7);
             },
             8},
            {"mouth texture that does not decode", [](tjm::TjmModel& m) { m.mouthJpeg.assign(50, 9); }, 0},
        };
        for (const Case& c : cases) {
            tjm::TjmModel m = good;
            c.change(m);
            EXPECT_EQ(face->LoadModel(m, render::DefaultSceneBytes()), c.status) << c.name;
        }
        EXPECT_EQ(face->LoadModel(good, render::DefaultSceneBytes()), 0);
        // A face texture larger than the limit by its header: refused with its size, before
        // it is written out or decoded.
        {
            tjm::TjmModel m = good;
            std::memcpy(m.header.textureType, "Jpg", 4);
            m.face.jpeg = tjm::testing::JpegClaiming(15876, 3373);
            m.eyeball.jpeg = m.mouthJpeg;
            EXPECT_EQ(face->LoadModel(m, render::DefaultSceneBytes()), 8);
            EXPECT_NE(face->LoadError().find("the face texture has size 15876 x 3373"), std::string::npos)
                << face->LoadError();
        }
        face->AttachContext(nullptr);
    }
    kernel::DestroyRenderContext(context);
}

// Textures whose bytes are another kind of picture (a drawing that pulls in other files) load
// as nothing: the loader reads no file beyond the model's own, and no pixel of the picture they
// point at is drawn. QV_HOSTILE_DIR names the folder of that picture when a script watches
// the files the test opens (tools/check-hostile-textures.sh).
TEST_F(ModelLoad, TexturesOfAnotherKindReadNoOtherFile) {
    const char* given = std::getenv("QV_HOSTILE_DIR");
    const std::string outside = given ? given : dir.path();
    const std::string secret = outside + "/secret.png";
    // a red picture
    std::vector<uint8_t> red(16 * 16 * 3, 0), png;
    for (size_t i = 0; i < red.size(); i += 3) red[i] = 255;
    ASSERT_TRUE(platform::image::EncodePicture(red.data(), 16, 16, "RGB", platform::image::PictureFormat::Png, png));
    ASSERT_TRUE(platform::io::WriteFileAtomically(secret, png));
    const auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    const auto svg = [&](const std::string& href) {
        return text("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                    "width=\"256\" height=\"256\"><image xlink:href=\"" + href +
                    "\" x=\"0\" y=\"0\" width=\"256\" height=\"256\"/></svg>\n");
    };
    const std::vector<uint8_t> absolute = svg(secret), relative = svg("../secret.png");
    const std::vector<uint8_t> mvg =
        text("push graphic-context\nviewbox 0 0 256 256\nimage over 0,0 256,256 '" + secret + "'\npop graphic-context\n");

    const tjm::TjmModel good = SyntheticModel();
    struct Case {
        const char* name;
        const std::vector<uint8_t>* face;  // the JPEG face texture (the sample's mouth picture when null)
        const std::vector<uint8_t>* mouth;
        int status;
    } cases[] = {
        {"face as a drawing", &absolute, nullptr, 8},
        {"face as a drawing by a relative name", &relative, nullptr, 8},
        {"face as a vector script", &mvg, nullptr, 8},
        {"mouth as a drawing", nullptr, &absolute, 0},
    };
    RKContext* context = kernel::CreateRenderContext(256, 256);
    ASSERT_NE(context, nullptr);
    {
        auto face = kernel::MakeShowFaceScene();
        face->SetWorkingFolder(dir.path() + "/");
        face->AttachContext(context);
        for (const Case& c : cases) {
            tjm::TjmModel m = good;
            std::memcpy(m.header.textureType, "Jpg", 4);
            m.face.jpeg = c.face ? *c.face : good.mouthJpeg;
            m.eyeball.jpeg = good.mouthJpeg;
            if (c.mouth) m.mouthJpeg = *c.mouth;
            ASSERT_EQ(face->LoadModel(m, render::DefaultSceneBytes()), c.status) << c.name;
            if (c.status != 0) continue;
            CShow* show = face->Scene();
            ASSERT_NE(show, nullptr);
            EXPECT_EQ(show->MouthTexture(), nullptr) << c.name;
            show->DrawScene();
            int reds = 0;
            for (int i = 0; i < context->width * context->height; ++i) {
                const uint32_t p = context->colorBuffer[i];
                reds += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40;
            }
            EXPECT_EQ(reds, 0) << c.name;
        }
        face->AttachContext(nullptr);
    }
    kernel::DestroyRenderContext(context);
}

}  // namespace
