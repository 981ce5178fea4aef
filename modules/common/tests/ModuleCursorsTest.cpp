// A module's cursors: the resource library's before the module's own, the module's when the
// library lacks one or its file is missing, kept once loaded and gone with the set; and the
// busy cursor read from the program's Content folder again when it changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "modules/common/BusyCursorFile.h"
#include "modules/common/ModuleCursors.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/win/CursorFile.h"
#include "platform/win/Resources.h"

namespace win = platform::win;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> CursorBytes(uint32_t colour) {
    return win::EncodeCursorFile(win::Surface(2, 2, colour), {1, 1});
}

// The module's own pictures: 5993, 5994 and 5997.
std::span<const uint8_t> OwnPictures(unsigned id) {
    static const std::vector<uint8_t> own = CursorBytes(0xFF00FF00u);
    return id == 5993 || id == 5994 || id == 5997 ? std::span<const uint8_t>(own) : std::span<const uint8_t>();
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(platform::io::WriteFileAtomically(path.string(), bytes));
}

TEST(ModuleCursors, TheLibraryFirstThenTheModulesOwn) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-modcursors-"));
    const fs::path bundle = fs::path(dir.path()) / "qvzoresource";
    fs::create_directories(bundle);
    std::ofstream(bundle / "resources.txt") << "[Cursors]\n5997=lib-hand.cur\n5993=gone.cur\n5995=lib-other.cur\n";
    Write(bundle / "lib-hand.cur", CursorBytes(0xFFFF0000u));
    Write(bundle / "lib-other.cur", CursorBytes(0xFF0000FFu));
    const win::HINSTANCE library = win::LoadResourceLibrary(bundle.string());
    ASSERT_NE(library, nullptr);

    struct Case {
        win::HINSTANCE library;
        unsigned id;
        const char* name;  // "" when neither has it
    } const cases[] = {
        {library, 5997, "lib-hand.cur"},         // both have it: the library's
        {library, 5995, "lib-other.cur"},        // only the library
        {library, 5993, "test cursor 5993"},     // the library names a file that is missing
        {library, 5994, "test cursor 5994"},     // the library lacks it
        {library, 5992, ""},                     // neither
        {nullptr, 5997, "test cursor 5997"},     // no library
        {nullptr, 5995, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        modules::ModuleCursors cursors(c.library, OwnPictures, "test");
        const win::HCURSOR cursor = cursors.Get(c.id);
        EXPECT_EQ(win::CursorName(cursor), c.name);
        EXPECT_EQ(cursors.Get(c.id), cursor);  // kept
        if (!*c.name) {
            EXPECT_EQ(win::CursorName(cursors.Get(c.id, win::IDC_SIZEALL)), "size-all");
        }
    }

    win::HCURSOR kept = nullptr;
    {
        modules::ModuleCursors cursors(library, OwnPictures, "test");
        kept = cursors.Get(5997);
        win::SetCursor(kept);
    }
    EXPECT_EQ(win::CursorName(kept), "") << "the set destroys its cursors";
    EXPECT_EQ(win::CursorName(win::GetCursor()), "arrow") << "a destroyed cursor is not left on screen";
    win::FreeResourceLibrary(library);
}

TEST(BusyCursorFile, TheAnimatedFileElseTheSystemsWaitReadAgainWhenChanged) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-busycursor-"));
    const fs::path file = fs::path(dir.path()) / "content" / "waiting.ani";  // shipped in lower case
    const std::vector<win::CursorFrame> frames{{std::make_shared<win::Surface>(2, 2, 0xFF000000u), {0, 0}},
                                               {std::make_shared<win::Surface>(2, 2, 0xFFFFFFFFu), {0, 0}}};
    Write(file, win::EncodeAnimatedCursorFile(frames, 6));

    modules::BusyCursorFile busy(dir.path());
    EXPECT_TRUE(busy.fromFile());
    EXPECT_EQ(win::CursorName(busy.get()), "waiting.ani");
    EXPECT_EQ(win::GetCursorShape(busy.get())->image.frames.size(), 2u);

    // An unchanged file keeps its cursor (one on screen goes on animating).
    const win::HCURSOR first = busy.get();
    win::SetCursor(first);
    busy.Reload();
    EXPECT_EQ(busy.get(), first);

    // A changed file is read again and the cursor on screen follows.
    const std::vector<win::CursorFrame> three{frames[0], frames[1], frames[0]};
    Write(file, win::EncodeAnimatedCursorFile(three, 6));
    busy.Reload();
    EXPECT_NE(busy.get(), first);
    EXPECT_EQ(win::GetCursorShape(busy.get())->image.frames.size(), 3u);
    EXPECT_EQ(win::GetCursor(), busy.get());
    EXPECT_EQ(win::CursorName(first), "") << "the old cursor is destroyed";

    // Once the file is gone, the system's wait cursor.
    fs::remove(file);
    busy.Reload();
    EXPECT_FALSE(busy.fromFile());
    EXPECT_EQ(win::CursorName(busy.get()), "wait");
    EXPECT_EQ(win::GetCursor(), busy.get());

    const modules::BusyCursorFile none("");
    EXPECT_EQ(win::CursorName(none.get()), "wait");
}

}  // namespace
