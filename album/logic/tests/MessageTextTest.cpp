// Message texts take their one value without being used as a format.
#include <gtest/gtest.h>

#include "album/logic/AlbumStrings.h"
#include "album/logic/MessageText.h"

namespace album {
namespace {

TEST(MessageText, FillsTheFirstPlaceholderOnly) {
    struct Case {
        const char* text;
        const char* value;
        const char* expected;
    } cases[] = {
        {"Delete %s", "Trips", "Delete Trips"},
        {"Delete %d items", "3", "Delete 3 items"},
        {"%s and %s", "a", "a and %s"},
        {"100%% sure %s", "x", "100% sure x"},
        {"%n%x %s", "v", "%n%x v"},
        {"ends with %", "v", "ends with %"},
        {"no placeholder", "v", "no placeholder"},
        {"The file '%s' already", "%d", "The file '%d' already"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatMessageText(c.text, c.value), c.expected) << c.text;
}

TEST(MessageText, EveryAlbumTextHasADefault) {
    for (int id = 13010; id <= 13038; ++id) {
        if (id == 13021) continue;  // the album has no text of that id
        EXPECT_STRNE(DefaultAlbumText(id), "") << id;
    }
    EXPECT_STREQ(DefaultAlbumText(13021), "");
    EXPECT_STREQ(DefaultAlbumText(13035), "Add from Web");
}

}  // namespace
}  // namespace album
