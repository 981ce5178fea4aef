/*
 * Tests of the head player's model loading and of the helpers it uses: turning a model path or URL
 * into a file path, listing the ".TJM" and ".tjm" candidates for a stem, making private work
 * folders, and seeded random draws. The player tests drive CHeadPlayer with a FakeFace, whose
 * status decides whether the face accepts a model. Models are written with the TJM writer into the
 * test's temporary folder.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "kernel/job/tests/JobFakes.h"
#include "kernel/model/TjmWriter.h"
#include "kernel/model/tests/TjmTestModels.h"
#include "kernel/player/HeadPlayer.h"
#include "kernel/player/ModelPath.h"
#include "kernel/player/PlayerRandom.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

using namespace kernel;

TEST(ModelPath, SchemesAndEscapes) {
    struct Case {
        const char* in;
        const char* out;  // null: refused
    };
    const Case cases[] = {
        {"/home/a/face.tjm", "/home/a/face.tjm"},
        {"file:///home/a/my%20face.tjm", "///home/a/my face.tjm"},
        {"FILE:/x/%41%4a.tjm", "/x/AJ.tjm"},
        {"file:///C:/faces/a.tjm", "C:/faces/a.tjm"},
        {"file:/x/100%.tjm", "/x/100%.tjm"},
        {"file:/x/%zz.tjm", "/x/%zz.tjm"},
        {"file:/x/a%00.tjm", nullptr},
        {"/x/not%20file.tjm", "/x/not%20file.tjm"},
        {"outbind://x/a.tjm", "/x/a.tjm"},
        {"http://example.com/a.tjm", nullptr},
        {"FTP://example.com/a.tjm", nullptr},
        {"gopher:a.tjm", nullptr},
    };
    for (const auto& c : cases) {
        const auto got = NormaliseModelPath(c.in);
        if (!c.out) EXPECT_FALSE(got) << c.in;
        else EXPECT_EQ(c.out, got.value_or("<refused>")) << c.in;
    }
}

TEST(ModelPath, CandidatesReplaceTheExtension) {
    // The extension of the last component is replaced; a dot only in a folder name, as in
    // "/a.b/face", leaves the whole path as the stem.
    EXPECT_EQ((std::vector<std::string>{"/a/face.TJM", "/a/face.tjm"}), ModelPathCandidates("/a/face.jpg"));
    EXPECT_EQ((std::vector<std::string>{"/a.b/face.TJM", "/a.b/face.tjm"}), ModelPathCandidates("/a.b/face"));
}

// Work folders with the players' fixed names live in the process's temporary folder,
// which goes with the process; a name in use gets a fresh folder beside it.
TEST(PrivateFolder, InsideTheProcessTemporaryFolder) {
    const std::string process = platform::io::ProcessTempPath();
    ASSERT_FALSE(process.empty());
    const std::string a = kernel::MakePrivateFolder("QVT-7");
    // The second request for the same name finds it taken and gets a folder whose name starts with
    // "QVT-7-".
    const std::string b = kernel::MakePrivateFolder("QVT-7");
    EXPECT_EQ(a, process + "/QVT-7");
    // rfind from position 0 checks that b starts with that prefix.
    EXPECT_EQ(b.rfind(process + "/QVT-7-", 0), 0u) << b;
    for (const auto& f : {a, b}) EXPECT_TRUE(platform::io::RemoveTree(f));
}

TEST(PlayerRandom, SameSeedSameDrawsWithinBounds) {
    PlayerRandom a(42), b(42), c(43);
    bool differs = false;
    // Each pair of draws uses the same index: equal seeds must agree, the other seed must differ
    // at least once in 200 draws, and each draw stays within 5 to 9 inclusive.
    for (int i = 0; i < 200; ++i) {
        const int x = a.Random(5, 9, i);
        EXPECT_EQ(x, b.Random(5, 9, i));
        EXPECT_GE(x, 5);
        EXPECT_LE(x, 9);
        differs |= x != c.Random(5, 9, i);
    }
    EXPECT_TRUE(differs);
    // Equal bounds leave a single possible value.
    EXPECT_EQ(3, a.Random(3, 3, 0));
}

namespace {
struct PlayerFixture : ::testing::Test {
    std::string dir = ::testing::TempDir();
    std::string Write(const std::string& name, const tjm::TjmModel& m) {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(tjm::WriteTjmFile(path, m));
        return path;
    }
};
}  // namespace

TEST_F(PlayerFixture, ModelLoadStatuses) {
    auto face = std::make_unique<kernel::testing::FakeFace>();
    // The raw pointer is taken before the face moves into the player, so its status can be changed
    // later.
    kernel::testing::FakeFace* facePtr = face.get();
    CHeadPlayer player(std::move(face));
    const std::span<const uint8_t> scene(kernel::testing::kFakeScene);
    tjm::TjmModel m = tjm::testing::SampleModel();
    const std::string good = Write("good.tjm", m);

    EXPECT_EQ(1, player.LoadModel(good.c_str(), scene));
    // A good load leaves the state at 2, and a failed load sets it back to 0.
    EXPECT_EQ(2, player.ModelState());
    EXPECT_EQ(80, player.ModelHeader().volume);

    // An empty scene span is refused as a bad model.
    EXPECT_EQ(0, player.LoadModel(good.c_str(), {})) << "no scene data";
    EXPECT_EQ(kPlayerBadModel, player.Status());
    EXPECT_EQ(0, player.ModelState());

    // A model that names another scene is refused.
    std::memcpy(m.header.sceneName, "male.scn\0", 9);
    EXPECT_EQ(0, player.LoadModel(Write("other.tjm", m).c_str(), scene));
    EXPECT_EQ(kPlayerBadModel, player.Status());

    facePtr->status = kPlayerTextureFailed;
    EXPECT_EQ(0, player.LoadModel(good.c_str(), scene));
    EXPECT_EQ(kPlayerTextureFailed, player.Status());
    facePtr->status = 0;

    const std::string blank = Write("my face.tjm", tjm::testing::SampleModel());
    // Dropping the 11 characters of "my face.tjm" leaves the folder with its trailing slash, and
    // the escaped name puts the space back as %20.
    const std::string escaped = "file://" + blank.substr(0, blank.size() - 11) + "my%20face.tjm";
    EXPECT_EQ(1, player.LoadModel(escaped.c_str(), scene)) << escaped;
    EXPECT_EQ(1, player.LoadModel(("file://" + good).c_str(), scene));
    EXPECT_EQ(kPlayerOk, player.Status());
    EXPECT_EQ(0, player.LoadModel("http://example.com/good.tjm", scene));
    // A refused scheme fails before any load, so the status from the last load stays kPlayerOk.
    EXPECT_EQ(kPlayerOk, player.Status()) << "a refused scheme leaves the status";
}

// The model is read from the stem with ".TJM" whatever the extension given, never from the
// file the caller named: a photo beside its model is not read as a model.
TEST_F(PlayerFixture, ModelIsReadFromItsTjmFileNotTheFileNamed) {
    const std::string folder = dir + "/beside";
    // A folder left by an earlier run is accepted.
    ASSERT_TRUE(::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
    CHeadPlayer player(std::make_unique<kernel::testing::FakeFace>());
    const std::span<const uint8_t> scene(kernel::testing::kFakeScene);
    // Bytes that are not a model, written under the path the load is asked for.
    const std::vector<uint8_t> photo = {0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F', 0};
    struct Case {
        const char* model;  // the model file on disk (null: none)
        const char* asked;  // the path given to the load
        int result;
    };
    const Case cases[] = {
        {"face.tjm", "face.jpg", 1},   // the photo beside it is not read
        {"plain.tjm", "plain", 1},     // no extension: ".tjm" appended
        {"Face2.Tjm", "Face2.jpg", 1}, // any spelling of the extension
        {nullptr, "lonely.jpg", 0},    // a photo without a model is no model
    };
    for (const Case& c : cases) {
        const std::string asked = folder + "/" + c.asked;
        ASSERT_TRUE(platform::io::WriteFileAtomically(asked, photo)) << asked;
        if (c.model) {
            ASSERT_TRUE(tjm::WriteTjmFile(folder + "/" + c.model, tjm::testing::SampleModel()));
        }
        // Each load succeeds only when a model file exists under the stem, and the status must
        // match the result.
        EXPECT_EQ(c.result, player.LoadModel(asked.c_str(), scene)) << c.asked;
        EXPECT_EQ(c.result ? kPlayerOk : kPlayerBadModel, player.Status()) << c.asked;
    }
}
