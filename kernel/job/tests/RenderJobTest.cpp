/*
 * Tests of CRenderJob against fake work that counts progress steps and can hold a step, with a
 * Recorder as the progress interface. Asynchronous starts run on a worker thread that reports
 * through OnStatus, OnProgress and OnFinish. The tests check the stage codes and percents each job
 * kind yields, and that a zero answer or a new start cancels the running job. They also check that
 * the job can be restarted or destroyed from inside OnFinish. Other tests cover the synchronous
 * forms, the progress arithmetic, and what a failed load leaves behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "kernel/job/tests/JobFakes.h"

using namespace kernel;
using namespace kernel::testing;

namespace {

// Builds a job numbered 7 from fake work and a fake face, without lip-sync, and keeps the work's
// shared state for holding steps and reading calls.
struct JobFixture : ::testing::Test {
    FakeWork* work = nullptr;
    std::shared_ptr<FakeWork::Shared> shared;
    Recorder progress;
    std::unique_ptr<CRenderJob> job;

    void SetUp() override {
        JobServices s;
        auto w = std::make_unique<FakeWork>();
        work = w.get();
        shared = w->s;
        s.work = std::move(w);
        s.face = std::make_unique<FakeFace>();
        s.sceneData = kFakeScene;
        job = std::make_unique<CRenderJob>(7, std::move(s));
        job->SetProgressInterface(&progress);
    }
    // The job and its worker go before the recorder they report to.
    void TearDown() override { job.reset(); }
};

}  // namespace

TEST_F(JobFixture, StagesAndPercentsOfEachJobKind) {
    struct Case {
        const char* name;
        std::function<int(CRenderJob&)> start;
        std::vector<int> statuses;
        std::vector<int> percents;
        std::vector<std::string> calls;
    };
    // With four steps a stage, a single stage spreads the whole budget as 25, 50, 75, 100. The
    // GIF's two stages split it in halves, so 4 steps over 50 give 12, 25, 37, 50 (truncated),
    // then 62 to 100. A wave for AMR gets only half the budget.
    const Case cases[] = {
        {"bmp", [](CRenderJob& j) { return j.RenderBmp("/out/f", 1); }, {3}, {25, 50, 75, 100}, {"frames /out/f"}},
        {"gif (always synchronous)", [](CRenderJob& j) { return j.RenderGif("/out/a.gif"); }, {3, 6},
         {12, 25, 37, 50, 62, 75, 87, 100}, {"framelist", "gif /out/a.gif"}},
        {"wave", [](CRenderJob& j) { return j.ExportWave("/out/v.wav", 0, 1); }, {4}, {25, 50, 75, 100},
         {"wave /out/v.wav"}},
        {"wave for amr: half the budget", [](CRenderJob& j) { return j.ExportWave("/out/v.wav", 1, 1); }, {4},
         {12, 25, 37, 50}, {"wave8k /out/v.wav"}},
    };
    size_t finished = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard l(progress.m);
            progress.percents.clear(), progress.statuses.clear();
        }
        shared->calls.clear();
        ASSERT_EQ(1, c.start(*job));
        // Only the GIF case runs synchronously, and it gives no OnFinish.
        const bool async = std::string(c.name) != "gif (always synchronous)";
        if (async) {
            ASSERT_TRUE(progress.WaitFinishes(++finished));
            EXPECT_EQ(0, progress.Finishes().back());
        }
        // After the join, the recorder's vectors are read without its lock.
        job->CancelJob();  // joins the ended worker
        EXPECT_EQ(c.statuses, progress.statuses);
        EXPECT_EQ(c.percents, progress.percents);
        EXPECT_EQ(c.calls, shared->calls);
    }
    EXPECT_EQ(finished, progress.Finishes().size()) << "no OnFinish for the synchronous GIF";
}

TEST_F(JobFixture, AmrWritesTheIntermediateWaveInThePrivateFolderThenConverts) {
    // The intermediate wave is written at 8 kHz into the job's temporary folder, under a name
    // carrying the job number 7, and the converter then runs on it; the two stages split the
    // percents as the GIF's do.
    job->InitPlayer();
    ASSERT_EQ(1, job->SaveAmr("/out/v.amr", 1));
    ASSERT_TRUE(progress.WaitFinishes(1));
    EXPECT_EQ(0, progress.Finishes()[0]);
    EXPECT_EQ((std::vector<int>{4, 7}), progress.statuses);
    EXPECT_EQ((std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100}), progress.percents);
    ASSERT_EQ(2u, shared->calls.size());
    EXPECT_EQ("wave8k " + job->TempFolder() + "$amr7.wav", shared->calls[0]);
    EXPECT_EQ("amr /out/v.amr 0", shared->calls[1]);
}

TEST_F(JobFixture, AnAnswerOfZeroCancelsTheJob) {
    // The second OnProgress answers 0, so the work sees the cancel after reporting 50 and the job
    // ends with 1.
    progress.cancelAtReport = 2;
    ASSERT_EQ(1, job->RenderBmp("/out/f", 1));
    ASSERT_TRUE(progress.WaitFinishes(1));
    EXPECT_EQ(1, progress.Finishes()[0]);
    EXPECT_EQ((std::vector<int>{25, 50}), progress.percents);
    EXPECT_TRUE(shared->sawCancel);
    // The next job starts clean.
    ASSERT_EQ(1, job->RenderBmp("/out/g", 1));
    ASSERT_TRUE(progress.WaitFinishes(2));
    EXPECT_EQ(0, progress.Finishes()[1]);
}

TEST_F(JobFixture, SynchronousFormsAnswerTheWorksOutcome) {
    // A last argument of 0 runs the job on the calling thread and answers the work's result, with
    // no OnFinish.
    EXPECT_EQ(1, job->RenderBmp("/out/f", 0));
    shared->result = false;
    EXPECT_EQ(0, job->RenderBmp("/out/f", 0));
    EXPECT_EQ(0, job->ExportWave("/out/v.wav", 0, 0));
    EXPECT_EQ(0, job->RenderGif("/out/a.gif"));
    // The failed frame list makes the GIF report error 8.
    EXPECT_EQ((std::vector<int>{8}), progress.errors) << "frames for the GIF not captured";
    EXPECT_TRUE(progress.Finishes().empty());
    // A cancel during a synchronous job does not stick to the next one.
    shared->result = true;
    // The very next report answers 0, which cancels this synchronous render.
    progress.cancelAtReport = progress.reports + 1;
    EXPECT_EQ(0, job->RenderBmp("/out/f", 0));
    EXPECT_EQ(1, job->RenderBmp("/out/f", 0));
}

TEST_F(JobFixture, AJobStartedWhileAnotherRunsEndsTheFirstWithOne) {
    // While the first job is held, starting a second one cancels it, and the first's OnFinish(1)
    // has run before ExportWave returns.
    shared->hold = true;
    ASSERT_EQ(1, job->RenderBmp("/out/first", 1));
    ASSERT_TRUE(shared->WaitHolding());
    {
        // The worker reads hold under this mutex.
        std::lock_guard l(shared->m);
        shared->hold = true;  // the second waits too, until it is released below
    }
    ASSERT_EQ(1, job->ExportWave("/out/second.wav", 0, 1));
    // The first finished (cancelled) before the second was started.
    std::vector<int> early = progress.Finishes();
    ASSERT_EQ(1u, early.size());
    EXPECT_EQ(1, early[0]);
    // Lets the second job past its held step so that it can end with 0.
    shared->Release();
    ASSERT_TRUE(progress.WaitFinishes(2));
    EXPECT_EQ(0, progress.Finishes()[1]);
}

TEST_F(JobFixture, TheNextJobCanStartFromInsideOnFinish) {
    std::atomic<int> started{0};
    // The first two finishes each start another wave export from the worker thread, so three jobs
    // end with 0.
    progress.onFinish = [&](int) {
        if (started.fetch_add(1) < 2) {
            EXPECT_EQ(1, job->ExportWave("/out/next.wav", 0, 1));
        }
    };
    ASSERT_EQ(1, job->RenderBmp("/out/f", 1));
    ASSERT_TRUE(progress.WaitFinishes(3));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), progress.Finishes());
    // Joins the last worker before its call count is read.
    job->CancelJob();
    EXPECT_EQ(3u, shared->calls.size());
}

TEST_F(JobFixture, DestroyingTheJobCancelsAndJoinsTheWorker) {
    shared->hold = true;
    ASSERT_EQ(1, job->RenderBmp("/out/f", 1));
    ASSERT_TRUE(shared->WaitHolding());
    // Destruction cancels the held step and waits for the worker, so OnFinish(1) is already
    // recorded when reset returns.
    job.reset();
    EXPECT_EQ((std::vector<int>{1}), progress.Finishes()) << "the worker ended before the job went";
}

TEST_F(JobFixture, TheJobMayBeDestroyedInsideOnFinish) {
    std::atomic<bool> destroyed{false};
    // The job is destroyed from its own worker's OnFinish.
    progress.onFinish = [&](int) {
        job.reset();
        destroyed = true;
    };
    ASSERT_EQ(1, job->RenderBmp("/out/f", 1));
    // Polls for up to 10 seconds: 5000 sleeps of 2 ms.
    for (int i = 0; i < 5000 && !destroyed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(destroyed);
    EXPECT_FALSE(job);
}

TEST_F(JobFixture, LoadsAndSettingsCancelARunningJobFirst) {
    const std::string missing = ::testing::TempDir() + "/none.tps";
    // Each call is made while a render is held; the render's OnFinish(1) must already be recorded
    // when the call returns.
    const std::vector<std::pair<const char*, std::function<void(CRenderJob&)>>> calls = {
        {"LoadTps", [&](CRenderJob& j) { j.LoadTps(missing.c_str()); }},
        {"LoadWav", [&](CRenderJob& j) { j.LoadWav(missing.c_str()); }},
        {"LoadTjm", [&](CRenderJob& j) { j.LoadTjm(missing.data()); }},
        {"SetAnimation", [](CRenderJob& j) { j.SetAnimation(25, 64, 48, 256, 0); }},
        {"GetVisualCount", [](CRenderJob& j) { j.GetVisualCount(); }},
    };
    size_t n = 0;
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        shared->hold = true;
        ASSERT_EQ(1, job->RenderBmp("/out/f", 1));
        ASSERT_TRUE(shared->WaitHolding());
        call(*job);
        auto f = progress.Finishes();
        ASSERT_EQ(++n, f.size()) << "OnFinish came before the call returned";
        EXPECT_EQ(1, f.back());
    }
}

TEST_F(JobFixture, AsynchronousTextScriptWhoseSpeechCannotStartEndsAtOnce) {
    const std::string path = ::testing::TempDir() + "/speech.tps";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    // A text-script header, followed by the text "hello" with its terminating zero.
    const char header[12] = {'p', 's', '2', 0, 0, 0, 0, 0, 5, 0, 0, 0};
    std::fwrite(header, 1, 12, f);
    std::fwrite("hello", 1, 6, f);
    std::fclose(f);
    ASSERT_EQ(1, job->LoadTps(path.c_str()));
    EXPECT_TRUE(job->IsTextScript());
    // No speech can be prepared from the text, so the asynchronous render ends at once with 1 and
    // never calls the work.
    ASSERT_EQ(1, job->RenderBmp("/out/f", 1));
    ASSERT_TRUE(progress.WaitFinishes(1));
    EXPECT_EQ(1, progress.Finishes()[0]);
    EXPECT_TRUE(shared->calls.empty());
    EXPECT_EQ(0, job->RenderBmp("/out/f", 0)) << "the synchronous form cannot speak either";
}

TEST(JobProgress, BeginStageAndRemainingBudget) {
    // Empty services are enough for the progress arithmetic.
    CRenderJob job(1, JobServices{});
    Recorder r;
    job.SetProgressInterface(&r);
    EXPECT_EQ(100, job.RemainingBudget());
    // Worked through: a stage of 30 at step 1 of 2 gives 15. The next stage of 30 starts at 30, so
    // 2 of 2 gives 60 and leaves 40. The third stage takes those 40, and 3 of 4 adds 30 for 90. A
    // step of 0 of 0 counts the stage as done, giving 100.
    job.BeginStage(2, 30);
    EXPECT_TRUE(job.ReportStep(1, 2));
    job.BeginStage(1, 30);
    EXPECT_TRUE(job.ReportStep(2, 2));
    EXPECT_EQ(40, job.RemainingBudget());
    job.BeginStage(3, job.RemainingBudget());
    EXPECT_TRUE(job.ReportStep(3, 4));
    EXPECT_TRUE(job.ReportStep(0, 0));
    EXPECT_EQ(0, job.RemainingBudget());
    EXPECT_EQ((std::vector<int>{2, 1, 3}), r.statuses);
    EXPECT_EQ((std::vector<int>{15, 60, 90, 100}), r.percents);
    job.ReportError(5);
    EXPECT_EQ((std::vector<int>{5}), r.errors);
    job.CancelJob();
    // CancelJob resets the progress for a new job.
    EXPECT_EQ(100, job.RemainingBudget()) << "a new job starts from 0";
}

// A load that fails after a text script leaves no source: the next output does not speak
// the old text (it writes the silent wave of a job without a voice).
TEST_F(JobFixture, AFailedLoadAfterATextScriptLeavesNoSource) {
    const std::string dir = ::testing::TempDir();
    const std::string text = dir + "/text.tps", notWave = dir + "/text.wav", cutText = dir + "/cut.tps";
    // Writes the bytes as given, including any zeros.
    auto write = [](const std::string& path, const std::string& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    // A complete text script; the cut-off one below loses the end of its text.
    write(text, std::string("ps2\0\0\0\0\0\5\0\0\0hello\0", 18));
    // A RIFF header with no chunks after it.
    write(notWave, "RIFF\4\0\0\0WAVE");
    write(cutText, std::string("ps2\0\0\0\0\0\5\0\0\0he", 14));
    const std::vector<std::pair<const char*, std::function<int(CRenderJob&)>>> loads = {
        {"missing wave", [&](CRenderJob& j) { return j.LoadWav((dir + "/none.wav").c_str()); }},
        {"wave without chunks", [&](CRenderJob& j) { return j.LoadWav(notWave.c_str()); }},
        {"missing script", [&](CRenderJob& j) { return j.LoadTps((dir + "/none.tps").c_str()); }},
        {"cut-off text script", [&](CRenderJob& j) { return j.LoadTps(cutText.c_str()); }},
        {"missing vox", [&](CRenderJob& j) { return j.LoadVox((dir + "/none.vox").c_str()); }},
    };
    for (const auto& [name, load] : loads) {
        SCOPED_TRACE(name);
        // Each case starts from a loaded text script, then a failing load must clear it: no text
        // flag, no PCM and no keys.
        ASSERT_EQ(1, job->LoadTps(text.c_str()));
        ASSERT_TRUE(job->IsTextScript());
        EXPECT_EQ(0, load(*job));
        EXPECT_FALSE(job->IsTextScript());
        EXPECT_FALSE(job->Voice().HasPcm());
        EXPECT_EQ(0u, job->Keys().Count());
        shared->calls.clear();
        // The synchronous export then calls only the plain wave writer.
        EXPECT_EQ(1, job->ExportWave("/out/v.wav", 0, 0)) << "no speech is prepared";
        EXPECT_EQ((std::vector<std::string>{"wave /out/v.wav"}), shared->calls);
    }
}
