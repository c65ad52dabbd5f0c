#include "generation/plane_geometry.hpp"

#include "even_odd_truth.hpp"

#include "host/random.hpp"
#include "sim/control.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using outline_t = std::vector<vec3>;

// Runs counter-clockwise for lo < hi and repeats the first corner, so that the left side exists as
// an edge. Edge 0 is the bottom, 1 the right, 2 the top and 3 the left side; the expected indices
// in PointOnOutline rely on this order.
outline_t closed_square(double lo, double hi)
{
    return {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}, {lo, lo, 0}};
}

TEST(Vec3, AddAndRotateAboutZKeepZ)
{
    const vec3 sum = vec3_add({1, 2, 3}, {10, 20, 30});
    EXPECT_DOUBLE_EQ(sum.x, 11);
    EXPECT_DOUBLE_EQ(sum.y, 22);
    EXPECT_DOUBLE_EQ(sum.z, 33);
    const vec3 turned = vec3_rotate_z({2, 1, 5}, std::numbers::pi / 2);   // counter-clockwise
    // A quarter turn takes (x, y) to (-y, x), here (2, 1) to (-1, 2). The cosine of pi / 2 is not
    // exactly 0 in doubles, hence the tolerance in x and y.
    EXPECT_NEAR(turned.x, -1, 1e-12);
    EXPECT_NEAR(turned.y, 2, 1e-12);
    EXPECT_DOUBLE_EQ(turned.z, 5);
}

TEST(PlaneGeometry, NearlyEqualIsStrict)
{
    EXPECT_TRUE(nearly_equal(1.0, 1.0 + 0.5e-5, 1e-5));
    // 0.5 is exact in binary, so the difference equals the tolerance without any rounding, and an
    // equal difference must fail in both orders.
    EXPECT_FALSE(nearly_equal(0.0, 0.5, 0.5));
    EXPECT_FALSE(nearly_equal(0.5, 0.0, 0.5));
}

TEST(PlaneGeometry, ParallelTestIsOnTheUnnormalisedCrossProduct)
{
    struct row {
        vec3 a, b, c, d;
        bool parallel;
    };
    // The cross product is 1 * 0.000009 = 9e-6 in the fourth row and 1000 * 0.009 = 9 in the
    // fifth, though the angle is the same. Dividing by the lengths would give both rows the same
    // answer and break one of them.
    const row rows[] = {
        {{0, 0}, {1, 0}, {0, 5}, {3, 5}, true},
        {{0, 0}, {1, 1}, {2, 0}, {0, -2}, true},          // opposite directions
        {{0, 0}, {1, 0}, {0, 0}, {0, 1}, false},
        // The same small angle: parallel for short vectors, not for long ones.
        {{0, 0}, {1, 0}, {0, 0}, {1, 0.000009}, true},
        {{0, 0}, {1000, 0}, {0, 0}, {1000, 0.009}, false},
        {{0, 0}, {1, 0}, {3, 3}, {3, 3}, true},           // a zero-length second line
    };
    // The rows have no names; these two coordinates together differ from row to row and tell which
    // one failed.
    for (const row& r : rows) EXPECT_EQ(lines_parallel(r.a, r.b, r.c, r.d), r.parallel) << r.c.x << "," << r.d.y;
}

TEST(PlaneGeometry, IntersectionOfTheInfiniteLines)
{
    // Beyond the ends of both segments.
    const vec3 x = line_intersection({0, 0}, {1, 1}, {10, 0}, {9, 1});
    // The lines are y = x and x + y = 10.
    EXPECT_DOUBLE_EQ(x.x, 5);
    EXPECT_DOUBLE_EQ(x.y, 5);
    // The second line is upright, so its slope has no finite value and must not be needed for the
    // result.
    const vec3 v = line_intersection({-2, 3}, {4, 3}, {1, -7}, {1, 8});
    EXPECT_DOUBLE_EQ(v.x, 1);
    EXPECT_DOUBLE_EQ(v.y, 3);
}

TEST(PlaneGeometry, PointOnOutline)
{
    struct row {
        const char* name;
        outline_t outline;
        vec3 p;
        bool on;
        // Signed because -1 stands for a hit at a point of the outline, as opposed to a hit on the
        // edge of that number. Rows with on == false do not use it.
        std::ptrdiff_t index;
    };
    const outline_t square = closed_square(0, 10);
    // The reach at a point is 0.01 for x and y separately. On a slanted edge the accepted offset
    // grows with the distance from the second end: seen from (100, 50.9) the slope to that end is
    // 0.491 against 0.5 for the edge, a difference of 0.009, while from (190, 95.2) it is 0.48, a
    // difference of 0.02.
    const row rows[] = {
        {"at a point", square, {10.009, -0.009}, true, -1},
        {"at the last point (no closing edge)", {{0, 0}, {10, 0}, {10, 10}}, {10.005, 10}, true, -1},
        {"just off a point", square, {10.011, 0}, false, 0},
        {"on a horizontal edge", square, {5, 0.009}, true, 0},
        {"beside a horizontal edge", square, {5, 0.011}, false, 0},
        {"on a vertical edge", square, {9.991, 5}, true, 1},
        {"on the last edge", square, {0, 3}, true, 3},
        {"first matching edge", {{0, 0}, {10, 0}, {10, 0.005}, {0, 0.005}}, {5, 0.004}, true, 0},
        {"beyond a vertical edge", {{0, 0}, {0, 10}}, {0, 10.5}, false, 0},
        {"steep edge: at the first end's x", {{0, 0}, {1, 100}}, {0, 0.5}, false, 0},
        {"zero-length edge", {{0, 0}, {0, 0}, {10, 10}}, {0.0001 + 0.02, 0.02}, true, 1},
        {"zero-length edge alone", {{0, 0}, {0, 0}}, {0.02, 0}, false, 0},
        {"slanted: offset 0.9 at 100 from the second end", {{0, 0}, {200, 100}}, {100, 50.9}, true, 0},
        {"slanted: offset 0.2 at 10 from the second end", {{0, 0}, {200, 100}}, {190, 95.2}, false, 0},
        {"one point: at it", {{3, 3}}, {3, 3}, true, -1},
        {"one point: elsewhere", {{3, 3}}, {4, 3}, false, 0},
        {"no points", {}, {0, 0}, false, 0},
    };
    for (const row& r : rows) {
        // A value that no row expects, so the check below also shows that a miss leaves the
        // caller's index untouched.
        std::ptrdiff_t index = 77;
        EXPECT_EQ(point_on_outline_index(r.p, r.outline, index), r.on) << r.name;
        EXPECT_EQ(index, r.on ? r.index : 77) << r.name;
        EXPECT_EQ(point_on_outline(r.p, r.outline), r.on) << r.name;
    }
}

// The targets of point_in_polygon come from the process-wide generator,
// reseeded from the calendar clock at every call; the clock is held still.
class PointInPolygon : public ::testing::Test {
protected:
    void SetUp() override { sim::clock::set_time(seconds); }
    // Runs even when a failed ASSERT ended the test body, so the held clock does not leak into
    // later tests.
    void TearDown() override { sim::clock::use_system_time(); }

    // The number that rand answers next, taken before anything reseeds.
    static int next_draw() { return crt::rand(); }
    // The draw that follows `draws` draws after seeding with the clock.
    static int draw_after(int draws)
    {
        // Reseeding destroys the state that the call under test left behind, so a test has to read
        // next_draw before it calls this.
        crt::srand(static_cast<unsigned int>(seconds));
        for (int i = 0; i < draws; ++i) crt::rand();
        return crt::rand();
    }

    static constexpr std::int64_t seconds = 1700000123;
};

TEST_F(PointInPolygon, EvenOddAnswerForPointsAwayFromTheOutline)
{
    struct row {
        const char* name;
        outline_t outline;
        vec3 p;
        bool inside;
    };
    // The notch of the U spans x from 30 to 60 above y = 30, so (45, 60) is outside although it
    // lies within the bounding box, and (75, 60) is in the right arm.
    const row rows[] = {
        {"inside a closed square", closed_square(-100, 100), {50, 50}, true},
        {"outside a closed square", closed_square(-100, 100), {300, 300}, false},
        {"inside, target square inside too", closed_square(-100, 100), {-50, 80}, true},
        {"outside, left of it", closed_square(-100, 100), {-300, 20}, false},
        {"in the notch of a U", {{0, 0}, {90, 0}, {90, 90}, {60, 90}, {60, 30}, {30, 30}, {30, 90}, {0, 90}, {0, 0}},
         {45, 60}, false},
        {"in an arm of a U", {{0, 0}, {90, 0}, {90, 90}, {60, 90}, {60, 30}, {30, 30}, {30, 90}, {0, 90}, {0, 0}},
         {75, 60}, true},
        {"one point", {{0, 0}}, {50, 50}, false},
        {"no points", {}, {50, 50}, false},
    };
    for (const row& r : rows) {
        for (std::int64_t s = 0; s < 20; ++s) {   // different rays, the same answer
            sim::clock::set_time(seconds + s);
            EXPECT_EQ(point_in_polygon(r.p, r.outline), r.inside) << r.name << " second " << s;
        }
    }
}

TEST_F(PointInPolygon, ReseedsAtEveryCallAndDrawsOneTargetPerCast)
{
    const outline_t square = closed_square(-100, 100);
    // A seed other than the clock's: without a reseed inside the call, the draw read afterwards
    // would continue the sequence of 4242.
    crt::srand(4242);
    ASSERT_TRUE(point_in_polygon({50, 50}, square));
    // One cast: two draws (x and y of the target) after the reseed.
    int next = next_draw();
    EXPECT_EQ(next, draw_after(2));
    crt::srand(4242);
    ASSERT_TRUE(point_in_polygon({50, 50}, square));
    next = next_draw();
    EXPECT_EQ(next, draw_after(2));
}

TEST_F(PointInPolygon, RepeatedPointsAndOpenRingsNeitherCountNorEndACast)
{
    // A zero-length edge is parallel to every ray; it is skipped, so one
    // cast (two draws) decides, as for the clean ring.
    outline_t zero_last = closed_square(-100, 100);
    zero_last.push_back(zero_last.back());
    outline_t zero_first = closed_square(-100, 100);
    zero_first.insert(zero_first.begin(), zero_first.front());
    outline_t nearly_zero = closed_square(-100, 100);
    // The extra edge from (100, -100) to this point is about 0.85e-5 long: not zero, but under the
    // 1e-5 below which an edge is skipped.
    nearly_zero.insert(nearly_zero.begin() + 2, vec3{100 + 0.6e-5, -100 + 0.6e-5, 0});

    for (const outline_t& outline : {zero_last, zero_first, nearly_zero}) {
        EXPECT_TRUE(point_in_polygon({50, 50}, outline));
        const int next = next_draw();
        EXPECT_EQ(next, draw_after(2));
        EXPECT_FALSE(point_in_polygon({300, 300}, outline));
    }
}

TEST(PlaneGeometry, WhatOneEdgeDoesToACast)
{
    struct row {
        const char* name;
        vec3 first, second;
        edge_cast result;
    };
    // The ray from (0, 0) through (10, 1) and on beyond it.
    const vec3 p{0, 0}, target{10, 1};
    // The line is y = x / 10, so it passes (20, 2) and (-20, -2). An end on the line abandons the
    // cast even behind the point, but shortness is decided first: the last row starts at (20, 2)
    // and still passes.
    const row rows[] = {
        {"crossed ahead", {20, -5}, {20, 5}, edge_cast::crosses},
        {"crossed beyond the target", {100, -50}, {200, 100}, edge_cast::crosses},
        {"behind the point", {-20, -5}, {-20, 5}, edge_cast::passes},
        {"beside the line", {20, 5}, {20, 9}, edge_cast::passes},
        {"parallel", {0, 5}, {10, 6}, edge_cast::abandons},
        {"the line through an end", {20, 2}, {25, 9}, edge_cast::abandons},
        {"the line through an end, behind", {-20, -2}, {-25, 9}, edge_cast::abandons},
        {"zero length", {3, 3}, {3, 3}, edge_cast::passes},
        {"shorter than 1e-5", {20, 2}, {20 + 0.7e-5, 2 + 0.7e-5}, edge_cast::passes},
    };
    for (const row& r : rows) EXPECT_EQ(cast_edge(p, target, r.first, r.second), r.result) << r.name;
}

TEST_F(PointInPolygon, TargetsNearThePointOrOnItsAxesAreRedrawn)
{
    // With the point inside the target square, some draws fall within 1.0
    // of it; every redraw counts as a try. Whatever is drawn, the answer for
    // a point well inside stays inside.
    const outline_t square = closed_square(-100, 100);
    // Each second is another seed, so 200 different sequences of targets are tried.
    for (std::int64_t s = 0; s < 200; ++s) {
        sim::clock::set_time(seconds + s);
        EXPECT_TRUE(point_in_polygon({5, 5}, square)) << s;
    }
}

// Points of a grid around a 1,200-point ellipse, the same shape near the
// origin and at map coordinates: away from the outline the ray test gives the
// plain answer at both, whichever rays the second draws.
TEST_F(PointInPolygon, MapCoordinatesGiveTheAnswersOfTheOrigin)
{
    for (const vec3 centre : {vec3{0, 0, 0}, vec3{600000.25, 6600000.75, 0}}) {
        outline_t ellipse;
        for (int i = 0; i <= 1200; ++i) {
            const double a = 2 * std::numbers::pi * (i % 1200) / 1200;
            ellipse.push_back({centre.x + 300 * std::cos(a), centre.y + 170 * std::sin(a), 0});
        }
        int wrong = 0, tested = 0;
        for (int i = -40; i <= 40; ++i) {
            for (int j = -25; j <= 25; ++j) {
                const vec3 p{centre.x + 7.9 * i + 0.013, centre.y + 7.3 * j + 0.021, 0};
                // Within 0.01 of the outline a point is on it; leave a margin.
                const double rx = (p.x - centre.x) / 300, ry = (p.y - centre.y) / 170;
                if (std::fabs(std::sqrt(rx * rx + ry * ry) - 1) < 0.01) continue;
                sim::clock::set_time(seconds + (i * 51 + j) % 17);
                ++tested;
                if (point_in_polygon(p, ellipse) != inside_by_crossings(ellipse, p.x, p.y)) ++wrong;
            }
        }
        EXPECT_GT(tested, 3900);
        EXPECT_EQ(wrong, 0) << "centre " << centre.x;
    }
}

TEST_F(PointInPolygon, PointThatIsNotFiniteIsOutsideAtOnce)
{
    const outline_t square = closed_square(-100, 100);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const vec3 p : {vec3{nan, 5, 0}, vec3{5, nan, 0}, vec3{inf, 5, 0}, vec3{-inf, -inf, 0}, vec3{5, -inf, 0}}) {
        crt::srand(4242);
        EXPECT_FALSE(point_in_polygon(p, square));
        // Nothing drawn: no cast was made.
        const int next = next_draw();
        crt::srand(4242);
        EXPECT_EQ(next, crt::rand());
    }
}

} // namespace
