// The WMV exporter end to end over the encoder stand-in: profile installation, the
// profile chosen by index, the traces the caller sees, cancels and refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "exporters/avi/tests/AviSinkTestSupport.h"
#include "exporters/wmv/WmvSink.h"
#include "exporters/wmv/encoder/WmEncoder.h"
#include "platform/io/FileIO.h"
#include "platform/io/UserFolders.h"

using namespace avitest;

namespace {

// A private data root, so the encoder's profile folder is the test's own.
struct Root {
    // Points the data root at a fresh temp folder, so the encoder's profile folder, and any
    // profiles installed, belong to this test only.
    platform::io::PrivateTempDir dir;
    Root() {
        EXPECT_TRUE(dir.Create("qv-wmvroot-"));
        platform::io::SetDataRoot(dir.path());
    }
    // Resets the data root to "" so later tests do not see this folder.
    ~Root() { platform::io::SetDataRoot(""); }
    std::string profileFolder() const { return wmenc::ProfileManager().ProfileFolder(); }
};

// Records "C" with the index offered. Its answer (1 in most cases, 0 to cancel) is returned as the
// choice result.
struct Chooser : Recorder {
    int answerChoice = 1;
    int chosen = -1;
    int OnChooseOption(int* index) override {
        events.push_back("C");
        chosen = *index;
        return answerChoice;
    }
};

// Writes five profiles, named by ProfileName(i, true) and formatted by FormatPrx, as own0.prx to
// own4.prx. The returned path ends with a slash.
std::string ownProfilesFolder(const Material& m) {
    const std::string folder = m.file("Profile");
    ::mkdir(folder.c_str(), 0700);
    const int rates[5][2] = {{22000, 24000}, {32000, 24000}, {40000, 24000}, {96000, 32000}, {300000, 64000}};
    for (int i = 0; i < 5; ++i) {
        WmvProfile p{CWmvSink::ProfileName(i, true), rates[i][0], rates[i][1], 0};
        const std::string text = FormatPrx(p);
        EXPECT_TRUE(platform::io::WriteFileAtomically(folder + "/own" + std::to_string(i) + ".prx",
                                                      {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    }
    return folder + "/";
}

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::vector<uint8_t> b;
    platform::io::ReadFileBytes(path, b);
    return b;
}

}  // namespace

// own1.prx already exists in the profile folder as unparsable bytes. It is kept as it was, so the
// collection parses only the four other own files: 5 stock + 4.
TEST(WmvSink, InstallProfileCopiesNewProfilesAndKeepsExistingOnes) {
    Root root;
    Material m;
    MakeMaterial(m, 1, 8, 8, 10, 100);
    const std::string own = ownProfilesFolder(m);
    const std::string empty = m.file("empty/");
    ::mkdir(empty.c_str(), 0700);
    // No .prx at all: 0.
    CWmvSink none;
    EXPECT_EQ(none.InstallProfile(empty.c_str()), 0);
    // A profile of the same name already there stays as it is; the others are copied.
    const std::string kept = root.profileFolder() + "/own1.prx";
    ASSERT_TRUE(platform::io::WriteFileAtomically(kept, std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    CWmvSink sink;
    // The folder path is passed without its trailing slash.
    EXPECT_EQ(sink.InstallProfile(own.substr(0, own.size() - 1).c_str()), 1);  // without the trailing slash too
    EXPECT_EQ(bytesOf(kept), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(bytesOf(root.profileFolder() + "/own3.prx"), bytesOf(own + "own3.prx"));
    wmenc::ProfileCollection profiles(root.profileFolder());
    EXPECT_EQ(profiles.Count(), 5 + 4);  // stock + the four readable own ones
}

TEST(WmvSink, ExportTraceAndProfileChoice) {
    if (!HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    Root root;
    struct Case {
        bool own;
        int index;
        int result;
        std::vector<std::string> errors;
    };
    // Fields are own profiles installed, option index, expected result and expected errors. As the
    // cases show, E16 appears when no own profiles were installed, and E18 when the index lies
    // outside 0 to 4, which makes the export fail.
    const Case cases[] = {
        {true, 2, 1, {}},
        {false, 4, 1, {"E16"}},
        {true, 7, 0, {"E18"}},
        {false, -1, 0, {"E16", "E18"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("own " + std::to_string(c.own) + " index " + std::to_string(c.index));
        Material m;
        MakeMaterial(m, 10, 33, 17, 10, 1000);
        // The option index is what the chooser is shown, and it is checked against chosen
        // afterwards.
        m.info.nOption = c.index;
        const std::string out = m.file("out.wmv");
        Chooser progress;
        CWmvSink sink;
        if (c.own) {
            ASSERT_EQ(sink.InstallProfile(ownProfilesFolder(m).c_str()), 1);
        }
        sink.SetMediaInfo(&m.info);
        sink.SetupWorkingDirectory((m.dir.path() + "/").c_str(), 0);
        sink.RegistProgress(&progress);
        EXPECT_EQ(sink.Export(nullptr, out.c_str()), c.result) << sink.ErrorText();
        EXPECT_EQ(progress.chosen, c.index);
        std::vector<std::string> errors;
        for (const auto& e : progress.events)
            if (e[0] == 'E') errors.push_back(e);
        EXPECT_EQ(errors, c.errors);
        std::vector<std::string> rest;
        for (const auto& e : progress.without('P'))
            if (e[0] != 'E') rest.push_back(e);
        // Leaving out progress and error events, the status trace is the same in every case,
        // success or failure.
        EXPECT_EQ(rest, (std::vector<std::string>{"S100", "S102", "S101", "C", "S201", "S202", "S203", "F0"}));
        auto p = progress.progress();
        // Progress never goes backwards.
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
        // The temporary AVI is removed whether the export succeeded or failed.
        EXPECT_FALSE(Exists(m.file(CWmvSink::kTempName)));
        if (c.result) {
            EXPECT_EQ(p.back(), 100);
            // The reports must pass through 60 on the way to 100.
            EXPECT_NE(std::find(p.begin(), p.end(), 60), p.end());
            EXPECT_EQ(mediatest::Probe(out, "v:0", "codec_name"), "wmv2");
            EXPECT_EQ(mediatest::Probe(out, "a:0", "codec_name"), "wmav2");
            EXPECT_EQ(mediatest::Probe(out, "v:0", "width"), "34");
            std::string errs;
            // Decodes the whole movie and expects ffmpeg to report nothing.
            EXPECT_EQ(avitest::Run("ffmpeg -v error -i " + Quote(out) + " -f null - 2>&1", &errs), 0);
            EXPECT_EQ(errs, "");
        } else {
            // A failed export must not create the output.
            EXPECT_FALSE(Exists(out));
        }
    }
}

// In both cases the export returns 0, the earlier output bytes survive, no F0 is sent and no
// hidden staging file is left.
TEST(WmvSink, CancelAtTheChoiceOrDuringEncodingKeepsTheOldOutput) {
    Root root;
    struct Case {
        const char* name;
        int choice;     // OnChooseOption's answer
        bool cancelWhileEncoding;  // OnProgress answers 0 from the first report after the encoder's set-up
    };
    const Case cases[] = {{"at the choice", 0, false}, {"while encoding", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Material m;
        // Larger material than the trace test, so the encoding lasts long enough to be refused.
        MakeMaterial(m, 300, 128, 128, 15, 20000);
        const std::string out = m.file("old.wmv");
        const std::vector<uint8_t> old = {'k', 'e', 'e', 'p'};
        ASSERT_TRUE(platform::io::WriteFileAtomically(out, old));
        Chooser progress;
        progress.answerChoice = c.choice;
        int cancelAnswers = 0;
        // Keyed to the set-up status, not to a percent: a short movie can be encoded between two
        // progress polls, and then no report above 60 ever comes.
        progress.answer = [&](int) {
            const bool encoding = std::count(progress.events.begin(), progress.events.end(), "S203") > 0;
            if (c.cancelWhileEncoding && encoding) {
                ++cancelAnswers;
                return 0;
            }
            return 1;
        };
        CWmvSink sink;
        sink.SetMediaInfo(&m.info);
        sink.SetupWorkingDirectory((m.dir.path() + "/").c_str(), 0);
        sink.RegistProgress(&progress);
        // A cancel is not a success.
        EXPECT_EQ(sink.Export(nullptr, out.c_str()), 0);
        // The first refusal ends the encoding: the exporter asks nothing more once told to stop.
        if (c.cancelWhileEncoding) {
            EXPECT_EQ(cancelAnswers, 1);
        }
        EXPECT_EQ(bytesOf(out), old) << ::testing::PrintToString(progress.events);
        EXPECT_FALSE(Exists(m.file(CWmvSink::kTempName)));
        // No own profiles are installed here, so E16 is the only error allowed.
        EXPECT_EQ(std::count(progress.events.begin(), progress.events.end(), "F0"), 0);
        std::vector<std::string> errors;
        for (const auto& e : progress.events)
            if (e[0] == 'E' && e != "E16") errors.push_back(e);
        EXPECT_TRUE(errors.empty());
        // No partial movie beside the output.
        std::string listing;
        // Counts entries starting with ".old.wmv", the prefix the encoder's staging name takes for
        // this output. Zero means the partial movie was removed.
        avitest::Run("ls -a " + Quote(m.dir.path()) + " | grep -c '^\\.old\\.wmv' || true", &listing);
        EXPECT_EQ(listing, "0\n");
    }
}
