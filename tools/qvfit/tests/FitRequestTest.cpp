// Where the fitting editor puts a new model: the album category of the main program's
// request, taken once, else the documents folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mainapp/editors/EditorFiles.h"
#include "platform/io/IniFile.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "tools/qvfit/FitRequest.h"

namespace {

namespace fs = std::filesystem;
using namespace mainapp::editors;

// Each test gets a fresh private temp folder as the data root, and the album category
// "albums/tjm/people" is made inside it, so the request and reply files and the category vanish
// with the folder.
class FitRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.Create("qvfit-request-", {}, nullptr));
        platform::io::SetDataRoot(tmp.path());
        category = tmp.file("albums/tjm/people");
        fs::create_directories(category);
    }
    // The data root is cleared so a later test does not resolve paths into this test's deleted
    // folder.
    void TearDown() override { platform::io::SetDataRoot({}); }
    void Write(const char* section, const char* key, const std::string& value) {
        ASSERT_TRUE(platform::io::ProfileWriteString(RequestFilePath(), section, key, value));
    }
    platform::io::PrivateTempDir tmp;
    std::string category;
};

TEST_F(FitRequestTest, ANewModelGoesToTheRequestedCategoryOnce) {
    const std::string documents = (fs::path(platform::io::DocumentsFolder()) / "Parlamo Model").string();
    // Each case says whether Function is written, what Category holds and which folder the model
    // name must land in.
    const struct {
        const char* what;
        const char* function;  // null: not written (a picture handed on the command line)
        std::string category;
        std::string folder;  // where the model goes
    } cases[] = {
        {"new model into the album", "new", category, category},
        {"picture handed over", nullptr, category, category},
        {"no category", "new", "-", documents},
        {"category gone", "new", tmp.file("albums/tjm/gone"), documents},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The request file is removed first, so no key from the previous case is read by this one.
        fs::remove(RequestFilePath());
        if (c.function) Write(kFittingSection, "Function", c.function);
        Write(kScriptSection, "Category", c.category);
        // TjmName belongs to the request but is not the fitting editor's key: the check after the
        // second take shows it is left in place.
        Write(kScriptSection, "TjmName", "-");
        const qvfit::FitRequest request = qvfit::TakeFitRequest();
        EXPECT_EQ(request.function, c.function ? c.function : "");
        std::string error;
        // The free name is the photo's base name with ".tjm" in the requested category; "-" or a
        // category folder that does not exist falls back to the "Parlamo Model" folder under
        // Documents.
        const std::string model = qvfit::FreeModelName("/photos/ann.jpg", request.category, &error);
        EXPECT_EQ(model, (fs::path(c.folder) / "ann.tjm").string()) << error;
        // Taken: a later start finds no request, and the keys of others stay.
        const qvfit::FitRequest again = qvfit::TakeFitRequest();
        EXPECT_EQ(again.function, "");
        EXPECT_EQ(again.category, "");
        EXPECT_EQ(platform::io::ProfileGetString(RequestFilePath(), kScriptSection, "TjmName"), "-");
    }
}

TEST_F(FitRequestTest, ATakenNameIsNumbered) {
    // Writing an ini key creates the file, so ann.tjm and ann-1.tjm both exist; the first free
    // number is then 2. The photo's own extension (.png here) plays no part in the name.
    for (const char* taken : {"ann.tjm", "ann-1.tjm"}) platform::io::ProfileWriteString(category + "/" + taken, "x", "y", "z");
    std::string error;
    EXPECT_EQ(qvfit::FreeModelName("ann.png", category, &error), category + "/ann-2.tjm") << error;
}

}  // namespace
