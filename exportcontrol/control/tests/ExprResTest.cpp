// The shipped ExprRes bundle: every text the export control and its stages ask for, and
// dialog templates whose controls the code drives by id.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/res/ResourceBundle.h"
#include "platform/win/Cursor.h"
#include "platform/win/Resources.h"
#include "platform/win/WinStyles.h"

namespace {

std::string BundleFolder() { return std::string(std::getenv("QV_SOURCE_DIR")) + "/data/ExprRes"; }

TEST(ExprRes, HoldsEveryTextTheControlAsksFor) {
    std::string error;
    auto bundle = platform::res::ResourceBundle::Open(BundleFolder(), &error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_TRUE(bundle->problems().empty()) << bundle->problems().front();
    std::vector<uint32_t> ids = {61707, 61738, 61739, 61741, 61742, 61744, 61746, 61755, 61756, 61790, 61801,
                                 61839, 61846, 61849, 61850, 61861, 61862, 61863, 61865, 61872, 61874, 61875,
                                 61876, 61877, 61878, 61879, 61880, 61881, 61883, 61886, 61891, 61903};
    for (uint32_t id = 61807; id <= 61818; ++id) ids.push_back(id);  // panel fonts by code page
    for (uint32_t id = 61852; id <= 61860; ++id) ids.push_back(id);  // encoder options
    for (uint32_t id = 61904; id <= 61922; ++id) ids.push_back(id);  // space question and status texts
    for (uint32_t id : ids) {
        const std::string* text = bundle->String(id);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_FALSE(text->empty()) << id;
    }
    // The texts formatted with values take them in the order the code passes them.
    EXPECT_NE(bundle->String(61878)->find("%s"), std::string::npos);
    EXPECT_NE(bundle->String(61903)->find("%d"), std::string::npos);
    EXPECT_LT(bundle->String(61904)->find("%d"), bundle->String(61904)->find("%s"));
    // Filter descriptions name their pattern.
    for (auto [id, pattern] : std::vector<std::pair<uint32_t, const char*>>{
             {61850, "*.wav"}, {61862, "*.bmp"}, {61861, "*.avi"}, {61865, "*.wmv"}, {61863, "*.rm"},
             {61875, "*.mov"}, {61876, "*.avi"}})
        EXPECT_NE(bundle->String(id)->find(pattern), std::string::npos) << id;
}

TEST(ExprRes, DialogsHoldTheControlsTheCodeDrives) {
    std::string error;
    platform::win::HINSTANCE bundle = platform::win::LoadResourceLibrary(BundleFolder(), &error);
    ASSERT_NE(bundle, nullptr) << error;
    struct Case {
        unsigned id;
        std::set<int> controls;
        bool centred;  // a box of its own, over the middle of its owner
    };
    const Case cases[] = {
        {136, {1080, 1081, 1082, 1, 2}, true},
        {168, {1100, 1101, 1102, 1103, 1104, 1105, 1108, 1039, 1040, 1041, 1106, 1107, 1110}, false},
        {169, {1111, 1112, 1113, 1, 2}, true},
        {164, {1093, 1, 2}, true},
        {601, {1036, 1037, 1076}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto t = platform::win::FindDialogTemplate(bundle, platform::win::MAKEINTRESOURCE(c.id));
        ASSERT_TRUE(t);  // every style name resolves
        std::set<int> ids;
        for (const auto& item : t->items) ids.insert(item.id);
        for (int id : c.controls) EXPECT_TRUE(ids.count(id)) << "control " << id;
        EXPECT_EQ((t->style & platform::win::DS_CENTER) != 0, c.centred);
    }
    platform::win::FreeResourceLibrary(bundle);
}

}  // namespace
