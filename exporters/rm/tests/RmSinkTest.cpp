// The RealMedia exporter over the bridge: library roots, the clip author, the audience
// choice and cancels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "exporters/avi/tests/AviSinkTestSupport.h"
#include "exporters/rm/RmSink.h"
#include "platform/io/FileIO.h"
#include "platform/win/registry/Registry.h"
#include "platform/tests/ScopedEnv.h"

using namespace avitest;
using namespace platform::win;

namespace {

// A private registry and a library root with the four shipped folders.
struct Root {
    // Each Root gets its own temporary folder, and QV_REGISTRY_DIR points the registry calls
    // there, so every case starts with an empty registry.
    platform::io::PrivateTempDir dir;
    testenv::Env env;
    Root() {
        EXPECT_TRUE(dir.Create("qv-rmsink-"));
        env.Set("QV_REGISTRY_DIR", dir.path());
        for (const char* f : {"Realbin", "Realbin/Codecs", "Realbin/Common", "Realbin/Encoder", "Realbin/Plugins", "common"})
            ::mkdir(dir.file(f).c_str(), 0700);
        // The one-byte marker lets CheckNeedInstall find ENLV3260.DLL. It has no "FileVersion="
        // line, so CheckVersion treats it as needing a copy.
        EXPECT_TRUE(platform::io::WriteFileAtomically(dir.file("Realbin/Encoder/ENLV3260.DLL"), std::vector<uint8_t>{'m'}));
        HKEY k = nullptr;
        // A registered CommonFilesDir makes InstallReal copy the shipped folders under dir/common
        // rather than the user's data folder.
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, nullptr, 0, KEY_ALL_ACCESS,
                       nullptr, &k, nullptr);
        const std::string common = dir.file("common");
        RegSetValueEx(k, "CommonFilesDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(common.c_str()),
                      static_cast<DWORD>(common.size() + 1));
        RegCloseKey(k);
    }
    std::string root() const { return dir.file("Realbin"); }
};

// Records a "C" event, hands back the chosen index, and returns answerChoice; 0 cancels the export
// at the choice.
struct Chooser : Recorder {
    int index = 0, answerChoice = 1;
    int OnChooseOption(int* i) override {
        events.push_back("C");
        *i = index;
        return answerChoice;
    }
};

}  // namespace

// Covers both a slash and a backslash already at the end of the root, so no doubled separator
// appears.
TEST(RmSink, LibraryRootsWithAndWithoutTrailingSlash) {
    EXPECT_EQ(CRmSink::LibraryFolder("/opt/rb", "Codecs"), "/opt/rb/Codecs");
    EXPECT_EQ(CRmSink::LibraryFolder("/opt/rb/", "Codecs"), "/opt/rb/Codecs");
    EXPECT_EQ(CRmSink::LibraryFolder("C:\\rb\\", "Codecs"), "C:\\rb\\Codecs");
}

// Before the key exists the fixed text is returned. After "Ada" is stored, with its terminator
// counted by sizeof, the registry name is returned.
TEST(RmSink, AuthorFallsBackToTheFixedText) {
    Root r;
    EXPECT_EQ(CRmSink::ClipAuthor(), "RM file from Parlamo");
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\DORNVAL\\Parlamo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                             nullptr),
              ERROR_SUCCESS);
    const char name[] = "Ada";
    RegSetValueEx(k, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
    RegCloseKey(k);
    EXPECT_EQ(CRmSink::ClipAuthor(), "Ada");
}

TEST(RmSink, AudienceChoiceErrorsAndCancels) {
    struct Case {
        const char* name;
        int index;
        int answerChoice;
        // Progress percentage at or above which the caller starts refusing reports.
        int cancelAt;  // 0 never
        int result;
        std::vector<std::string> errors;
        bool outputChanged;
    };
    // Indexes 9 and -1 fall outside 0 to 8 and give E14. Cancel at 30 lands while samples are
    // pushed (0 to 60), and cancel at 70 lands in the engine's finishing (60 to 100). Only a full
    // run replaces old.rm.
    const Case cases[] = {
        {"audience 9", 9, 1, 0, 0, {"E14"}, false},
        {"audience -1", -1, 1, 0, 0, {"E14"}, false},
        {"cancel at the choice", 0, 0, 0, 0, {}, false},
        {"cancel while pushing", 0, 1, 30, 0, {}, false},
        {"cancel while finishing", 0, 1, 70, 0, {}, false},
        {"audience 5", 5, 1, 0, 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Root r;
        Material m;
        MakeMaterial(m, 30, 32, 24, 10, 3000);
        const std::string out = m.file("old.rm");
        // The target starts with "old", so any change to its bytes shows the export replaced it.
        ASSERT_TRUE(platform::io::WriteFileAtomically(out, std::vector<uint8_t>{'o', 'l', 'd'}));
        Chooser progress;
        progress.index = c.index;
        progress.answerChoice = c.answerChoice;
        progress.answer = [&](int p) { return c.cancelAt && p >= c.cancelAt ? 0 : 1; };
        CRmSink sink;
        // The root is given with a trailing slash to check that LibraryFolder joins it without
        // doubling the separator.
        EXPECT_EQ(sink.InstallProfile((r.root() + "/").c_str()), 1);
        sink.SetMediaInfo(&m.info);
        // deleteSources is 1 here, yet a successful run must still leave the WAV in place.
        sink.SetupWorkingDirectory((m.dir.path() + "/").c_str(), 1);
        sink.RegistProgress(&progress);
        EXPECT_EQ(sink.Export(nullptr, out.c_str()), c.result);
        std::vector<std::string> errors;
        for (const auto& e : progress.events)
            if (e[0] == 'E') errors.push_back(e);
        EXPECT_EQ(errors, c.errors);
        std::vector<uint8_t> now;
        ASSERT_TRUE(platform::io::ReadFileBytes(out, now));
        // A cancelled or refused export must leave the old target byte for byte as it was.
        EXPECT_EQ(now != std::vector<uint8_t>({'o', 'l', 'd'}), c.outputChanged);
        if (c.result) {
            auto p = progress.progress();
            // Progress must never go backwards across the push phase and the finishing phase, and
            // it must end at exactly 100.
            EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
            EXPECT_EQ(p.back(), 100);
            EXPECT_TRUE(Exists(m.wav));  // RmSink never deletes its sources
        }
    }
}
