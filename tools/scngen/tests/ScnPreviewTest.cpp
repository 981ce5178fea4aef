// scnpreview and its scene reader on damaged scenes: a face naming a vertex that is not there
// or a vertex at no finite position is refused with a reason; a vertex far off the picture is
// drawn (clipped) in no time. Each case changes a few bytes of the default scene.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "render/scn/DefaultSceneBytes.h"
#include "tools/scngen/ScnProbe.h"

namespace {

// Offsets of the first vertex and the first face of a geometry chunk.
struct Places {
    size_t vertices = 0, faces = 0;
};

Places Find(const std::vector<uint8_t>& bytes, const std::string& name) {
    scnprobe::Scene scene;
    std::string error;
    EXPECT_TRUE(scnprobe::Parse(bytes, scene, error)) << error;
    size_t start = 256;
    for (const scnprobe::Chunk& c : scene.chunks) {
        if (c.name == name) {
            // chunk head (type, size, name, matrix), geometry name and four counts, materials
            const size_t vertices = start + 8 + 32 + 64 + 32 + 16 + c.materials.size() * 464;
            return {vertices, vertices + c.vertices.size() * 36};
        }
        start += c.size;
    }
    ADD_FAILURE() << "no chunk " << name;
    return {};
}

void Put(std::vector<uint8_t>& b, size_t at, const void* v, size_t n) { std::memcpy(b.data() + at, v, n); }

TEST(ScnPreview, DamagedScenesAreRefusedOrDrawnNeverAborted) {
    const auto embedded = render::DefaultSceneBytes();
    const std::vector<uint8_t> good(embedded.begin(), embedded.end());
    const Places normal = Find(good, "normal"), eye = Find(good, "LEye");
    const int32_t far = 100000, negative = -1;
    const float nan = std::numeric_limits<float>::quiet_NaN(), huge = 1e30f, inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        size_t at;
        const void* value;
        size_t size;
        const char* reason;  // in the reader's refusal; null when the scene is drawn
    } cases[] = {
        {"face corner past the vertices", normal.faces + 4, &far, 4, "names vertex 100000"},
        {"face corner below zero", normal.faces + 8, &negative, 4, "names vertex -1"},
        {"eye face corner past the vertices", eye.faces, &far, 4, "names vertex 100000"},
        {"one byte of a face corner", normal.faces + 2, "\x01", 1, "names vertex"},
        {"vertex at no number", normal.vertices + 36 * 5, &nan, 4, "not a finite position"},
        {"vertex at infinity", eye.vertices + 4, &inf, 4, "not a finite position"},
        {"vertex far off the picture", normal.vertices + 36 * 7, &huge, 4, nullptr},
    };
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("scnpreview-"));
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        Put(bytes, c.at, c.value, c.size);
        scnprobe::Scene scene;
        std::string error;
        EXPECT_EQ(scnprobe::Parse(bytes, scene, error), c.reason == nullptr) << c.name << ": " << error;
        if (c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        }

        const std::string in = dir.file("s.scn"), out = dir.file("s.png"), log = dir.file("log");
        std::filesystem::remove(out);
        ASSERT_TRUE(platform::io::WriteFileAtomically(in, bytes));
        const std::string cmd = std::string(QV_SCNPREVIEW_PATH) + " " + in + " " + out + " --panel 64 2>" + log;
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(cmd.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(WIFEXITED(status)) << c.name << ": killed by a signal";
        EXPECT_EQ(WEXITSTATUS(status), c.reason ? 1 : 0) << c.name;
        EXPECT_EQ(std::filesystem::exists(out), c.reason == nullptr) << c.name;
        EXPECT_LT(seconds, 30) << c.name;
        std::vector<uint8_t> message;
        ASSERT_TRUE(platform::io::ReadFileBytes(log, message));
        const std::string text(message.begin(), message.end());
        if (c.reason) {
            EXPECT_NE(text.find(std::string("scnpreview: ") + in), std::string::npos) << c.name << ": " << text;
        }
    }
}

}  // namespace
