/*
 * Tests the AVI free-space estimate: RawMediaBytes for 64-bit size, saturation and negatives,
 * ComputeAviSpace against a table of drive cases, and CheckSpace against the real file system.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AviSinkTestSupport.h"
#include "exporters/avi/AviSink.h"
#include "exporters/avi/SpaceCheck.h"

TEST(AviSinkSpace, RawSizeIsSixtyFourBit) {
    MEDIAINFO info;
    info.nWidth = 1920;
    info.nHeight = 1080;
    info.nFrameCount = 100000;
    // 100000 x 6220840 is 622084000000 bytes, about 579 GiB.
    EXPECT_EQ(RawMediaBytes(info), int64_t{100000} * (1920 * 1080 * 3 + 40));  // far past 4 GiB
    // All three at INT32_MAX overflow 64 bits, so the result saturates.
    info.nWidth = info.nHeight = info.nFrameCount = 0x7FFFFFFF;
    EXPECT_EQ(RawMediaBytes(info), INT64_MAX);
    // A negative count makes the product negative, which is clamped to 0.
    info.nFrameCount = -5;
    EXPECT_EQ(RawMediaBytes(info), 0);
}

TEST(AviSinkSpace, ShortOnlyWhenTheNeedIsLarger) {
    const int64_t G = int64_t{1} << 30;
    struct Case {
        const char* name;
        int64_t raw;
        bool same, inputs;
        int64_t workFree, outFree;
        int64_t need, workShort, outShort;
        int shortOfSpace;
    };
    // On one drive the need is twice the raw size: 5 GiB raw needs 10 GiB, so equal free space is
    // not short, while one byte less gives a shortfall of 1 on both sides; on two drives each side
    // is compared alone.
    const Case cases[] = {
        {"same drive, need equals free", 5 * G, true, true, 10 * G, 10 * G, 10 * G, 0, 0, 0},
        {"same drive, one byte short", 5 * G, true, true, 10 * G - 1, 10 * G - 1, 10 * G, 1, 1, 1},
        {"two drives, work short", 6 * G, false, true, 5 * G, 7 * G, 6 * G, G, 0, 1},
        {"two drives, output short", 6 * G, false, true, 7 * G, 6 * G - 3, 6 * G, 0, 3, 1},
        {"two drives, both fit exactly", 6 * G, false, true, 6 * G, 6 * G, 6 * G, 0, 0, 0},
        {"inputs missing: never short", 6 * G, false, false, 1, 1, 6 * G, 0, 0, 0},
    };
    for (const auto& c : cases) {
        AviSpaceFacts f;
        f.raw = c.raw;
        f.countSet = true;
        f.inputsSet = c.inputs;
        f.sameDrive = c.same;
        f.workFree = c.workFree;
        f.outputFree = c.outFree;
        f.workDrive = "/";
        f.outputDrive = "/media/a-very-long-card-name";
        MEDIASPACEINFO s = ComputeAviSpace(f);
        EXPECT_EQ(s.llWorkNeed, c.need) << c.name;
        EXPECT_EQ(s.llOutputNeed, c.need) << c.name;
        EXPECT_EQ(s.llWorkShortfall, c.workShort) << c.name;
        EXPECT_EQ(s.llOutputShortfall, c.outShort) << c.name;
        EXPECT_EQ(s.bShortOfSpace, c.shortOfSpace) << c.name;
        EXPECT_EQ(s.bSameDrive, c.same ? 1 : 0) << c.name;
        EXPECT_EQ(s.llWorkFree, c.workFree) << c.name;
        EXPECT_STREQ(s.szWorkDrive, "/");
        EXPECT_STREQ(s.szOutputDrive, "/media/a-very-l");  // cut to fit, still terminated
    }
    AviSpaceFacts none;
    // countSet stays false, so the raw size is ignored and both needs stay 0.
    none.raw = 100;
    MEDIASPACEINFO s = ComputeAviSpace(none);
    EXPECT_EQ(s.llWorkNeed, 0);  // no frame count, no need
}

TEST(AviSinkSpace, CheckSpaceAsksTheFileSystem) {
    CAviSink sink;
    // A null output returns a record that equals a value-initialized one byte for byte.
    MEDIASPACEINFO zero = sink.CheckSpace(nullptr);
    MEDIASPACEINFO blank{};
    EXPECT_EQ(std::memcmp(&zero, &blank, sizeof zero), 0);

    avitest::Material m;
    avitest::MakeMaterial(m, 1, 4, 4, 10, 100);
    // These values are set after MakeMaterial so the need is known: 2 x 1000 x (640 x 480 x 3 +
    // 40) = 1843280000 bytes.
    m.info.nFrameCount = 1000;
    m.info.nWidth = 640;
    m.info.nHeight = 480;
    sink.SetMediaInfo(&m.info);
    // No working folder yet: the output's folder becomes it, so both share a drive.
    MEDIASPACEINFO s = sink.CheckSpace(m.file("out.avi").c_str());
    EXPECT_EQ(s.bSameDrive, 1);
    EXPECT_EQ(s.llWorkNeed, 2 * int64_t{1000} * (640 * 480 * 3 + 40));
    EXPECT_GT(s.llWorkFree, 0);
    EXPECT_GT(s.llOutputFree, 0);
    EXPECT_EQ(s.szWorkDrive[0], '/');
    EXPECT_STREQ(s.szWorkDrive, s.szOutputDrive);
    // 30000 x 30000 x 3 + 40 = 2700000040 bytes per frame over 2147483647 frames exceeds any disk,
    // so a shortfall must be reported.
    m.info.nFrameCount = 0x7FFFFFFF;
    m.info.nWidth = m.info.nHeight = 30000;
    sink.SetMediaInfo(&m.info);
    s = sink.CheckSpace(m.file("out.avi").c_str());
    EXPECT_EQ(s.bShortOfSpace, 1);
    EXPECT_GT(s.llOutputShortfall, 0);
}
