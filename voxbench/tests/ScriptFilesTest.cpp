// Voice scripts: a keep-PCM round trip that gives samples and key fields back exactly,
// the script tests, the refusals with their messages, saves that fail without harm, and
// the CELP table shared by the editors of a process.
#include <gtest/gtest.h>

#include "EditorTestUtil.h"
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "scriptfile/ScriptFile.h"

namespace {
using namespace voxtest;

// Each field is derived from salt, so every key of a table differs from the others field by field;
// for salt 2 this gives width 12, height 22, tension 32, expressionIndex 5, level 198,
// wordPosition 14, tensionFlag 0 (2 & 1) and closeMouth 1 ((2 >> 1) & 1).
VisualKey Full(int time, int salt) {
    VisualKey k;
    k.mouthWidth = 0;
    k.time = time;
    k.mouthWidth = uint8_t(10 + salt);
    k.mouthHeight = uint8_t(20 + salt);
    k.mouthTension = uint8_t(30 + salt);
    k.mouthPresent = 1;
    k.expressionIndex = 3 + salt;
    k.expressionLevel = 200 - salt;
    k.wordPosition = 7 * salt;
    k.tensionFlag = salt & 1;
    k.closeMouth = (salt >> 1) & 1;
    k.reserved[0] = 99;  // the key track's grouping words are never saved
    return k;
}

TEST(VoxBenchScripts, KeepPcmSaveAndLoadGiveEverythingBack) {
    DataRoot root;
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    const std::vector<int16_t> samples = Ramp(16000, 91);
    editor.SetWave(samples, 16000);
    std::vector<VisualKey> keys;
    // Six keys at 0, 150, ..., 750 ms, with salts 0 to 5, so every flag combination of tensionFlag
    // and closeMouth appears.
    for (int i = 0; i < 6; ++i) keys.push_back(Full(i * 150, i));
    editor.SetKeys(keys);
    const std::string path = root.file("voice.tps");
    // The last argument asks for the uncompressed PCM block, and CheckOriginTps answers 1 for a
    // script saved with it; the save also clears the changed flag, so nothing is left to ask
    // about.
    ASSERT_EQ(0, editor.SaveTPS(path.c_str(), 4, 1));
    EXPECT_EQ(0, editor.IsChanged());
    EXPECT_EQ(1, editor.CheckOriginTps(path.c_str()));

    TestEditor loaded;
    loaded.ApplyWindow(nullptr);
    ASSERT_EQ(0, loaded.LoadTPS(path.c_str()));
    // The loaded samples must match the saved ones byte for byte, which only the kept PCM block
    // can give.
    EXPECT_EQ(Bytes(samples), std::vector<uint8_t>(loaded.GetSamples(), loaded.GetSamples() + loaded.GetSampleBytes()));
    EXPECT_EQ(16000u, loaded.GetWaveFormat()->nSamplesPerSec);
    ASSERT_EQ(6, loaded.GetKeyCount());
    for (int i = 0; i < 6; ++i) {
        VisualKey expected = keys[size_t(i)];
        // The loaded key is expected to hold zero in that word, so the whole-struct memcmp then
        // checks every other field exactly.
        expected.reserved[0] = 0;
        EXPECT_EQ(0, std::memcmp(&expected, &loaded.GetKeys()[i], sizeof(VisualKey))) << i;
    }
    EXPECT_EQ(0, loaded.IsChanged());
    // 16000 samples at 16000 per second make one second, reported as 1000 ms.
    EXPECT_EQ(1000, loaded.GetTotalTime());
}

// A script whose voice is 8-bit (unsigned, centred at 128), kept as PCM or delta coded,
// loads as the 16-bit samples (value - 128) x 256, not as its bytes taken two at a time.
TEST(VoxBenchScripts, EightBitVoicesLoadAsSixteenBitSamples) {
    DataRoot root;
    // 11025 samples at 22050 per second are half a second of a 220 Hz sine whose bytes run from 28
    // to 228 around 128.
    const uint32_t rate = 22050, count = 11025;
    std::vector<uint8_t> pcm8(count);
    for (uint32_t i = 0; i < count; ++i)
        pcm8[i] = uint8_t(std::lround(128.0 + 100.0 * std::sin(2.0 * M_PI * 220.0 * i / rate)));
    const WAVEFORMATEX format8 = platform::wave::MakePcmFormat(rate, 8, 1);
    for (int keepPcm : {1, 0}) {
        SCOPED_TRACE(keepPcm ? "kept PCM" : "delta coded");
        CScriptFile script;
        ASSERT_EQ(1, script.EncodeVoice(&format8, reinterpret_cast<const char*>(pcm8.data()), count, 1, keepPcm));
        // A script with no keys, so only the voice decides what the editor loads.
        script.SetKeyCount(0);
        const std::string path = root.file("eight-" + std::to_string(keepPcm) + ".tps");
        ASSERT_EQ(0, script.Write(path.c_str(), 1));
        // Set up before the editor so that any box raised during the load is recorded; an empty
        // list means the load asked and warned nothing.
        MessageBoxes boxes;
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        ASSERT_EQ(0, editor.LoadTPS(path.c_str()));
        EXPECT_TRUE(boxes.texts.empty());
        const WAVEFORMATEX* f = editor.GetWaveFormat();
        EXPECT_EQ(16, f->wBitsPerSample);
        EXPECT_EQ(1, f->nChannels);
        EXPECT_EQ(2, f->nBlockAlign);
        EXPECT_EQ(rate, f->nSamplesPerSec);
        EXPECT_EQ(2 * rate, f->nAvgBytesPerSec);
        // At least two bytes per source sample must be present before the loop reads count 16-bit
        // values.
        ASSERT_GE(editor.GetSampleBytes(), 2u * count);
        const auto* got = reinterpret_cast<const int16_t*>(editor.GetSamples());
        double error = 0.0;
        // The expected value for a byte of 228 is (228 - 128) x 256 = 25600, and for 28 it is
        // -25600.
        for (uint32_t i = 0; i < count; ++i) error = std::max(error, std::fabs(double(got[i]) - (pcm8[i] - 128) * 256.0));
        if (keepPcm)
            EXPECT_EQ(0.0, error);
        else
            EXPECT_LT(error, 0.2 * 100 * 256) << "the codec's error only";
        // 11025 samples at 22050 per second give 500 ms.
        EXPECT_EQ(500, editor.GetTotalTime());
    }
}

TEST(VoxBenchScripts, SavedKeysCarryEachFieldUnderItsName) {
    DataRoot root;
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    editor.SetWave(Ramp(8000), 8000);
    editor.SetKeys({Full(0, 1), Full(500, 2)});
    // Saved without the PCM block and read back by the script class itself, not by an editor.
    ASSERT_EQ(0, editor.SaveTPS(root.file("k.tps").c_str(), 3, 0));
    CScriptFile script;
    ASSERT_EQ(0, script.Read(root.file("k.tps").c_str()));
    ASSERT_EQ(2, script.m_keyCount);
    // Keys()[1] comes from Full(500, 2): expressionIndex 3 + 2 is read as expression 5,
    // wordPosition 7 x 2 as aux 14, and the level 200 - 2 as 198.
    const TPSKEY& k = script.Keys()[1];
    EXPECT_EQ(500, k.time);
    EXPECT_EQ(12, k.mouthWidth);
    EXPECT_EQ(22, k.mouthHeight);
    EXPECT_EQ(32, k.mouthTension);
    EXPECT_EQ(1, k.mouthPresent);
    EXPECT_EQ(5, k.expression);
    EXPECT_EQ(198, k.expressionLevel);
    EXPECT_EQ(14, k.aux);
    EXPECT_EQ(0, k.tensionFlag);
    EXPECT_EQ(1, k.closeMouth);
}

// A successful save leaves nothing to ask about, with or without the uncompressed block.
TEST(VoxBenchScripts, ASuccessfulSaveClearsTheChangedFlag) {
    DataRoot root;
    // One second of 16-bit mono voice at 8000 per second, imported by each case below.
    const std::string wav = WriteWav(root.file("v.wav"), platform::wave::MakePcmFormat(8000, 16, 1), Bytes(Ramp(8000)));
    for (const int keepPcm : {0, 1}) {
        SCOPED_TRACE(keepPcm ? "with the PCM block" : "without the PCM block");
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        // An import marks the editor changed, so the save has a flag to clear.
        ASSERT_EQ(0, editor.ImportWave(wav.c_str(), nullptr, 0));
        ASSERT_EQ(1, editor.IsChanged());
        ASSERT_EQ(0, editor.SaveTPS(root.file("v.tps").c_str(), 1, keepPcm));
        EXPECT_EQ(0, editor.IsChanged());
        // CheckOriginTps reports whether the saved script carries the PCM block, so it echoes
        // keepPcm.
        EXPECT_EQ(keepPcm, editor.CheckOriginTps(root.file("v.tps").c_str()));
    }
}

TEST(VoxBenchScripts, AFailedSaveKeepsTheOldFileAndTheChangedFlag) {
    DataRoot root;
    MessageBoxes boxes;
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    editor.SetWave(Ramp(8000), 8000);
    const std::string folder = root.file("readonly");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/v.tps";
    // The first save goes into a writable folder and gives the bytes the failed save must leave
    // alone.
    ASSERT_EQ(0, editor.SaveTPS(path.c_str(), 1, 0));
    std::vector<uint8_t> before;
    ASSERT_TRUE(platform::io::ReadFileBytes(path, before));
    // With only read and execute left to the owner, no entry can be created in the folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // New content marks the editor changed, which the failed save must keep.
    editor.SetWave(Ramp(4000), 8000);
    const bool canWriteAnyway = ::access(folder.c_str(), W_OK) == 0;  // root ignores permissions
    if (!canWriteAnyway) {
        EXPECT_EQ(1, editor.SaveTPS(path.c_str(), 1, 1));
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_EQ("Failed to save TPS file !", boxes.texts[0]);
        EXPECT_EQ(1, editor.IsChanged());
        std::vector<uint8_t> after;
        ASSERT_TRUE(platform::io::ReadFileBytes(path, after));
        // The old script is still there byte for byte.
        EXPECT_EQ(before, after);
    }
    // Permissions are given back before the second case, which runs for every user: a folder that
    // does not exist refuses the save even where permissions are ignored.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    boxes.texts.clear();
    EXPECT_EQ(1, editor.SaveTPS(root.file("missing-folder/v.tps").c_str(), 1, 1));
    EXPECT_EQ(std::vector<std::string>{"Failed to save TPS file !"}, boxes.texts);
}

TEST(VoxBenchScripts, ChecksAndRefusals) {
    DataRoot root;
    // Each written file is padded with zero bytes to at least 12 bytes, so "ps2" becomes a 12-byte
    // file starting with those three characters.
    auto put = [&](const std::string& name, std::string bytes) {
        bytes.resize(std::max<size_t>(bytes.size(), 12), '\0');
        const std::string path = root.file(name);
        EXPECT_TRUE(platform::io::WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
        return path;
    };
    CScriptFile text;
    text.SetText("hello", 5);
    const WAVEFORMATEX pcm = platform::wave::MakePcmFormat(22050, 16, 1);
    // A voice of no samples with a text and one key makes the text script that CheckTPS answers 5
    // for.
    ASSERT_EQ(1, text.EncodeVoice(&pcm, nullptr, 0, 1, 0));
    text.SetKeyCount(1);
    ASSERT_EQ(0, text.Write(root.file("text.tps").c_str(), 0));
    const std::string ps2 = put("old.tps", "ps2"), ps3 = root.file("text.tps"), px = put("bad-version.tps", "px9"),
                      garbage = put("garbage.tps", "zzzzzzzzzzzzzzzz"), missing = root.file("missing.tps");
    // check is what CheckTPS returns, load what LoadTPS returns, and message the text of the one
    // box the load raises.
    struct Case {
        std::string path;
        int check;
        int load;
        const char* message;
    } cases[] = {
        {ps2, 3, 1,
         "Cannot open this file !\n\nThis is a text script: it holds a text to be spoken and no voice, so there is "
         "nothing here to edit. To make a voice from a text, use \"Type a text\"."},
        {ps3, 5, 11, "The TPS file you are loading contains text. The text content will be discarded when converting to natural voice."},
        {px, 4, 8, "Invalid TPS file version !"},
        {garbage, 2, 7, "Invalid TPS format !"},
        {missing, 2, 1, "Cannot open this file !"},
        {root.path(), 2, 1, "Cannot open this file !"},
    };
    for (const Case& c : cases) {
        MessageBoxes boxes;
        // Every box is answered with Cancel, so the text script's question is declined and its
        // load returns 11 instead of loading.
        boxes.answer = platform::win::IDCANCEL;
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        // The editor holds 800 samples before each attempt, and each refused load must leave them
        // in place.
        editor.SetWave(Ramp(800), 8000);
        EXPECT_EQ(c.check, editor.CheckTPS(c.path.c_str())) << c.path;
        EXPECT_EQ(c.load, editor.LoadTPS(c.path.c_str())) << c.path;
        ASSERT_EQ(1u, boxes.texts.size()) << c.path;
        EXPECT_EQ(c.message, boxes.texts[0]) << c.path;
        EXPECT_EQ(1, editor.IsWaveData()) << "a refused load keeps the content";
    }
    // An OK to the text question loads the text script's (empty) voice.
    MessageBoxes boxes;
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    // Here the boxes keep their default answer, and the text script loads with the result 0.
    EXPECT_EQ(0, editor.LoadTPS(ps3.c_str()));
}

TEST(VoxBenchScripts, HostileScriptsAreRefusedOrReadSafely) {
    DataRoot root;
    // A CELP voice record that claims a voice of hours with no voice data behind it.
    const std::vector<uint8_t> hours = {
        0x50, 0x58, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x1f, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3d, 0x00,
        0x10, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x64, 0x00, 0xff, 0xe2, 0x3c, 0x00, 0x00, 0x12, 0x00, 0x40};
    ASSERT_TRUE(platform::io::WriteFileAtomically(root.file("hours.tps"), hours));
    {
        MessageBoxes boxes;
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        editor.SetWave(Ramp(800), 8000);
        // The load returns 7 with a single box, while the editor keeps its 800 samples of 1600
        // bytes.
        EXPECT_EQ(7, editor.LoadTPS(root.file("hours.tps").c_str()));
        // One box, with the reason alone: the script's format is not at fault.
        ASSERT_EQ(1u, boxes.texts.size());
        // rfind at position 0 checks that the box text starts with this sentence.
        EXPECT_EQ(boxes.texts[0].rfind("The voice of this script lasts ", 0), 0u) << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].find(" seconds; the editor opens voices of up to 600 seconds."), std::string::npos)
            << boxes.texts[0];
        // The file error gives the length in milliseconds: 600 seconds is the 600000 ms taken at
        // most.
        EXPECT_NE(editor.FileError().find(" ms, at most 600000 ms are taken"), std::string::npos) << editor.FileError();
        EXPECT_EQ(1600u, editor.GetSampleBytes()) << "the content is kept";
    }
    // Key levels far outside 0 to 255 are shown without overflow and are not saved (the script
    // would not open again); a script that holds them is refused when it is read, with the
    // key and its level, and the editor keeps its content.
    TestEditor writer;
    writer.ApplyWindow(nullptr);
    writer.SetWave(Ramp(8000), 8000);
    VisualKey odd = Full(0, 1), odder = Full(500, 2);
    odd.expressionLevel = -419430398;
    odder.expressionLevel = 2147483647;
    writer.SetKeys({odd, odder});
    // The selection from 0 to 900 ms covers both keys, at 0 and 500.
    writer.SetSelection(0, 900);
    YKEDITINFO info{};
    writer.GetVisualInfo(&info);
    // For -419430398 the product x 100 is -41943039800, beyond the 32-bit range; adding 128 and
    // dividing by 255 truncates toward zero to -164482508.
    EXPECT_EQ(-164482508, info.level) << "(level x 100 + 128) / 255 in 64 bits";
    {
        MessageBoxes refused;
        // The refused save names the first key with a level outside 0 to 255 and creates no file.
        EXPECT_NE(0, writer.SaveTPS(root.file("levels.tps").c_str(), 3, 0));
        EXPECT_NE(writer.FileError().find("key 0 has the expression level -419430398"), std::string::npos)
            << writer.FileError();
        EXPECT_FALSE(std::filesystem::exists(root.file("levels.tps")));
    }
    // (saved with the levels 201 and 202, which then become the odd ones in the file)
    odd.expressionLevel = 201;
    odder.expressionLevel = 202;
    writer.SetKeys({odd, odder});
    // Levels 201 and 202 are in range, so this save succeeds, and its bytes are then patched.
    ASSERT_EQ(0, writer.SaveTPS(root.file("levels.tps").c_str(), 3, 0));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::io::ReadFileBytes(root.file("levels.tps"), bytes));
    // Reads a little-endian 32-bit value at any byte offset.
    const auto i32At = [&](size_t at) { return int32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24); };
    // (the first 201 and the first 202 after it; nothing else in this file holds either)
    size_t first = 0, second = 0;
    while (first + 4 <= bytes.size() && i32At(first) != 201) ++first;
    // The scan moves one byte at a time, so the levels are found at any alignment, with the 202
    // searched only after the 201.
    for (second = first + 4; second + 4 <= bytes.size() && i32At(second) != 202;) ++second;
    ASSERT_LE(second + 4, bytes.size()) << "the two key levels are in the file";
    // Writes the out-of-range levels little-endian over the two found values, giving a script the
    // editor itself would not have saved.
    for (const auto& [offset, level] : {std::pair<size_t, int32_t>{first, -419430398}, {second, 2147483647}})
        for (int b = 0; b < 4; ++b) bytes[offset + size_t(b)] = uint8_t(uint32_t(level) >> (8 * b));
    ASSERT_TRUE(platform::io::WriteFileAtomically(root.file("levels.tps"), bytes));
    MessageBoxes boxes;
    TestEditor reader;
    reader.ApplyWindow(nullptr);
    reader.SetWave(Ramp(800), 8000);
    // The read refuses the script with 1, names key 0 and its level in the file error, and keeps
    // the 800 samples already held.
    EXPECT_EQ(1, reader.LoadTPS(root.file("levels.tps").c_str()));
    EXPECT_NE(reader.FileError().find("key 0 has the expression level -419430398"), std::string::npos)
        << reader.FileError();
    EXPECT_EQ(1600u, reader.GetSampleBytes()) << "the content is kept";
}

// The first editor is destroyed after the second exists and before the second saves, so the save
// relies on what the editors of the process share outliving the first.
TEST(VoxBenchScripts, TheSecondEditorSavesWithCelpAfterTheFirstIsGone) {
    DataRoot root;
    auto first = std::make_unique<CWaveEditor>();
    TestEditor second;
    second.ApplyWindow(nullptr);
    first.reset();
    second.SetWave(Ramp(8000, 301), 8000);
    ASSERT_EQ(0, second.SaveTPS(root.file("celp.tps").c_str(), 4, 0));
    CScriptFile script;
    ASSERT_EQ(0, script.Read(root.file("celp.tps").c_str()));
    // The voice record's codec field must read 2 and the voice must decode to more than 15000.
    EXPECT_EQ(2, script.m_voice.codec);
    EXPECT_GT(script.DecodeVoice(nullptr, 0), 15000);
}

TEST(VoxBenchScripts, NewFileAndSwitchingEmptyTheEditor) {
    DataRoot root;
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    // NewFile returns 1 on an empty editor.
    EXPECT_EQ(1, editor.NewFile(1)) << "nothing to lose";
    editor.SetWave(Ramp(800), 8000);
    editor.SetKeys({Key(0), Key(50)});
    // With no window Switching asks nothing, answers 1 and empties samples, keys and the changed
    // flag.
    EXPECT_EQ(1, editor.Switching(1)) << "headless: no question";
    EXPECT_EQ(0, editor.IsWaveData());
    EXPECT_EQ(0, editor.GetKeyCount());
    EXPECT_EQ(0, editor.IsChanged());
}

}  // namespace
