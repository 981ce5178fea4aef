// The free-space answers of the converting and direct exporters, on one drive and two.
#include <gtest/gtest.h>

#include "exporters/stage/AviStageProgress.h"
#include "exporters/stage/ConvertSpace.h"

namespace {
// Builds the embedded exporter's record; every field not set here keeps MEDIASPACEINFO's default.
MEDIASPACEINFO aviRecord(int64_t workNeed, int64_t outputNeed, int64_t workFree, int64_t outputFree) {
    MEDIASPACEINFO m;
    m.llWorkNeed = workNeed;
    m.llOutputNeed = outputNeed;
    m.llWorkFree = workFree;
    m.llOutputFree = outputFree;
    return m;
}
}  // namespace

// raw is 1000 in every row, so the convert rule's output need is 500 and the MOV rule on one drive
// needs the AVI work need + 1000, e.g. 2000 + 1000 = 3000.
TEST(ConvertSpace, NeedsAndShortfallsOnOneDriveAndTwo) {
    struct Case {
        const char* name;
        MEDIASPACEINFO (*compute)(const ConvertSpaceFacts&);
        bool same;
        int64_t aviWorkNeed, aviOutputNeed, workFree, outputFree;  // outputFree: of the output drive
        int64_t workNeed, outputNeed, workShort, outputShort;
        int shortOfSpace;
    };
    // raw = 1000 in every case.
    const Case cases[] = {
        {"convert, two drives, room", ComputeConvertSpace, false, 1000, 1000, 1000, 500, 1000, 500, 0, 0, 0},
        {"convert, two drives, output short", ComputeConvertSpace, false, 1000, 1000, 1000, 499, 1000, 500, 0, 1, 1},
        {"convert, two drives, work short", ComputeConvertSpace, false, 1000, 1000, 999, 500, 1000, 500, 1, 0, 1},
        {"convert, one drive, exactly enough", ComputeConvertSpace, true, 2000, 2000, 2500, 2500, 2500, 2500, 0, 0, 0},
        {"convert, one drive, short", ComputeConvertSpace, true, 2000, 2000, 2400, 2400, 2500, 2500, 100, 100, 1},
        {"mov, two drives", ComputeMovSpace, false, 1000, 1000, 1999, 500, 2000, 500, 1, 0, 1},
        {"mov, one drive", ComputeMovSpace, true, 2000, 2000, 3000, 3000, 3000, 3000, 0, 0, 0},
        {"mov, one drive, short", ComputeMovSpace, true, 2000, 2000, 2999, 2999, 3000, 3000, 1, 1, 1},
    };
    for (const Case& c : cases) {
        ConvertSpaceFacts f;
        // On one drive the record's output free is the shared drive's figure; on two it repeats
        // the work free, while the output drive's own free bytes go in f.outputFree.
        f.avi = aviRecord(c.aviWorkNeed, c.aviOutputNeed, c.workFree, c.same ? c.outputFree : c.workFree);
        f.raw = 1000;
        f.sameDrive = c.same;
        f.outputFree = c.outputFree;
        // Only szOutputDrive is checked below; the work drive name changes only to match the drive
        // count.
        f.outputDrive = "/out";
        f.workDrive = c.same ? "/out" : "/work";
        MEDIASPACEINFO m = c.compute(f);
        EXPECT_EQ(m.llWorkNeed, c.workNeed) << c.name;
        EXPECT_EQ(m.llOutputNeed, c.outputNeed) << c.name;
        EXPECT_EQ(m.llWorkShortfall, c.workShort) << c.name;
        EXPECT_EQ(m.llOutputShortfall, c.outputShort) << c.name;
        EXPECT_EQ(m.bShortOfSpace, c.shortOfSpace) << c.name;
        EXPECT_EQ(m.bSameDrive, c.same ? 1 : 0) << c.name;
        EXPECT_STREQ(m.szOutputDrive, "/out") << c.name;
    }
}

// Needs are raw / 2 = 500 on each side. On one drive their sum of 1000 is compared with each free
// figure, so work free 900 and output free 999 give shortfalls of 100 and 1. On two drives, 499
// work free is 1 short of 500.
TEST(ConvertSpace, DirectExporterComparesOnlyWithItsInputsSet) {
    struct Case {
        bool same, inputs;
        int64_t workFree, outputFree;
        int64_t workShort, outputShort;
    };
    const Case cases[] = {
        {true, true, 1000, 1000, 0, 0},     // raw / 2 + raw / 2 = 1000: exactly enough
        {true, true, 900, 999, 100, 1},
        {false, true, 499, 500, 1, 0},
        {false, false, 0, 0, 0, 0},         // no inputs: needs only
    };
    for (const Case& c : cases) {
        DirectSpaceFacts f;
        f.raw = 1000;
        f.countSet = true;
        f.inputsSet = c.inputs;
        f.sameDrive = c.same;
        f.workFree = c.workFree;
        f.outputFree = c.outputFree;
        // With inputsSet false, no comparison runs, so both shortfalls stay 0 even with nothing
        // free.
        MEDIASPACEINFO m = ComputeDirectSpace(f);
        EXPECT_EQ(m.llWorkNeed, 500);
        EXPECT_EQ(m.llWorkShortfall, c.workShort);
        EXPECT_EQ(m.llOutputShortfall, c.outputShort);
        EXPECT_EQ(m.bShortOfSpace, (c.workShort || c.outputShort) ? 1 : 0);
    }
}

// With base 0 and span 60, the values 0, 50 and 100 become 0, 30 and 60; after SetSpan(50, 50), 0
// and 100 become 50 and 100.
TEST(AviStageProgress, ScalesTheAviPassIntoTheCallersSpan) {
    struct Owner : CProgressInterface {
        std::vector<int> seen;
        int OnProgress(int p) override {
            seen.push_back(p);
            // Answers 0 from 90 on, so the final 100 report is a cancel.
            return p < 90;
        }
    } owner;
    CProgressInterface* registered = nullptr;
    CAviStageProgress stage(&registered, 0, 60);
    // The registered pointer is still null, so the stage answers 1 without reporting anything.
    EXPECT_EQ(stage.OnProgress(50), 1);  // nobody registered yet
    registered = &owner;
    stage.OnProgress(0);
    stage.OnProgress(50);
    stage.OnProgress(100);
    stage.SetSpan(50, 50);
    stage.OnProgress(0);
    EXPECT_EQ(stage.OnProgress(100), 0);  // the owner's cancel comes back
    EXPECT_EQ(owner.seen, (std::vector<int>{0, 30, 60, 50, 100}));
}
