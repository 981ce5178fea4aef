// The HRM exporter: progress spans and statuses, failed job steps, cancels.
#include <gtest/gtest.h>

#include "exporters/avi/tests/AviSinkTestSupport.h"
#include "exporters/hrm/HrmSink.h"
#include "platform/io/FileIO.h"

using namespace avitest;

namespace {
// Records "C" where the exporter offers the audience choice and answers answerChoice; 0 is a
// refusal, which Export treats as a cancel. The index is left unchanged.
struct Chooser : Recorder {
    int answerChoice = 1;
    int OnChooseOption(int*) override {
        events.push_back("C");
        return answerChoice;
    }
};
// The error events only, in the order they were sent.
std::vector<std::string> errorsOf(const Recorder& r) {
    std::vector<std::string> e;
    for (const auto& s : r.events)
        if (s[0] == 'E') e.push_back(s);
    return e;
}
}  // namespace

TEST(HrmSink, ProgressSpansStatusesAndFailedSteps) {
    // Skipped without ffprobe, because the successful cases probe the written codecs.
    if (!HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
    struct Case {
        const char* name;
        int index;
        const char* output;  // relative to the material's folder
        int result;
        std::vector<std::string> errors;
    };
    // Audiences 2 and 8 encode. 9 is rejected by CreateJob, giving E17. The missing folder is
    // caught when the output is given as the destination, before any encoding, giving E11.
    const Case cases[] = {
        {"audience 2", 2, "out.rm", 1, {}},
        {"audience 8", 8, "out.rm", 1, {}},
        {"no audience 9", 9, "out.rm", 0, {"E17"}},
        {"destination folder missing", 0, "missing/out.rm", 0, {"E11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Material m;
        MakeMaterial(m, 10, 30, 20, 10, 1000);
        m.info.nOption = c.index;
        Chooser progress;
        CHrmSink sink;
        EXPECT_EQ(sink.InstallProfile(nullptr), 1);
        sink.SetMediaInfo(&m.info);
        sink.SetupWorkingDirectory((m.dir.path() + "/").c_str(), 0);
        sink.RegistProgress(&progress);
        const std::string out = m.file(c.output);
        EXPECT_EQ(sink.Export(nullptr, out.c_str()), c.result) << sink.ErrorText();
        EXPECT_EQ(errorsOf(progress), c.errors);
        // The temporary AVI name is never left behind in the working folder, whatever the outcome.
        EXPECT_FALSE(Exists(m.file(CHrmSink::kTempName)));
        auto p = progress.progress();
        // Progress never goes backwards.
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
        std::vector<std::string> rest;
        for (const auto& e : progress.without('P'))
            if (e[0] != 'E') rest.push_back(e);
        if (c.result) {
            // S300 comes before the library set-up, C at the audience choice, S301 before the
            // encoding and F0 at the end.
            EXPECT_EQ(rest, (std::vector<std::string>{"S100", "S102", "S101", "S300", "C", "S301", "F0"}));
            EXPECT_EQ(p.back(), 100);
            // 100 only at the job's end.
            EXPECT_EQ(std::find(p.begin(), p.end(), 100) - p.begin(), p.end() - p.begin() - std::count(p.begin(), p.end(), 100));
            // The AVI pass stays in 0 to 50, the job in 50 to 100.
            bool job = false;
            // Before S300, each percent is at most 50; after it, each is at least 50.
            for (const auto& e : progress.events) {
                if (e == "S300") job = true;
                if (e[0] == 'P') {
                    EXPECT_TRUE(job ? std::stoi(e.substr(1)) >= 50 : std::stoi(e.substr(1)) <= 50) << e;
                }
            }
            EXPECT_EQ(mediatest::Probe(out, "v:0", "codec_name"), "rv20");
            // The test expects ra_144 sound for audiences up to 2 and ac3 for higher ones.
            EXPECT_EQ(mediatest::Probe(out, "a:0", "codec_name"), c.index <= 2 ? "ra_144" : "ac3");
        } else {
            EXPECT_FALSE(Exists(out));
            // A failure before the encoding leaves the last percent within the material pass.
            EXPECT_LE(p.back(), 50);
        }
    }
}

TEST(HrmSink, CancelAtTheChoiceOrDuringTheJobKeepsTheOldOutput) {
    struct Case {
        const char* name;
        int choice;
        int cancelAt;  // 0 never
    };
    // The first case refuses the audience choice. The second answers 0 to the first percent of 51
    // or more, which is inside the job's span, so the job sees the refusal and cancels the
    // encoding.
    const Case cases[] = {{"at the choice", 0, 0}, {"during the job", 1, 51}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Material m;
        MakeMaterial(m, 60, 64, 48, 15, 4000);
        const std::string out = m.file("old.rm");
        // An existing output must survive a cancel byte for byte.
        const std::vector<uint8_t> old = {'o', 'l', 'd'};
        ASSERT_TRUE(platform::io::WriteFileAtomically(out, old));
        Chooser progress;
        progress.answerChoice = c.choice;
        progress.answer = [&](int p) { return c.cancelAt && p >= c.cancelAt ? 0 : 1; };
        CHrmSink sink;
        sink.SetMediaInfo(&m.info);
        sink.SetupWorkingDirectory((m.dir.path() + "/").c_str(), 0);
        sink.RegistProgress(&progress);
        EXPECT_EQ(sink.Export(nullptr, out.c_str()), 0);
        std::vector<uint8_t> now;
        ASSERT_TRUE(platform::io::ReadFileBytes(out, now));
        EXPECT_EQ(now, old);
        // A cancel sends no error and no F0.
        EXPECT_TRUE(errorsOf(progress).empty());
        EXPECT_FALSE(progress.has("F0"));
        EXPECT_FALSE(Exists(m.file(CHrmSink::kTempName)));
    }
}
