// The album's resources: a "qvzoresource" bundle in the program folder first (its texts
// unless missing or starting with "*", its menu and pictures), the album's own otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "album/window/AlbumMenuIds.h"
#include "album/window/ResourceDll.h"
#include "platform/io/TempDir.h"
#include "platform/win/Bmp.h"
#include "platform/win/Controls.h"
#include "platform/win/CursorFile.h"
#include "platform/win/Gdi.h"

using namespace album;
using namespace platform::win;

namespace {

TEST(AlbumResources, TheBundleFirstAndTheAlbumsOwnWhereItLacksOrStars) {
    platform::io::PrivateTempDir program;
    ASSERT_TRUE(program.Create("album-res-"));
    const std::string bundle = program.file("QVZOResource");  // found without regard to case
    std::filesystem::create_directories(bundle);
    {
        // An 8x8 picture. Pictures from the bundle are therefore 8 wide, and their width tells
        // them apart from the album's own.
        Surface green(8, 8, 0xFF00FF00u);
        ASSERT_TRUE(WriteBmpFile(bundle + "/web.bmp", green));
        const auto icon = EncodeIconFile(green);
        std::ofstream(bundle + "/folder.ico", std::ios::binary).write(reinterpret_cast<const char*>(icon.data()),
                                                                      std::streamsize(icon.size()));
        // Strings: one replaced text, one starting with "*" and one empty. The Bitmaps and Icons
        // sections map ids to the files just written. The menu section defines a popup with a
        // single item.
        std::ofstream(bundle + "/resources.txt") << "[Strings]\n13035=Get more\n13033=*ignored\n13030=\n"
                                                 << "[Bitmaps]\n13023=web.bmp\n[Icons]\n13026=folder.ico\n"
                                                 << "[Menu 13024]\npopup=P\nitem=53989,,Remove\nend=\n";
    }
    CResourceDll withBundle(program.path());
    ASSERT_TRUE(withBundle.hasLibrary());
    // A folder that does not exist gives no bundle, so every lookup falls back to the album's own
    // resources.
    CResourceDll without(program.file("nowhere"));
    EXPECT_FALSE(without.hasLibrary());

    struct Case {
        int id;
        const char* bundled;  // what the album says with the bundle
        const char* own;      // and without it
    };
    // For each id: what the bundle-backed loader returns and what the album's own loader returns.
    const Case cases[] = {
        {13035, "Get more", "Add from Web"},
        {13033, "New Category", "New Category"},  // "*": the album's own
        {13030, "", "Length"},                      // empty is a text of the bundle's
        {13034, "sec", "sec"},                      // missing from the bundle
        {13010, "Parlamo 3.0 Zolan Edition", "Parlamo 3.0 Zolan Edition"},
        {13038, "General", "General"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withBundle.Load(c.id), c.bundled) << c.id;
        EXPECT_EQ(without.Load(c.id), c.own) << c.id;
    }

    // Menus and pictures: the bundle's where it has them.
    for (const CResourceDll* r : {&withBundle, &without}) {
        HMENU menu = r->LoadMenu(menu::kMenu);
        ASSERT_NE(menu, nullptr);
        HMENU popup = GetSubMenu(menu, 0);
        // The bundle's menu has its one item; the album's own popup has 15.
        EXPECT_EQ(GetMenuItemCount(popup), r == &withBundle ? 1 : 15);
        DestroyMenu(popup);
        DestroyMenu(menu);
    }
    struct Picture {
        int id;
        bool icon;
        int bundledWidth, ownWidth;
    };
    // 13023 and 13026 come from the bundle when there is one. 13022 and 14013 are not in it and
    // keep their own widths either way.
    for (Picture p : {Picture{13023, false, 8, 75}, Picture{13022, false, 132, 132}, Picture{13026, true, 8, 42},
                      Picture{14013, true, 97, 97}}) {
        for (const CResourceDll* r : {&withBundle, &without}) {
            const int want = r == &withBundle ? p.bundledWidth : p.ownWidth;
            if (p.icon) {
                HICON icon = r->LoadIcon(p.id);
                ASSERT_NE(icon, nullptr) << p.id;
                // The icon's width is read from the first frame of its shape.
                auto shape = GetCursorShape(reinterpret_cast<HCURSOR>(icon));
                ASSERT_TRUE(shape && !shape->image.frames.empty());
                EXPECT_EQ(shape->image.frames[0].image->width(), want) << p.id;
                DestroyIcon(icon);
            } else {
                HBITMAP bmp = r->LoadBitmap(p.id);
                ASSERT_NE(bmp, nullptr) << p.id;
                EXPECT_EQ(BitmapSurface(bmp)->width(), want) << p.id;
                DeleteObject(bmp);
            }
        }
    }
    // An id in neither the bundle nor the album's own resources gives nullptr, not a fallback
    // picture.
    EXPECT_EQ(without.LoadBitmap(99), nullptr);
    EXPECT_EQ(without.LoadIcon(99), nullptr);
}

}  // namespace
