/*
 * Tests CScriptFile against files written into the fixture's directory, whose paths file() gives.
 * ProbeType classifies a file by its 12-byte header. Read and Write round-trip the voice and
 * speech layouts and report numbered results, with a reason in Why(). Export copies a script but
 * drops the voice layout's PCM block. CheckOrigin answers 1 for a voice-layout file with that
 * block and 0 for the cases tested here: the copy, a speech file, a bare header and no file.
 * Several tests check that a refused Read or Write leaves the object and the file on disk as they
 * were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "scriptfile/ScriptFile.h"
#include "ScriptTestUtil.h"

using namespace scripttest;
namespace fs = std::filesystem;

namespace {
// A 12-byte header: the three-letter tag with the literal's terminating zero, then the node count
// and the text length as 32-bit values.
std::vector<uint8_t> header(const char tag[4], int32_t nodes = 0, int32_t text = 0) {
    platform::io::ByteWriter w;
    w.bytes(tag, 4);
    w.i32(nodes);
    w.i32(text);
    return w.buffer();
}
}  // namespace

class ScriptFileTest : public ScriptDir {};

TEST_F(ScriptFileTest, ProbeTypeAnswers) {
    struct Case {
        std::vector<uint8_t> bytes;
        int expected;
    };
    // Results: 1 for ps2, 2 for ps3 and Psx, 3 for px0 and PX9, and 5 for an unknown tag or fewer
    // than 12 bytes. Upper or lower case in the tag makes no difference.
    const Case cases[] = {
        {header("ps2"), 1}, {header("PS2"), 1}, {header("ps3"), 2}, {header("Psx"), 2},
        {header("px0"), 3}, {header("PX9"), 3}, {header("ab0"), 5}, {{'p', 's', '2', 0, 1}, 5},
        {{}, 5},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string path = file("probe" + std::to_string(i++));
        WriteAll(path, c.bytes);
        CScriptFile s;
        EXPECT_EQ(s.ProbeType(path.c_str()), c.expected) << path;
    }
    CScriptFile s;
    EXPECT_EQ(s.ProbeType(nullptr), 5);
    EXPECT_EQ(s.ProbeType(""), 5);
    // A missing file gives 6, whereas no path at all gives 5.
    EXPECT_EQ(s.ProbeType(file("missing").c_str()), 6);
    // The header stays in the object.
    WriteAll(file("h"), header("px0", 4, 9));
    EXPECT_EQ(s.ProbeType(file("h").c_str()), 3);
    EXPECT_EQ(s.m_header.nodeCount, 4);
    EXPECT_EQ(s.m_header.textLength, 9);
}

TEST_F(ScriptFileTest, VoiceScriptRoundTrip) {
    CScriptFile a;
    FillScript(a, 3, true);
    ASSERT_EQ(a.Write(file("a.tps").c_str(), 1), 0);
    // Writing with flag 1 stores the upper-case tag "PX0".
    EXPECT_EQ(std::string(a.m_header.tag), "PX0");

    CScriptFile b;
    ASSERT_EQ(b.Read(file("a.tps").c_str()), 0);
    EXPECT_EQ(std::string(b.m_header.tag), "PX0");
    ASSERT_EQ(b.NodeListSize(), 2);
    TPSNODE nodes[3];
    EXPECT_EQ(b.GetNodes(nodes, 3), 2);
    EXPECT_EQ(nodes[0].time, 100);  // sorted by time on reading
    EXPECT_EQ(nodes[0].values[5], -3);
    EXPECT_EQ(nodes[1].values[2], 7);
    EXPECT_EQ(b.GetNodes(nodes, 0), 0);
    // A count of zero or below comes back unchanged.
    EXPECT_EQ(b.GetNodes(nodes, -2), -2);
    EXPECT_EQ(b.m_header.textLength, 11);
    EXPECT_STREQ(b.Text(), "hello there");
    ASSERT_EQ(b.m_keyCount, 3);
    EXPECT_EQ(std::memcmp(a.m_keys.data(), b.m_keys.data(), 3 * sizeof(TPSKEY)), 0);
    EXPECT_EQ(std::memcmp(&a.m_param, &b.m_param, sizeof(TPSVOICEPARAM)), 0);
    EXPECT_EQ(a.m_voiceData, b.m_voiceData);
    EXPECT_EQ(b.m_voice.pcmFlag, 1);
    EXPECT_EQ(a.m_pcm, b.m_pcm);

    // Writing what was read gives the same bytes (the nodes now in time order).
    ASSERT_EQ(b.Write(file("b.tps").c_str(), 1), 0);
    // a still holds its nodes in the order they were filled, so they are sorted before the byte
    // comparison.
    a.SortNodes();
    ASSERT_EQ(a.Write(file("a2.tps").c_str(), 1), 0);
    EXPECT_EQ(ReadAll(file("a2.tps")), ReadAll(file("b.tps")));
}

TEST_F(ScriptFileTest, SpeechScriptKeysAreWidened) {
    CScriptFile a;
    FillScript(a, 3);
    a.m_keys[0].expression = 0;
    a.m_keys[0].expressionLevel = 50;  // same as the pair before the first key
    a.m_keys[1].expression = 2;
    a.m_keys[1].expressionLevel = 60;
    a.m_keys[2].expression = 2;
    a.m_keys[2].expressionLevel = 60;
    // Keys that end exactly at the voice end are not retimed.
    a.m_keys[2].time = static_cast<int32_t>(a.VoiceLengthMs());
    ASSERT_EQ(a.Write(file("s.tps").c_str(), 0), 0);
    // No PCM block here: header, two nodes, text, voice record and parameters, voice data, then
    // the key count and three 20-byte keys.
    EXPECT_EQ(ReadAll(file("s.tps")).size(), 12u + 2 * 28 + 12 + 8 + 28 + a.m_param.dataSize + 4 + 3 * 20);

    CScriptFile b;
    ASSERT_EQ(b.Read(file("s.tps").c_str()), 0);
    ASSERT_EQ(b.m_keyCount, 3);
    // Only key 1 changes expression and level from the pair before it (0/50 to 2/60), so only key
    // 1 gets tensionFlag 1; key 2 repeats key 1.
    const uint8_t tension[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        const TPSKEY& k = b.m_keys[i];
        EXPECT_EQ(k.time, a.m_keys[i].time);
        EXPECT_EQ(k.mouthHeight, a.m_keys[i].mouthHeight);
        EXPECT_EQ(k.mouthWidth, a.m_keys[i].mouthWidth);
        EXPECT_EQ(k.aux, a.m_keys[i].aux);
        EXPECT_EQ(k.mouthTension, 0);
        EXPECT_EQ(k.mouthPresent, 1);
        EXPECT_EQ(k.closeMouth, 0);
        EXPECT_EQ(k.tensionFlag, tension[i]) << i;
    }
}

TEST_F(ScriptFileTest, TagsAreReadWithoutRegardToCase) {
    CScriptFile a;
    FillScript(a);
    ASSERT_EQ(a.Write(file("px.tps").c_str(), 1), 0);
    ASSERT_EQ(a.Write(file("ps.tps").c_str(), 0), 0);
    struct Case {
        const char* source;
        const char* tag;
        int read, probe;
    };
    // A ps2 tag on "ps3" content, or px1, probes as its family but reads as 4. ab0 is refused by
    // both calls with 5.
    const Case cases[] = {
        {"px.tps", "px0", 0, 3}, {"px.tps", "pX0", 0, 3}, {"ps.tps", "ps3", 0, 2}, {"ps.tps", "Ps3", 0, 2},
        {"ps.tps", "ps2", 4, 1}, {"px.tps", "px1", 4, 3}, {"px.tps", "ab0", 5, 5},
    };
    for (const auto& c : cases) {
        auto bytes = ReadAll(file(c.source));
        std::memcpy(bytes.data(), c.tag, 3);
        WriteAll(file("t.tps"), bytes);
        CScriptFile s;
        EXPECT_EQ(s.Read(file("t.tps").c_str()), c.read) << c.tag;
        EXPECT_EQ(s.ProbeType(file("t.tps").c_str()), c.probe) << c.tag;
    }
}

TEST_F(ScriptFileTest, ReadWithoutPathDoesNothing) {
    CScriptFile s;
    FillScript(s);
    // No path returns 0 and leaves the object as it was; a missing file gives 6. In both cases the
    // three keys stay.
    EXPECT_EQ(s.Read(nullptr), 0);
    EXPECT_EQ(s.Read(""), 0);
    EXPECT_EQ(s.Read(file("missing").c_str()), 6);
    EXPECT_EQ(s.m_keyCount, 3);
    // Write with no path also returns 0.
    EXPECT_EQ(s.Write(nullptr, 1), 0);
    EXPECT_EQ(s.Write("", 1), 0);
}

TEST_F(ScriptFileTest, ShorterTextAfterLongerEndsWithZero) {
    CScriptFile s;
    FillScript(s);
    s.SetText("a much longer text", 18);
    ASSERT_EQ(s.SetText("short", 5), 1);
    // The capacity stays at 19, the longer text plus its terminator, after the shorter text is
    // set.
    EXPECT_EQ(s.TextCapacity(), 19);
    ASSERT_EQ(s.Write(file("t.tps").c_str(), 1), 0);
    const auto bytes = ReadAll(file("t.tps"));
    const size_t text = 12 + 2 * 28;
    // The text starts right after the header and nodes, at 68. The shorter text is followed by its
    // zero rather than by the rest of the older text.
    EXPECT_EQ(std::string(bytes.begin() + text, bytes.begin() + text + 6), std::string("short\0", 6));
    CScriptFile r;
    ASSERT_EQ(r.Read(file("t.tps").c_str()), 0);
    EXPECT_STREQ(r.Text(), "short");
    // No text at all is written as the terminator alone.
    EXPECT_EQ(s.SetText(nullptr, 0), 1);
    EXPECT_EQ(s.m_header.textLength, 0);
    EXPECT_EQ(s.ReserveText(0), 0);
}

TEST_F(ScriptFileTest, ExportDropsThePcmBlock) {
    CScriptFile a;
    FillScript(a, 2, true);
    ASSERT_EQ(a.Write(file("src.tps").c_str(), 1), 0);
    ASSERT_EQ(CScriptFile::Export(file("src.tps").c_str(), file("copy.tps").c_str()), 1);
    EXPECT_EQ(CScriptFile::CheckOrigin(file("src.tps").c_str()), 1);
    EXPECT_EQ(CScriptFile::CheckOrigin(file("copy.tps").c_str()), 0);

    const auto copy = ReadAll(file("copy.tps"));
    // Header, nodes, text, key count, two 32-byte keys, voice record, parameters and voice data,
    // and nothing more.
    const size_t voiceEnd = 12 + 2 * 28 + 12 + 4 + 2 * 32 + 8 + 28 + a.m_param.dataSize;
    EXPECT_EQ(copy.size(), voiceEnd);  // ends after the encoded voice
    CScriptFile b;
    ASSERT_EQ(b.Read(file("copy.tps").c_str()), 0);
    EXPECT_EQ(b.m_voice.pcmFlag, 0);
    EXPECT_TRUE(b.m_pcm.empty());
    EXPECT_EQ(b.m_voiceData, a.m_voiceData);

    // "ps3" and other versions are copied whole.
    ASSERT_EQ(a.Write(file("s.tps").c_str(), 0), 0);
    ASSERT_EQ(CScriptFile::Export(file("s.tps").c_str(), file("s2.tps").c_str()), 1);
    EXPECT_EQ(ReadAll(file("s.tps")), ReadAll(file("s2.tps")));
    auto ps2 = header("ps2", 0, 3);
    // The trailing 9, 9 after the text must also appear in the copy.
    ps2.insert(ps2.end(), {'a', 'b', 'c', 0, 9, 9});
    WriteAll(file("p2.tps"), ps2);
    ASSERT_EQ(CScriptFile::Export(file("p2.tps").c_str(), file("p2c.tps").c_str()), 1);
    EXPECT_EQ(ReadAll(file("p2c.tps")), ps2);
}

TEST_F(ScriptFileTest, ExportRefusals) {
    CScriptFile a;
    FillScript(a, 2, true);
    ASSERT_EQ(a.Write(file("src.tps").c_str(), 1), 0);
    const auto original = ReadAll(file("src.tps"));
    fs::create_symlink(file("src.tps"), file("link.tps"));
    fs::create_directory(file("sub"));
    const std::string other = dir.path() + "/sub/../src.tps";
    // The target is the source itself, a link to it, or a path that passes through a folder back
    // to it. Each is refused, and the source's bytes stay the same.
    for (const std::string& target : {file("src.tps"), file("link.tps"), other})
        EXPECT_EQ(CScriptFile::Export(file("src.tps").c_str(), target.c_str()), 0) << target;
    EXPECT_EQ(ReadAll(file("src.tps")), original);

    EXPECT_EQ(CScriptFile::Export(nullptr, file("x").c_str()), 0);
    EXPECT_EQ(CScriptFile::Export("", file("x").c_str()), 0);
    EXPECT_EQ(CScriptFile::Export(file("src.tps").c_str(), nullptr), 0);
    EXPECT_EQ(CScriptFile::Export(file("missing").c_str(), file("x").c_str()), 0);
    WriteAll(file("bad.tps"), header("ab0"));
    EXPECT_EQ(CScriptFile::Export(file("bad.tps").c_str(), file("x").c_str()), 0);

    // A truncated source fails and leaves an existing target untouched.
    WriteAll(file("old.tps"), {1, 2, 3});
    auto cut = original;
    // Removing the PCM header, its samples and 5 more bytes makes the cut fall inside the encoded
    // voice data.
    cut.resize(original.size() - a.m_pcm.size() - 12 - 5);
    WriteAll(file("cut.tps"), cut);
    EXPECT_EQ(CScriptFile::Export(file("cut.tps").c_str(), file("old.tps").c_str()), 0);
    EXPECT_EQ(ReadAll(file("old.tps")), (std::vector<uint8_t>{1, 2, 3}));
    // None of the refusals above created x.
    EXPECT_FALSE(fs::exists(file("x")));
}

TEST_F(ScriptFileTest, CheckOriginAnswersZeroForOthers) {
    CScriptFile a;
    FillScript(a, 2, true);
    ASSERT_EQ(a.Write(file("ps.tps").c_str(), 0), 0);  // "ps3" with a PCM block
    // A PCM block in a speech-layout file gives 0 as well.
    EXPECT_EQ(CScriptFile::CheckOrigin(file("ps.tps").c_str()), 0);
    EXPECT_EQ(CScriptFile::CheckOrigin(nullptr), 0);
    EXPECT_EQ(CScriptFile::CheckOrigin(file("missing").c_str()), 0);
    WriteAll(file("short.tps"), header("px0", 0, 0));
    // A bare header with no body gives 0.
    EXPECT_EQ(CScriptFile::CheckOrigin(file("short.tps").c_str()), 0);
}

TEST_F(ScriptFileTest, FailedWriteLeavesTheOldScriptIntact) {
    CScriptFile good;
    FillScript(good, 3, true);
    const std::string path = file("keep.tps");
    ASSERT_EQ(good.Write(path.c_str(), 1), 0);
    const auto before = ReadAll(path);

    // Refused before anything is written.
    {
        CScriptFile s;
        FillScript(s);
        s.m_voice.codec = 7;
        // An unknown codec is refused with 10, and the file on disk is checked below to be
        // unchanged.
        EXPECT_EQ(s.Write(path.c_str(), 1), 10);
    }
    {
        CScriptFile s;
        FillScript(s, 0);
        // FillScript(s, 0) gives no keys, which the speech layout refuses.
        EXPECT_EQ(s.Write(path.c_str(), 0), 10);  // a "PS3" needs a key
        s.m_keyCount = 5;                         // more keys claimed than held
        EXPECT_EQ(s.Write(path.c_str(), 1), 10);
    }
    {
        CScriptFile s;
        FillScript(s);
        s.m_param.dataSize += 1;  // more voice claimed than held
        EXPECT_EQ(s.Write(path.c_str(), 1), 10);
    }
    // A key level the readers refuse: the script written would not open again.
    for (const int32_t level : {256, -1, INT32_MAX}) {
        CScriptFile s;
        FillScript(s, 3);
        s.Keys()[2].expressionLevel = level;
        EXPECT_EQ(s.Write(path.c_str(), 1), 10) << level;
        // Why() names the key index and the level as given.
        EXPECT_NE(s.Why().find("key 2 has the expression level " + std::to_string(level)), std::string::npos)
            << s.Why();
    }
    EXPECT_EQ(ReadAll(path), before);

    // A write that fails on the disk (file size limit): result 9, the old file stays.
    {
        CScriptFile big;
        FillScript(big, 200, true);
        struct rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // process.
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // 1000 bytes is less than a script with 200 keys and a PCM block needs.
        small.rlim_cur = 1000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int result = big.Write(path.c_str(), 1);
        // The limit and handler are restored before any check, so later writes are not capped.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(result, 9);
    }
    EXPECT_EQ(ReadAll(path), before);
    int files = 0;
    for (auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
    // keep.tps is the only regular file in the directory.
    EXPECT_EQ(files, 1);  // no temporary file left behind

    // A folder that does not exist cannot take the file.
    EXPECT_EQ(good.Write(file("no/such/dir.tps").c_str(), 1), 6);
}

TEST_F(ScriptFileTest, WriteCountsComeFromTheObject) {
    CScriptFile s;
    FillScript(s);
    // Write takes the count from the nodes held, replacing the stale 99.
    s.m_header.nodeCount = 99;  // stale count
    TPSNODE extra;
    extra.time = 50;
    s.AppendNode(&extra);
    // A null node still appends a node; the read-back order shows its time is 0.
    s.AppendNode(nullptr);
    ASSERT_EQ(s.Write(file("n.tps").c_str(), 1), 0);
    EXPECT_EQ(s.m_header.nodeCount, 4);
    CScriptFile r;
    ASSERT_EQ(r.Read(file("n.tps").c_str()), 0);
    ASSERT_EQ(r.NodeListSize(), 4);
    TPSNODE nodes[4];
    r.GetNodes(nodes, 4);
    // The nodes come back in time order: 0 from the null append, then 50, then FillScript's 100
    // and 500.
    EXPECT_EQ(nodes[0].time, 0);
    EXPECT_EQ(nodes[1].time, 50);
    EXPECT_EQ(nodes[2].time, 100);
    EXPECT_EQ(nodes[3].time, 500);
}

TEST_F(ScriptFileTest, FailedReadKeepsTheObject) {
    CScriptFile s;
    FillScript(s);
    WriteAll(file("bad.tps"), header("px0", -1, 0));
    // A node count of -1 gives 8, and the object keeps its earlier keys and text.
    EXPECT_EQ(s.Read(file("bad.tps").c_str()), 8);
    EXPECT_EQ(s.m_keyCount, 3);
    EXPECT_STREQ(s.Text(), "hello there");
}
