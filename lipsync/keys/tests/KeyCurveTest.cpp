/*
 * Checks the key setters' snapping and range rules, insertion order, Bezier evaluation at worked
 * points, handle-based slopes, flat handle placement, and the summing of curves, including the
 * refusal of a flat run that has a slope.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lipsync/ErrorType.h"
#include "lipsync/keys/KeyCurve.h"

using namespace lipsync;

namespace {
const KeyHandle kNone{0, 0, 0};

// Builds a curve from (time, value) pairs with no handles, then gives every key flat handles a
// third of the way to its neighbours.
KeyCurve curve(std::vector<std::pair<int32_t, double>> keys) {
    KeyCurve c;
    for (auto [t, v] : keys) c.Insert(SpeechTargetKey(t, v, kNone, kNone));
    c.SetFlatHandles();
    return c;
}

// Reduces a curve to its (time, value) pairs so that a whole curve can be compared in one
// expectation.
std::vector<std::pair<int32_t, double>> points(const KeyCurve& c) {
    std::vector<std::pair<int32_t, double>> out;
    for (const SpeechTargetKey& k : c.Keys()) out.emplace_back(k.GetTime(), k.GetValue());
    return out;
}
}  // namespace

TEST(SpeechTargetKey, Setters) {
    SpeechTargetKey k;
    // A default key has mode-1 handles at time 0 and value 0.
    EXPECT_EQ(k.GetInHandle().mode, 1);
    k.SetValue(1e-16);
    EXPECT_EQ(k.GetValue(), 0.0);
    // Mode 2 is refused, and the handle keeps its previous time of 0.
    EXPECT_EQ(k.SetInHandle({2, 5, 5}), eetRangeFailure);
    EXPECT_EQ(k.GetInHandle().time, 0.0);
    k.SetValue(0.5);
    k.SetOutHandle({1, 10.0, 0.5 + 1e-17});
    EXPECT_EQ(k.GetOutHandle().value, 0.5);  // snapped to the key's value
    k.SetInHandle({0, 3, 3});
    EXPECT_EQ(k.GetInHandle().mode, 0);
    EXPECT_EQ(k.GetInHandle().time, 0.0);
    k.SetOutHandle({1, 10.0, 0.25});
    // Scaling by 2 doubles the key value and the out handle value (0.25 becomes 0.5) but leaves
    // the handle time at 10.
    k.Scale(2.0);
    EXPECT_EQ(k.GetValue(), 1.0);
    EXPECT_EQ(k.GetOutHandle().value, 0.5);
    EXPECT_EQ(k.GetOutHandle().time, 10.0);
}

TEST(KeyCurve, InsertOrder) {
    KeyCurve c;
    EXPECT_EQ(c.FirstTime(), 2147483647);
    EXPECT_EQ(c.LastTime(), -2147483647 - 1);
    int tag = 0;
    // Tags 1 to 4 record insertion order: the second key at time 100 (tag 3) lands after the first
    // one (tag 1).
    for (int32_t t : {100, 50, 100, 75}) c.Insert(SpeechTargetKey(t, ++tag, kNone, kNone));
    EXPECT_EQ(points(c), (std::vector<std::pair<int32_t, double>>{{50, 2}, {75, 4}, {100, 1}, {100, 3}}));
}

TEST(KeyCurve, Evaluate) {
    KeyCurve c = curve({{0, 0.0}, {100, 1.0}});
    struct Case {
        double x, value, slope;
    } cases[] = {{50, 0.5, 0.015}, {100, 1.0, 0.0}, {101, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {25, 0.15625, 0.01125}};
    for (const Case& k : cases) {
        KeyCurve::Point p = c.Evaluate(k.x);
        EXPECT_DOUBLE_EQ(p.value, k.value) << k.x;
        EXPECT_DOUBLE_EQ(p.slope, k.slope) << k.x;
    }
    EXPECT_EQ(KeyCurve().Evaluate(0).value, 0.0);
    // Equal times at the end: the later key's value, no slope.
    KeyCurve twin;
    twin.Insert(SpeechTargetKey(0, 0.0, kNone, kNone));
    twin.Insert(SpeechTargetKey(10, 0.25, kNone, kNone));
    twin.Insert(SpeechTargetKey(10, 0.75, kNone, kNone));
    // x=10 is the last time, so the segment is the last two keys, both at time 10, and the later
    // key's 0.75 is returned.
    EXPECT_EQ(twin.Evaluate(10).value, 0.75);
    EXPECT_EQ(twin.Evaluate(10).slope, 0.0);
}

TEST(KeyCurve, Slopes) {
    KeyCurve c;
    c.Insert(SpeechTargetKey(100, 1.0, {1, 90.0, 0.5}, kNone));
    EXPECT_DOUBLE_EQ(c.InSlope(0), 0.05);
    // This key has only an in handle, so OutSlope falls back to it: (1-0.5)/(100-90)=0.05.
    EXPECT_DOUBLE_EQ(c.OutSlope(0), 0.05);
    c.Insert(SpeechTargetKey(200, 1.0, kNone, {1, 220.0, 2.0}));
    // This key has only an out handle, so InSlope uses it: (2-1)/(220-200)=0.05.
    EXPECT_DOUBLE_EQ(c.InSlope(1), 0.05);
    c.Insert(SpeechTargetKey(300, 1.0, kNone, kNone));
    EXPECT_EQ(c.InSlope(2), 0.0);
    EXPECT_THROW(c.InSlope(3), EErrorType);
    EXPECT_THROW(c.OutSlope(-1), EErrorType);
}

TEST(KeyCurve, FlatHandles) {
    KeyCurve c = curve({{0, 0.0}, {90, 1.0}, {300, 0.5}});
    EXPECT_EQ(c.Key(0).GetInHandle().mode, 0);
    // Key 0's out handle is a third of 90 ms ahead, and key 1's handles sit 30 ms back and 70 ms
    // ahead.
    EXPECT_DOUBLE_EQ(c.Key(0).GetOutHandle().time, 30.0);
    EXPECT_DOUBLE_EQ(c.Key(1).GetInHandle().time, 60.0);
    EXPECT_DOUBLE_EQ(c.Key(1).GetOutHandle().time, 160.0);
    EXPECT_EQ(c.Key(1).GetOutHandle().value, 1.0);
    EXPECT_EQ(c.Key(2).GetOutHandle().mode, 0);
    KeyCurve one = curve({{5, 2.0}});
    EXPECT_EQ(one.Key(0).GetInHandle().mode, 0);
    EXPECT_EQ(one.Key(0).GetOutHandle().mode, 0);
}

TEST(KeyCurve, Sum) {
    KeyCurve out;
    out.Insert(SpeechTargetKey(1, 1, kNone, kNone));
    // Summing no curves clears the key already held in out.
    EXPECT_EQ(KeyCurve::Sum({}, out), 0);
    EXPECT_EQ(out.GetCount(), 0);

    KeyCurve bump = curve({{0, 0.0}, {100, 1.0}, {200, 0.0}});
    std::vector<KeyCurve> one = {bump};
    // Flat handles give slope 0 at every key, so the rebuilt handles match the input's flat ones
    // exactly.
    ASSERT_EQ(KeyCurve::Sum(one, out), 0);
    ASSERT_EQ(out.GetCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(out.Key(k).GetTime(), bump.Key(k).GetTime());
        EXPECT_EQ(out.Key(k).GetValue(), bump.Key(k).GetValue());
        EXPECT_EQ(out.Key(k).GetInHandle().mode, bump.Key(k).GetInHandle().mode);
        EXPECT_DOUBLE_EQ(out.Key(k).GetInHandle().time, bump.Key(k).GetInHandle().time);
        EXPECT_EQ(out.Key(k).GetInHandle().value, bump.Key(k).GetInHandle().value);
        EXPECT_EQ(out.Key(k).GetOutHandle().value, bump.Key(k).GetOutHandle().value);
    }

    std::vector<KeyCurve> two = {bump, curve({{100, 0.0}, {200, 1.0}, {300, 0.0}})};
    ASSERT_EQ(KeyCurve::Sum(two, out), 0);
    // At 100 and at 200 one curve peaks while the other is 0, so both keys sum to 1. The pair of 1
    // values is kept because each key has a neighbour with a different value.
    EXPECT_EQ(points(out), (std::vector<std::pair<int32_t, double>>{{0, 0}, {100, 1}, {200, 1}, {300, 0}}));

    std::vector<KeyCurve> flat = {curve({{0, 0.0}, {100, 0.0}, {200, 0.0}, {300, 1.0}})};
    ASSERT_EQ(KeyCurve::Sum(flat, out), 0);
    // The key at 100 lies between two 0 values with slope 0 and is dropped; the key at 200 stays
    // as the end of the run.
    EXPECT_EQ(points(out), (std::vector<std::pair<int32_t, double>>{{0, 0}, {200, 0}, {300, 1}}));

    // The summed slope goes into the handles: a ramp seen from two overlapping curves.
    std::vector<KeyCurve> overlap = {curve({{0, 0.0}, {100, 1.0}}), curve({{50, 0.0}, {150, 1.0}})};
    ASSERT_EQ(KeyCurve::Sum(overlap, out), 0);
    ASSERT_EQ(out.GetCount(), 4);
    EXPECT_DOUBLE_EQ(out.Key(1).GetValue(), 0.5);
    // At 50 the first curve is at 0.5 with slope 0.015 while the second starts flat, so the summed
    // slope of 0.015 comes back through the handles.
    EXPECT_DOUBLE_EQ(out.OutSlope(1), 0.015);
    EXPECT_DOUBLE_EQ(out.InSlope(1), 0.015);
    EXPECT_EQ(out.Key(0).GetInHandle().mode, 0);
    EXPECT_EQ(out.Key(3).GetOutHandle().mode, 0);
}

TEST(KeyCurve, SumRefusesAFlatRunWithASlope) {
    // Three keys of equal value whose middle one carries a slope: the curves disagree.
    KeyCurve rising;
    rising.Insert(SpeechTargetKey(0, 0.0, kNone, {1, 10, 0.5}));
    rising.Insert(SpeechTargetKey(100, 0.0, {1, 90, -0.5}, {1, 110, 0.5}));
    rising.Insert(SpeechTargetKey(200, 0.0, {1, 190, -0.5}, kNone));
    std::vector<KeyCurve> in = {rising};
    KeyCurve out;
    // At time 100 the segment to 200 has handle values 0.5 and -0.5, giving slope 1.5/100=0.015,
    // so the zero-valued middle key cannot be dropped.
    EXPECT_EQ(KeyCurve::Sum(in, out), eetCatastrophicFailure);
}
