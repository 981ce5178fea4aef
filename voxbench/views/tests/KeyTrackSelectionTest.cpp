// Grouping, key lookups, selecting by zone, extending with snapping, the point-on-boundary
// rule and level setting, on small key tables at a known zoom.
#include <gtest/gtest.h>

#include "voxbench/views/KeyTrackKeys.h"
#include "voxbench/views/KeyTrackSelection.h"
#include "voxbench/views/tests/KeyTrackTestSupport.h"

namespace voxbench::views {
namespace {

using testing::MakeKeys;
using testing::MakeTrack;
using testing::RecordingPeers;

TEST(KeyTrackGrouping, BoundariesCloserThan16ColumnsDrawAsOneRange) {
    // Boundaries at 1000 and 1100 ms with mouth keys between and after them.
    auto keys = MakeKeys({{0, true}, {500}, {1000, true}, {1050}, {1100, true}, {1500}, {3000, true}, {3500}});
    struct Case {
        double span;  // over 1000 columns
        bool grouped;
    } cases[] = {{10000, true}, {5000, false}};  // 10 columns apart, then 20
    for (const Case& c : cases) {
        auto r = MakeTrack(keys, 4000, 1000, 0, c.span);
        GroupKeys(r);
        for (int i = 0; i < int(keys.size()); ++i) {
            const bool inside = c.grouped && i >= 2 && i <= 4;
            EXPECT_EQ(KeyGrouped(keys[i]), inside ? 1 : 0) << "span " << c.span << " key " << i;
            EXPECT_EQ(KeyGroupFirst(keys[i]), inside ? 2 : i) << "span " << c.span << " key " << i;
            EXPECT_EQ(KeyGroupLast(keys[i]), inside ? 4 : i) << "span " << c.span << " key " << i;
        }
    }
}

TEST(KeyTrackGrouping, AnOpenGroupAtTheEndRunsToTheLastKey) {
    auto keys = MakeKeys({{0, true}, {2000, true}, {2050, true}, {2300}, {2600}});
    auto r = MakeTrack(keys, 3000, 1000, 0, 10000);
    GroupKeys(r);
    EXPECT_EQ(KeyGrouped(keys[0]), 0);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(KeyGrouped(keys[i]), 1) << i;
        EXPECT_EQ(KeyGroupFirst(keys[i]), 1) << i;
        EXPECT_EQ(KeyGroupLast(keys[i]), 4) << i;
    }
}

TEST(KeyTrackLookups, NearestKeyAndFirstKeyInView) {
    auto keys = MakeKeys({{0, true}, {100}, {400}, {900, true}, {1000}});
    auto r = MakeTrack(keys, 2000, 200, 250.4, 1000);
    struct Case {
        double t;
        bool boundaryOnly;
        int want;
    } cases[] = {{0, false, 0},    {240, false, 1}, {260, false, 2}, {950, false, 3}, {1999, false, 4},
                 {300, true, 0},   {700, true, 3},  {1999, true, 3}, {-5, false, 0}};
    for (const Case& c : cases) EXPECT_EQ(NearestKey(r, c.t, c.boundaryOnly), c.want) << c.t << " " << c.boundaryOnly;
    EXPECT_EQ(FirstKeyAtViewStart(r), 2);
    r.viewStart = 1000.5;
    EXPECT_EQ(FirstKeyAtViewStart(r), 5);
    r.keyCount = 0;
    EXPECT_EQ(NearestKey(r, 10, false), -1);
}

TEST(KeyTrackSelection, RulerClickTakesAKeyWithin32Columns) {
    // 10 ms per column; one key at 2000 ms (column 200).
    auto keys = MakeKeys({{0, true}, {2000}, {6000, true}});
    auto r = MakeTrack(keys, 10000, 1000, 0, 10000);
    struct Case {
        int x;
        double want;
    } cases[] = {{231, 2000}, {232, 2320}, {169, 2000}, {168, 1680}};
    for (const Case& c : cases) {
        RecordingPeers peers;
        r.pressZone = kZoneRuler;
        r.rangeSelected = 1;
        SetTrackAnchor(r, peers, c.x, false);
        EXPECT_DOUBLE_EQ(r.selectionStart, c.want) << c.x;
        EXPECT_DOUBLE_EQ(r.selectionEnd, c.want) << c.x;
        EXPECT_EQ(r.rangeSelected, 0);
    }
}

TEST(KeyTrackSelection, PictureBandSelectsAGroupOrAPointAndMirrorsToTheWaveForm) {
    auto keys = MakeKeys({{0, true}, {1000, true}, {1050}, {1100, true}, {3000, true}, {3500}});
    auto r = MakeTrack(keys, 10000, 1000, 0, 10000);
    GroupKeys(r);
    RecordingPeers peers;
    peers.track = &r;
    peers.samples = 220500;  // 22.05 samples per ms
    r.pressZone = kZonePicture;
    SetTrackAnchor(r, peers, 105, false);  // 1050 ms, inside the group 1000-1100
    EXPECT_DOUBLE_EQ(r.selectionStart, 1000);
    EXPECT_DOUBLE_EQ(r.selectionEnd, 1100);
    EXPECT_EQ(r.rangeSelected, 1);
    EXPECT_EQ(peers.anchor, 22050);
    EXPECT_EQ(peers.cursor, 24255);

    SetTrackAnchor(r, peers, 305, false);  // 5 columns from the single boundary at 3000
    EXPECT_DOUBLE_EQ(r.selectionStart, 3000);
    EXPECT_DOUBLE_EQ(r.selectionEnd, 3000);
    EXPECT_EQ(r.rangeSelected, 0);
    SetTrackAnchor(r, peers, 308, false);  // 8 columns away: the time under the pointer
    EXPECT_DOUBLE_EQ(r.selectionStart, 3080);
    EXPECT_EQ(peers.anchor, 67914);
}

TEST(KeyTrackSelection, GroupWordsLeftInTheKeysByOthersAreNotTrusted) {
    // Keys as a script might bring them: the words the track keeps for itself hold junk.
    auto keys = MakeKeys({{0, true}, {1000, true}, {1050}, {1100, true}, {3000, true}});
    for (VisualKey& k : keys) k.reserved[0] = 1, k.reserved[1] = -7, k.reserved[2] = 99;
    auto r = MakeTrack(keys, 10000, 1000, 0, 10000);
    RecordingPeers peers;
    r.pressZone = kZonePicture;
    SetTrackAnchor(r, peers, 105, false);
    EXPECT_DOUBLE_EQ(r.SelectionLow(), 1000);
    EXPECT_DOUBLE_EQ(r.SelectionHigh(), 1100);
    SetTrackAnchor(r, peers, 305, false);
    EXPECT_DOUBLE_EQ(r.SelectionLow(), 3000);
    EXPECT_DOUBLE_EQ(r.SelectionHigh(), 3000);
}

TEST(KeyTrackSelection, APointOnABoundarySelectsTheBlockItOpens) {
    auto keys = MakeKeys({{0, true}, {800}, {2000, true}, {2600}, {5000, true}, {5200}});
    auto r = MakeTrack(keys, 8000, 800, 0, 8000);  // 10 ms per column
    GroupKeys(r);
    RecordingPeers peers;
    peers.track = &r;
    peers.samples = 8000;
    r.pressZone = kZoneLevel;
    struct Case {
        int x;
        double start, end;
    } cases[] = {
        {201, 2000, 5000},  // within 8 columns of the boundary, which opens 2000 to 5000
        {500, 5000, 8000},  // the last boundary's block runs to the end
        {350, 3500, 3500},  // no boundary near: stays a point
    };
    for (const Case& c : cases) {
        SetTrackAnchor(r, peers, c.x, true);
        EXPECT_DOUBLE_EQ(r.selectionStart, c.start) << c.x;
        EXPECT_DOUBLE_EQ(r.selectionEnd, c.end) << c.x;
        EXPECT_EQ(peers.anchor, int64_t(c.start)) << c.x;
        EXPECT_EQ(peers.cursor, int64_t(c.end)) << c.x;
    }
    EXPECT_EQ(peers.repaints, 3);
}

TEST(KeyTrackSelection, ExtendingSnapsBothEndsAndCollapsesTinySelections) {
    auto keys = MakeKeys({{0, true}, {2000, true}, {5000, true}});
    auto r = MakeTrack(keys, 8000, 800, 0, 8000);  // 10 ms per column, tolerance 40 ms
    RecordingPeers peers;
    peers.track = &r;
    peers.samples = 8000;
    r.pressZone = kZoneRuler;
    SetTrackAnchor(r, peers, 350, false);
    struct Case {
        int x;
        double start, end;
    } cases[] = {
        {503, 3500, 5000},  // 30 ms from the boundary at 5000: snaps onto it
        {505, 3500, 5050},  // 50 ms away: stays
        {150, 3500, 1500},  // before the fixed end: the anchor stays
        {197, 3500, 2000},
    };
    for (const Case& c : cases) {
        ExtendSelection(r, peers, c.x, false);
        EXPECT_DOUBLE_EQ(r.selectionStart, c.start) << c.x;
        EXPECT_DOUBLE_EQ(r.selectionEnd, c.end) << c.x;
        EXPECT_DOUBLE_EQ(r.SelectionLow(), std::min(c.start, c.end));
        EXPECT_EQ(peers.cursor, int64_t(c.end)) << c.x;
    }
    // Half a millisecond of selection (two samples at 4 per ms) collapses to a point.
    peers.samples = 32000;
    r.viewSpan = 80;  // 0.1 ms per column
    r.viewStart = 3490;
    r.selectionStart = r.selectionEnd = 3500;
    ExtendSelection(r, peers, 105, false);
    EXPECT_DOUBLE_EQ(r.selectionEnd, 3500);
    EXPECT_EQ(peers.cursor, 14000);
}

TEST(KeyTrackLevels, FirstChangeOfADragSavesUndoOnceThenReportsEachChange) {
    // Range 1000-3000 of expression 2 at level 100, then the same expression and level
    // after the selection up to the next boundary.
    auto keys = MakeKeys({{0, true, 0, 128},
                          {1000, true, 2, 100},
                          {1500, false, 2, 100},
                          {3000, false, 2, 100},
                          {3500, false, 2, 100},
                          {4000, true, 2, 100},
                          {4500, false, 2, 100}});
    auto r = MakeTrack(keys, 5000, 500, 0, 5000);
    RecordingPeers peers;
    r.selectionStart = 3000.4;
    r.selectionEnd = 999.6;
    r.undoPending = 1;
    SetLevel(r, peers, 100, false);  // nothing changes: no undo yet
    EXPECT_EQ(peers.reports, (std::vector<int>{4}));
    EXPECT_EQ(r.undoPending, 1);
    SetLevel(r, peers, 300, false);
    SetLevel(r, peers, -4, true);
    EXPECT_EQ(peers.reports, (std::vector<int>{4, 5, 4, 4}));
    EXPECT_EQ(r.undoPending, 0);
    EXPECT_EQ(peers.repaints, 1);
    const int want[] = {128, 0, 0, 0, 0, 100, 100};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(keys[i].expressionLevel, want[i]) << i;
    // Held at 255: keys 1 to 4 take it, the boundary at 4000 keeps its level.
    SetLevel(r, peers, 999, false);
    EXPECT_EQ(keys[4].expressionLevel, 255);
    EXPECT_EQ(keys[5].expressionLevel, 100);
}

TEST(KeyTrackLevels, ARangeContinuesOnlyWhileIndexAndOldLevelMatch) {
    auto keys = MakeKeys({{0, true, 1, 50}, {1000, false, 1, 50}, {2000, false, 1, 60}, {3000, false, 1, 50}});
    auto r = MakeTrack(keys, 4000, 400, 0, 4000);
    RecordingPeers peers;
    r.selectionStart = 0;
    r.selectionEnd = 500;
    SetLevel(r, peers, 200, false);
    const int want[] = {200, 200, 60, 50};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(keys[i].expressionLevel, want[i]) << i;
}

}  // namespace
}  // namespace voxbench::views
