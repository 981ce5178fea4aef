// Remembered document folders and files, the documents folder's choice chain, the install
// folder through the script files' association and the preview switch, each under a
// temporary home, data root and registry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/tests/MockHost.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/registry/Registry.h"
#include "platform/tests/ScopedEnv.h"

using namespace platform::win;
using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
namespace fs = std::filesystem;

namespace frameworktest {
namespace {

// Stores a REG_SZ with its terminator counted in the size; ASSERT_EQ in this void helper ends only
// the helper, not the calling test.
void SetString(HKEY root, const std::string& key, const char* name, const std::string& value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    RegCloseKey(k);
}

// Each test runs under its own temporary root: HOME, the file-backed registry and the data root
// all point inside it, the documents folder exists, the static document paths are cleared and the
// program folder is root/share/talkinghead/.
class DocumentFolders : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(tmp.Create("framework-docs-", {}, &error)) << error;
        root = tmp.path();
        fs::create_directories(root + "/home");
        fs::create_directories(root + "/registry");
        fs::create_directories(root + "/share/talkinghead");
        env.Set("HOME", root + "/home");
        env.Set("QV_REGISTRY_DIR", root + "/registry");
        platform::io::SetDataRoot(root);
        // The expected documents folder is asked of the platform rather than built by hand, so the
        // tests follow wherever it lives under this root.
        documents = platform::io::DocumentsFolder();
        fs::create_directories(documents);
        // The remembered paths are static and outlive a test, so they are freed before and after
        // each one.
        CQVZOProcBase::FinalDeconstructor();
        std::snprintf(CQVZOProcBase::m_tszModulePath, kQVZOPathSize, "%s/share/talkinghead/", root.c_str());
        // 1056 and 1055 match kQVZOModelFolderString and kQVZOScriptFolderString; any other id
        // yields an empty name.
        ON_CALL(host, iLoadMainString(_, _, _)).WillByDefault(Invoke([](int id, char* buffer, int size) {
            const char* text = id == 1056 ? "Parlamo Model" : id == 1055 ? "Parlamo Script" : "";
            std::snprintf(buffer, size_t(size), "%s", text);
        }));
        // Binding the mock host lets GetDocumentPath load the sub-folder names.
        page.m_pHost = &host;
    }
    // Static state and the data root are reset so no choice leaks into the next test.
    void TearDown() override {
        CQVZOProcBase::FinalDeconstructor();
        CQVZOProcBase::m_tszModulePath[0] = 0;
        platform::io::SetDataRoot({});
        env.Restore();
    }
    // target starts as "untouched", so a null return shows as "null:untouched" when
    // GetDocumentPath wrote nothing, and with other text when it wrote something first.
    std::string Get(QVZODOCTYPE kind, const char* name = nullptr) {
        char target[2048] = "untouched";
        char* r = page.GetDocumentPath(kind, name, target);
        if (!r) return std::string("null:") + target;
        EXPECT_EQ(r, target);
        return target;
    }
    void SetDataDirectory(const std::string& path) {
        SetString(HKEY_LOCAL_MACHINE, "Software\\DORNVAL\\Parlamo", "Parlamo Data Directory", path);
    }
    platform::io::PrivateTempDir tmp;
    std::string root, documents;
    testenv::Env env;
    NiceMock<MockHost> host;
    CQVZOProcBase page;
};

// The choice chain per kind. "data" is an existing folder named by the registry.
struct ChainCase {
    const char* what;
    QVZODOCTYPE kind;
    const char* dataDirectory;  // relative to the root; null: no value
    enum { kExists, kMissing, kBlocked } documents;  // blocked: a file where the folder would be
    const char* personal;  // relative to the root; null: no value
    const char* expected;  // relative to the root
};

class DocumentChain : public DocumentFolders, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(DocumentChain, PicksTheFirstFolderThatExists) {
    const ChainCase& c = GetParam();
    // Both candidate folders always exist; only the registry values decide whether they are
    // offered.
    fs::create_directories(root + "/data");
    fs::create_directories(root + "/personal");
    if (c.dataDirectory) SetDataDirectory(root + "/" + c.dataDirectory);
    // kMissing removes the documents folder so GetDocumentPath must make it; kBlocked also puts a
    // file in its place so it cannot be made.
    if (c.documents != ChainCase::kExists) fs::remove_all(documents);
    if (c.documents == ChainCase::kBlocked) std::ofstream(documents) << "not a folder";
    // The shell folder is written with a trailing backslash, which RegistryFolder turns into '/'
    // and drops: "root/personal\" becomes "root/personal".
    if (c.personal)
        SetString(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                  "Personal", root + "/" + c.personal + "\\");
    EXPECT_EQ(Get(c.kind), root + "/" + c.expected) << c.what;
    // The chosen folder must also exist afterwards, sub-folder included.
    EXPECT_TRUE(fs::is_directory(root + "/" + c.expected)) << c.what;
}

// Traces: "data/" becomes "root/data" and then "root/data/Parlamo Script"; the messenger package
// has no sub-folder, so the data directory is skipped and documents wins; a blocked documents
// folder passes to the shell folder, and with no usable shell folder, the value missing or naming
// "nowhere", the user's own folder, here root/data/documents, is used.
INSTANTIATE_TEST_SUITE_P(
    Table, DocumentChain,
    ::testing::Values(
        ChainCase{"model, no data directory", QVZODOC_MODEL_FOLDER, nullptr, ChainCase::kExists, nullptr,
                  "documents/Parlamo Model"},
        ChainCase{"script, data directory missing", QVZODOC_SCRIPT_FOLDER, "gone", ChainCase::kExists, nullptr,
                  "documents/Parlamo Script"},
        ChainCase{"model, data directory", QVZODOC_MODEL_FOLDER, "data", ChainCase::kExists, nullptr,
                  "data/Parlamo Model"},
        ChainCase{"wave import, trailing slash", QVZODOC_WAVE_IMPORT_FOLDER, "data/", ChainCase::kExists, nullptr,
                  "data/Parlamo Script"},
        ChainCase{"image import", QVZODOC_IMAGE_IMPORT_FOLDER, nullptr, ChainCase::kExists, nullptr,
                  "documents/Parlamo Model"},
        ChainCase{"messenger package skips the data directory", QVZODOC_MESSENGER_PACKAGE_FOLDER, "data",
                  ChainCase::kExists, nullptr, "documents"},
        ChainCase{"export folder", QVZODOC_EXPORT_FOLDER, nullptr, ChainCase::kExists, nullptr, "documents"},
        ChainCase{"no documents: made", QVZODOC_CARD_PACKAGE_FOLDER, nullptr, ChainCase::kMissing, "personal",
                  "documents"},
        ChainCase{"no documents, no folder for them: the shell folder", QVZODOC_CARD_PACKAGE_FOLDER, nullptr,
                  ChainCase::kBlocked, "personal", "personal"},
        ChainCase{"nor a shell folder: the user's own, never the install folder", QVZODOC_CARD_MUSIC_FOLDER,
                  nullptr, ChainCase::kBlocked, nullptr, "data/documents"},
        ChainCase{"shell folder missing: the user's own", QVZODOC_MESSENGER_SAVE_FOLDER, nullptr,
                  ChainCase::kBlocked, "nowhere", "data/documents"},
        ChainCase{"model, no documents: made with its sub-folder", QVZODOC_MODEL_FOLDER, nullptr,
                  ChainCase::kMissing, nullptr, "documents/Parlamo Model"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// After the remembered folder is deleted the next call builds the default model folder instead of
// failing, and a null path is refused.
TEST_F(DocumentFolders, ARememberedFolderIsKeptWhileItExistsAndReplacedWhenDeleted) {
    fs::create_directories(root + "/mine");
    std::string mine = root + "/mine";
    ASSERT_EQ(CQVZOProcBase::SetDocumentPath(QVZODOC_MODEL_FOLDER, mine.data()), 1);
    EXPECT_EQ(Get(QVZODOC_MODEL_FOLDER, "a.tjm"), mine + "/a.tjm");
    fs::remove_all(mine);
    EXPECT_EQ(Get(QVZODOC_MODEL_FOLDER), documents + "/Parlamo Model");
    EXPECT_EQ(CQVZOProcBase::SetDocumentPath(QVZODOC_MODEL_FOLDER, nullptr), 0);
}

// A remembered file is answered as stored, with no folder logic; nothing remembered or the file
// removed both give null with target unwritten.
TEST_F(DocumentFolders, ARememberedFileIsAnsweredOnlyWhileItExists) {
    EXPECT_EQ(Get(QVZODOC_LAST_MODEL_FILE), "null:untouched");  // nothing remembered
    std::string file = root + "/face.tjm";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    ASSERT_EQ(CQVZOProcBase::SetDocumentPath(QVZODOC_LAST_MODEL_FILE, file.data()), 1);
    EXPECT_EQ(Get(QVZODOC_LAST_MODEL_FILE), file);
    fs::remove(file);
    EXPECT_EQ(Get(QVZODOC_LAST_MODEL_FILE), "null:untouched");
}

// A stored folder with a trailing '/' gets the name directly, and without a name comes back
// exactly as stored.
TEST_F(DocumentFolders, ATargetEndingInASeparatorGetsNoSecondOne) {
    std::string folder = root + "/cards/";
    fs::create_directories(folder);
    ASSERT_EQ(CQVZOProcBase::SetDocumentPath(QVZODOC_CARD_PACKAGE_FOLDER, folder.data()), 1);
    EXPECT_EQ(Get(QVZODOC_CARD_PACKAGE_FOLDER, "x.exe"), folder + "x.exe");
    EXPECT_EQ(Get(QVZODOC_CARD_PACKAGE_FOLDER), folder);
}

TEST_F(DocumentFolders, OverLongPathsAreRefusedNotCut) {
    // kQVZODocPathSize characters leave no room for the terminator, so the path is refused and the
    // slot is not even allocated; one fewer is kept in full.
    std::string tooLong(kQVZODocPathSize, 'a');
    EXPECT_EQ(CQVZOProcBase::SetDocumentPath(QVZODOC_LAST_SCRIPT_FILE, tooLong.data()), 0);
    EXPECT_EQ(CQVZOProcBase::m_ptszDocPath[QVZODOC_LAST_SCRIPT_FILE], nullptr);
    std::string longest(kQVZODocPathSize - 1, 'a');
    EXPECT_EQ(CQVZOProcBase::SetDocumentPath(QVZODOC_LAST_SCRIPT_FILE, longest.data()), 1);
    EXPECT_EQ(CQVZOProcBase::m_ptszDocPath[QVZODOC_LAST_SCRIPT_FILE], longest);
    // A data directory of kQVZODocPathSize characters or more is dropped by RegistryFolder, so the
    // script folder falls back to the documents folder.
    SetDataDirectory(root + "/" + std::string(kQVZODocPathSize, 'd'));  // not a usable folder
    EXPECT_EQ(Get(QVZODOC_SCRIPT_FOLDER), documents + "/Parlamo Script");
}

TEST_F(DocumentFolders, ANullTargetGetsNothing) {
    EXPECT_EQ(page.GetDocumentPath(QVZODOC_MODEL_FOLDER, "x", nullptr), nullptr);
}

// ---- Install folder -----------------------------------------------------------------------------

struct InstallCase {
    const char* what;
    const char* command;     // the ".tps" open command, relative to the root ("" none)
    const char* modulePath;  // relative to the root
    const char* expected;    // relative to the root
};

class InstallPath : public DocumentFolders, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(InstallPath, FollowsTheScriptEditorsFolder) {
    const InstallCase& c = GetParam();
    // Both folders exist so the association can point to either; it is stored as ".tps" naming a
    // type whose open command holds the editor's path.
    fs::create_directories(root + "/prog/editor");
    fs::create_directories(root + "/other");
    if (*c.command) {
        SetString(HKEY_CLASSES_ROOT, ".tps", "", "Parlamo.Script");
        SetString(HKEY_CLASSES_ROOT, "Parlamo.Script\\shell\\Open\\Command", "", root + "/" + c.command);
    }
    // The program folder is the fallback when the association yields nothing.
    std::snprintf(CQVZOProcBase::m_tszModulePath, kQVZOPathSize, "%s/%s", root.c_str(), c.modulePath);
    char target[kQVZOPathSize] = {};
    ASSERT_EQ(CQVZOProcBase::GetInstallPath("editor/Dovazoz.exe", target, int(sizeof target)), target) << c.what;
    EXPECT_EQ(std::string(target), root + "/" + c.expected) << c.what;
}

// Traces: "prog/editor/talkwriter.exe" gives "root/prog/editor/", stripped to "root/prog";
// "other/talkwriter.exe" gives "root/other", kept since "other" is not "editor"; an association to
// a missing folder is not used, and the program folder "prog/editor/" strips to "root/prog".
INSTANTIATE_TEST_SUITE_P(
    Table, InstallPath,
    ::testing::Values(
        InstallCase{"no association: the program folder", "", "other/", "other/editor/Dovazoz.exe"},
        InstallCase{"editor in the editor folder", "prog/editor/talkwriter.exe \"%1\"", "other/",
                    "prog/editor/Dovazoz.exe"},
        InstallCase{"backslashes", "prog\\editor\\talkwriter.exe", "other/", "prog/editor/Dovazoz.exe"},
        InstallCase{"an editor folder in any case", "", "prog/Editor//", "prog/editor/Dovazoz.exe"},
        InstallCase{"editor elsewhere", "other/talkwriter.exe", "prog/", "other/editor/Dovazoz.exe"},
        InstallCase{"association to a missing folder", "missing/talkwriter.exe", "prog/editor/",
                    "prog/editor/Dovazoz.exe"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DocumentFolders, AnInstallPathThatDoesNotFitIsRefused) {
    // Eight bytes cannot hold any install path with this name, so the call returns null and the
    // earlier contents stay.
    char target[8] = "keep";
    EXPECT_EQ(CQVZOProcBase::GetInstallPath("editor/Dovazoz.exe", target, int(sizeof target)), nullptr);
    EXPECT_STREQ(target, "keep");
}

TEST_F(DocumentFolders, ThePreviewSwitchLivesInItsRegistryValue) {
    // Each test has a fresh registry, so the switch starts off.
    EXPECT_EQ(CQVZOProcBase::IsPreview(), 0);
    CQVZOProcBase::SetPreview(1);
    EXPECT_EQ(CQVZOProcBase::IsPreview(), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\DORNVAL Inc.\\Parlamo\\1.0", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    // 7 is preset so the check proves the value was actually read.
    DWORD value = 7, size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "TPS preview", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 1u);
    RegCloseKey(key);
    // Turning it off writes 0 rather than deleting the value.
    CQVZOProcBase::SetPreview(0);
    EXPECT_EQ(CQVZOProcBase::IsPreview(), 0);
}

TEST_F(DocumentFolders, TheModulePathPrefixesTheName) {
    char target[kQVZOPathSize];
    // The fixture's program folder already ends in '/', so the name is appended directly.
    EXPECT_EQ(CQVZOProcBase::GetModulePath("qvzoui.ini", target), target);
    EXPECT_EQ(std::string(target), root + "/share/talkinghead/qvzoui.ini");
    // A null target returns null without copying.
    EXPECT_EQ(CQVZOProcBase::GetModulePath("x", nullptr), nullptr);
}

}  // namespace
}  // namespace frameworktest
