// Creating and freeing coders, the counted table and the argument checks.
#include <gtest/gtest.h>

#include <cstring>

#include "scriptfile/celp/CelpTables.h"
#include "scriptfile/celp/tests/CelpTestSupport.h"

namespace {

// Sentinel addresses that are never dereferenced. They only show whether a failing create wrote
// its output handle.
auto* const kUntouched = reinterpret_cast<CelpDecoder*>(0x1234);
auto* const kUntouchedEnc = reinterpret_cast<CelpEncoder*>(0x1234);

}  // namespace

// Depends on running while no tables are initialised, which the first assertion checks, because
// DelayTable() is null until CelpInitTables succeeds.
TEST(CelpLifecycle, CreateBeforeInitAnswersNoTablesAndLeavesTheHandle) {
    ASSERT_EQ(celp::DelayTable(), nullptr) << "a test left the tables initialised";
    const CELPCONFIG config{16};
    CelpDecoder* dec = kUntouched;
    CelpEncoder* enc = kUntouchedEnc;
    EXPECT_EQ(CelpCreateDecoder(&config, &dec), kCelpNoTables);
    EXPECT_EQ(CelpCreateEncoder(&config, &enc), kCelpNoTables);
    EXPECT_EQ(dec, kUntouched);
    EXPECT_EQ(enc, kUntouchedEnc);
    // The table check comes first, even before the argument checks.
    EXPECT_EQ(CelpCreateDecoder(nullptr, nullptr), kCelpNoTables);
}

// Every width other than 16 is rejected, as are null configs, null output handles, null frees and
// each null argument of CelpDecode and CelpEncode. The output handle stays as it was on each
// rejected create.
TEST(CelpLifecycle, BadArguments) {
    CelpTablesScope tables;
    const CELPCONFIG good{16};
    for (int32_t width : {8, 0, 15, 24, -16}) {
        const CELPCONFIG bad{width};
        CelpDecoder* dec = kUntouched;
        CelpEncoder* enc = kUntouchedEnc;
        EXPECT_EQ(CelpCreateDecoder(&bad, &dec), kCelpBadArgument) << width;
        EXPECT_EQ(CelpCreateEncoder(&bad, &enc), kCelpBadArgument) << width;
        EXPECT_EQ(dec, kUntouched);
        EXPECT_EQ(enc, kUntouchedEnc);
    }
    CelpDecoder* dec = nullptr;
    CelpEncoder* enc = nullptr;
    EXPECT_EQ(CelpCreateDecoder(nullptr, &dec), kCelpBadArgument);
    EXPECT_EQ(CelpCreateDecoder(&good, nullptr), kCelpBadArgument);
    EXPECT_EQ(CelpCreateEncoder(nullptr, &enc), kCelpBadArgument);
    EXPECT_EQ(CelpCreateEncoder(&good, nullptr), kCelpBadArgument);
    EXPECT_EQ(CelpFreeDecoder(nullptr), kCelpBadArgument);
    EXPECT_EQ(CelpFreeEncoder(nullptr), kCelpBadArgument);

    ASSERT_EQ(CelpCreateDecoder(&good, &dec), kCelpOk);
    ASSERT_EQ(CelpCreateEncoder(&good, &enc), kCelpOk);
    CELPFRAME frame{};
    int16_t pcm[kCelpFrameSamples] = {};
    EXPECT_EQ(CelpDecode(nullptr, &frame, pcm), kCelpBadArgument);
    EXPECT_EQ(CelpDecode(dec, nullptr, pcm), kCelpBadArgument);
    EXPECT_EQ(CelpDecode(dec, &frame, nullptr), kCelpBadArgument);
    EXPECT_EQ(CelpEncode(nullptr, pcm, &frame), kCelpBadArgument);
    EXPECT_EQ(CelpEncode(enc, nullptr, &frame), kCelpBadArgument);
    EXPECT_EQ(CelpEncode(enc, pcm, nullptr), kCelpBadArgument);
    EXPECT_EQ(CelpFreeDecoder(dec), kCelpOk);
    EXPECT_EQ(CelpFreeEncoder(enc), kCelpOk);
}

// Init is counted: after two inits and one free the tables still exist. The last free makes
// DelayTable() null and stops new creates with kCelpNoTables, yet the decoder made before it keeps
// reading its table.
TEST(CelpLifecycle, InitIsCountedAndObjectsKeepTheTable) {
    const CELPCONFIG config{16};
    ASSERT_EQ(CelpInitTables(), kCelpOk);
    ASSERT_EQ(CelpInitTables(), kCelpOk);  // a second user
    CelpFreeTables();                      // the first user leaves
    CelpDecoder* dec = nullptr;
    ASSERT_EQ(CelpCreateDecoder(&config, &dec), kCelpOk);
    CelpFreeTables();  // the last user leaves while the decoder lives
    EXPECT_EQ(celp::DelayTable(), nullptr);
    CelpDecoder* other = kUntouched;
    EXPECT_EQ(CelpCreateDecoder(&config, &other), kCelpNoTables);
    EXPECT_EQ(other, kUntouched);
    // The live decoder still reads its table (AddressSanitizer would catch a freed one).
    CELPFRAME frame{};
    // 255 is the top value of the 8-bit delay field and 31 the top of the 5-bit gains, so the live
    // decoder reads its delay table at index 255.
    frame.delay[0] = 255;
    frame.pitchGain[0] = 31;
    frame.codebookGain[0] = 31;
    int16_t pcm[kCelpFrameSamples];
    EXPECT_EQ(CelpDecode(dec, &frame, pcm), kCelpOk);
    EXPECT_EQ(CelpFreeDecoder(dec), kCelpOk);
    // A free with no users left does not stop the next init from rebuilding the table, which the
    // lines after it check.
    CelpFreeTables();  // more frees than inits do no harm
    ASSERT_EQ(CelpInitTables(), kCelpOk);
    ASSERT_NE(celp::DelayTable(), nullptr);
    EXPECT_FLOAT_EQ(celp::DelayTable()[255], 147.0f);
    CelpFreeTables();
}

// The record is filled with 0x7F bytes, so any coded field the encoder left unwritten would read
// 0x7F7F7F7F and fail its range check. The last three fields carry set values that must survive.
TEST(CelpLifecycle, EncodeSetsTheCodedFieldsAndLeavesTheLastThree) {
    CelpTablesScope tables;
    const CELPCONFIG config{16};
    CelpEncoder* enc = nullptr;
    ASSERT_EQ(CelpCreateEncoder(&config, &enc), kCelpOk);
    CELPFRAME frame;
    std::memset(&frame, 0x7F, sizeof frame);
    frame.expansion = 1;
    frame.parity = 9;
    frame.sync = 1;
    int16_t pcm[kCelpFrameSamples];
    // (i * 37) % 2000 - 1000 gives a fixed, non-silent input in -1000..999.
    for (int i = 0; i < kCelpFrameSamples; ++i) pcm[i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
    ASSERT_EQ(CelpEncode(enc, pcm, &frame), kCelpOk);
    EXPECT_EQ(frame.expansion, 1);
    EXPECT_EQ(frame.parity, 9);
    EXPECT_EQ(frame.sync, 1);
    // Reads the record as consecutive int32 fields in record order. The first 26 are the coded
    // ones.
    const int32_t* f = reinterpret_cast<const int32_t*>(&frame);
    const int widths[26] = {3, 4, 4, 4, 4, 3, 3, 3, 3, 3, 8, 6, 8, 6, 5, 5, 5, 5, 10, 10, 10, 10, 5, 5, 5, 5};
    for (int i = 0; i < 26; ++i) {
        // Fields 19 to 22 are the codewords, which must be at least 1 here and at most 512 by the
        // check after the loop.
        EXPECT_GE(f[i], i >= 18 && i < 22 ? 1 : 0) << "field " << i + 1;
        EXPECT_LT(f[i], 1 << widths[i]) << "field " << i + 1;
    }
    for (int s = 0; s < 4; ++s) EXPECT_LE(frame.codeword[s], 512);
    CelpFreeEncoder(enc);
}
