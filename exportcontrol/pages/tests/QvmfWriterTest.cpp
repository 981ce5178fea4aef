/*
 * Tests the .qvm container at byte level: PackTJM's layout and refusals, chunk name cutting, and
 * CQvmfWriter's Open, Reset, AddFile and Close rules. I32 and Field read the container's raw
 * bytes, so each test checks offsets directly rather than through the writer.
 */
#include "exportcontrol/pages/ContainerPack.h"
#include "exportcontrol/pages/QvmfWriter.h"

#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

using namespace exportcontrol::pages;
using namespace pagestest;

namespace {

int32_t I32(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    // memcpy avoids an unaligned read and takes the machine's byte order.
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::string Field(const std::vector<uint8_t>& b, size_t at, size_t n) {
    // strnlen stops at the first zero byte or after n bytes, whichever comes first, so a full
    // field without a terminator is read whole.
    return std::string(reinterpret_cast<const char*>(b.data() + at), strnlen(reinterpret_cast<const char*>(b.data() + at), n));
}

}  // namespace

TEST(PackTJM, ModelAndScriptMakeTheContainer) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvmf-"));
    const auto model = Bytes(1000, 1);
    const auto script = Bytes(500, 2);
    std::vector<uint8_t> ps2 = script;
    // Tag ps2 with zeroed node count and text length makes a script that is packed unchanged.
    std::memcpy(ps2.data(), "ps2\0", 4);
    std::memset(ps2.data() + 4, 0, 8);
    Put(dir.file("Hello model.tjm"), model);
    Put(dir.file("hello.tps"), ps2);
    const std::string out = dir.file("out.qvm");
    ASSERT_TRUE(PackTJM(dir.file("Hello model.tjm"), dir.file("hello.tps"), out));
    const auto c = Get(out);
    // 1596 = 32 for the header + (32 + 1000) for the model chunk + (32 + 500) for the script
    // chunk.
    ASSERT_EQ(c.size(), 1596u);
    EXPECT_EQ(Field(c, 0, 16), "QVMF");
    EXPECT_EQ(I32(c, 16), 100);
    EXPECT_EQ(I32(c, 20), 2);
    EXPECT_EQ(I32(c, 24), 1596);
    // Header: a 16-byte magic field, then version at 16, chunk count at 20, total size at 24 and
    // zero at 28.
    EXPECT_EQ(I32(c, 28), 0);
    EXPECT_EQ(Field(c, 32, 4), "CHK");
    // Chunk header: tag at +0, 16-byte name at +4, 8-byte extension at +20, size at +28, then the
    // file's bytes from +32.
    EXPECT_EQ(Field(c, 36, 16), "Hello model");
    EXPECT_EQ(Field(c, 52, 8), ".tjm");
    EXPECT_EQ(I32(c, 60), 1000);
    EXPECT_TRUE(std::equal(model.begin(), model.end(), c.begin() + 64));
    // The second chunk starts at 32 + 32 + 1000 = 1064; the script goes in under a fixed name, not
    // its own, and its working copy must be gone afterwards.
    EXPECT_EQ(Field(c, 1064 + 4, 16), "_qvpk1224");
    EXPECT_EQ(Field(c, 1064 + 20, 8), ".tps");
    EXPECT_EQ(I32(c, 1064 + 28), 500);
    EXPECT_TRUE(std::equal(ps2.begin(), ps2.end(), c.begin() + 1096));
    EXPECT_FALSE(Exists(WorkingFilePath("_qvpk1224.tps")));
}

TEST(PackTJM, IncompleteContainersAreNotWritten) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvmf-"));
    Put(dir.file("m.tjm"), Bytes(10, 1));
    Put(dir.file("s.tps"), MakeScript("ps2").bytes);
    Put(dir.file("bad.tps"), Bytes(50, 1));
    Put(dir.file("nodot"), Bytes(10, 1));
    const struct {
        const char* name;
        std::string tjm, tps;
    } cases[] = {
        {"no script", dir.file("m.tjm"), ""},
        {"script not a script", dir.file("m.tjm"), dir.file("bad.tps")},
        {"model missing", dir.file("missing.tjm"), dir.file("s.tps")},
        {"model without extension", dir.file("nodot"), dir.file("s.tps")},
    };
    for (const auto& c : cases) {
        Put(dir.file("out.qvm"), std::string("old"));
        std::string error;
        EXPECT_FALSE(PackTJM(c.tjm, c.tps, dir.file("out.qvm"), &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // Every failing case leaves the earlier output file as it was.
        EXPECT_EQ(GetText(dir.file("out.qvm")), "old") << c.name;
    }
    EXPECT_TRUE(PackTJM("", dir.file("s.tps"), dir.file("out.qvm")));  // a script alone is complete
}

TEST(CQvmfWriter, ChunkNamesAreCut) {
    const struct {
        const char* path;
        bool ok;
        const char* name;
        const char* ext;
    } cases[] = {
        {"a.tjm", true, "a", ".tjm"},
        {"\"C:\\x\\Hello.tps\"", true, "Hello", ".tps"},
        {"/a.b/c", false, "", ""},
        {"/f/abcdefghijklmnopqrstuvwxyz.longextension", true, "abcdefghijklmno", ".longex"},
        {"/f/archive.tar.gz", true, "archive.tar", ".gz"},
    };
    // A path with no dot after its last separator has no extension; names keep 15 characters and
    // extensions 7 with the dot, and only the last dot splits.
    for (const auto& c : cases) {
        std::string name, ext;
        EXPECT_EQ(SplitChunkName(c.path, name, ext), c.ok) << c.path;
        if (!c.ok) continue;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
    }
}

TEST(CQvmfWriter, KeepsAnExistingContainerAndRefusesWithoutReset) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvmf-"));
    Put(dir.file("a.tjm"), Bytes(20, 1));
    const std::string path = dir.file("c.qvm");
    {
        CQvmfWriter w;
        ASSERT_TRUE(w.Open(path, "QVMF", false, 100));
        EXPECT_EQ(w.AddFile(dir.file("a.tjm")), -1);  // not reset yet
        ASSERT_TRUE(w.Reset());
        EXPECT_EQ(w.AddFile(dir.file("a.tjm")), 0);
        EXPECT_EQ(w.AddFile(dir.file("missing.tjm")), -1);
        ASSERT_EQ(mkdir(dir.file("folder.tjm").c_str(), 0700), 0);
        EXPECT_EQ(w.AddFile(dir.file("folder.tjm")), -1);  // a folder is no file
        ASSERT_TRUE(w.Close());
    }
    CQvmfWriter again;
    ASSERT_TRUE(again.Open(path, "QVMF", true, 100));
    // Opening with keepExisting keeps the chunk, so the next file gets index 1.
    EXPECT_EQ(again.chunkCount(), 1);
    EXPECT_EQ(again.AddFile(dir.file("a.tjm")), 1);
    ASSERT_TRUE(again.Close());
    // Two chunks of a 20-byte file: 32 + 2 * (32 + 20) = 136 bytes.
    EXPECT_EQ(Get(path).size(), 32u + 2 * (32 + 20));
    Put(dir.file("junk.qvm"), Bytes(64, 5));
    CQvmfWriter junk;
    // 64 bytes of other data are no container: they get a new header and need a Reset, so AddFile
    // refuses.
    ASSERT_TRUE(junk.Open(dir.file("junk.qvm"), "QVMF", false, 100));
    EXPECT_EQ(junk.AddFile(dir.file("a.tjm")), -1);  // another file is not a container
}

// A file bigger than the copy buffer arrives byte for byte behind its chunk header.
TEST(CQvmfWriter, CopiesALargeFileWhole) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qvmf-"));
    std::vector<uint8_t> big(3 * 65536 + 7);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 2654435761u >> 9);
    Put(dir.file("big.tjm"), big);
    CQvmfWriter w;
    ASSERT_TRUE(w.Open(dir.file("c.qvm"), "QVMF", false, 100));
    ASSERT_TRUE(w.Reset());
    EXPECT_EQ(w.AddFile(dir.file("big.tjm")), 0);
    ASSERT_TRUE(w.Close());
    const auto c = Get(dir.file("c.qvm"));
    ASSERT_EQ(c.size(), 32u + 32 + big.size());
    EXPECT_TRUE(std::equal(big.begin(), big.end(), c.begin() + 64));
    // The size field at 60 to 63 is assembled little-endian here.
    EXPECT_EQ(c[60] | c[61] << 8 | c[62] << 16 | c[63] << 24, int(big.size()));
}
