// The parts of strucora-sim that read outside text: the command line, the
// fault rules and the menu item texts of a plug-in's string lists.
#include "command_line.hpp"
#include "faults.hpp"
#include "libpart_file.hpp"
#include "menu_text.hpp"
#include "plane_orientation.hpp"
#include "polygon_split.hpp"
#include "pretty_json.hpp"
#include "project_model.hpp"

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

// Text ends at the first caret. What follows is an icon number up to the next caret, then the
// marks. If no number follows the first caret, the icon is 0 and the whole rest, carets included,
// goes to the marks: "Not a number^abc^E3" gives the marks "abc^E3", and "Empty icon^^E3" gives
// "^E3".
TEST(MenuItemText, SplitsTextIconAndMarks)
{
    struct Case {
        const char* item;
        const char* text;
        std::int32_t icon;
        const char* marks;
    };
    const Case cases[] = {
        {"Open e-kvist^32711^E3", "Open e-kvist", 32711, "E3"},
        {"Åpne e-kvist^32711^E3", "Åpne e-kvist", 32711, "E3"},
        {"Plain", "Plain", 0, ""},
        {"Icon only^32712", "Icon only", 32712, ""},
        {"Not a number^abc^E3", "Not a number", 0, "abc^E3"},
        {"Empty icon^^E3", "Empty icon", 0, "^E3"},
        {"", "", 0, ""},
    };
    for (const Case& c : cases) {
        const menu_item_text parts = split_menu_item_text(c.item);
        EXPECT_EQ(parts.text, c.text) << c.item;
        EXPECT_EQ(parts.icon, c.icon) << c.item;
        EXPECT_EQ(parts.marks, c.marks) << c.item;
    }
}

// The number after @ counts calls from one, and asking for an answer is itself what counts as a
// call. With @3 the first two questions get no answer, while the third and the one after it get
// the code, so the order of these lines is part of the test.
TEST(FaultPlan, SlotRuleAnswersFromItsCallOn)
{
    FaultPlan plan;
    std::string error;
    ASSERT_TRUE(plan.add_slot_rule("menu_register=0x81060001@3", error)) << error;
    EXPECT_FALSE(plan.slot_answer(host_slot::menu_register));
    EXPECT_FALSE(plan.slot_answer(host_slot::menu_register));
    EXPECT_EQ(plan.slot_answer(host_slot::menu_register), APIERR_GENERAL);
    EXPECT_EQ(plan.slot_answer(host_slot::menu_register), APIERR_GENERAL);
    EXPECT_FALSE(plan.slot_answer(host_slot::report_write)) << "other slots are not touched";
}

// A request can be named by its four letters or by a number, and the answer may be hexadecimal or
// decimal: 2164654081 is 0x81060001, the code the slot test uses. Without @ the rule answers from
// the first call. Two rules stand in one plan, and each request keeps to its own.
TEST(FaultPlan, RequestRulesByLettersOrNumber)
{
    FaultPlan plan;
    std::string error;
    ASSERT_TRUE(plan.add_request_rule("APPL=0x81060387", error)) << error;
    ASSERT_TRUE(plan.add_request_rule("0x47535046=2164654081@2", error)) << error;
    EXPECT_EQ(plan.request_answer(host_request::ApplicationInfo), APIERR_NOTSUPPORTED);
    EXPECT_FALSE(plan.request_answer(host_request::SpecialFolder));
    EXPECT_EQ(plan.request_answer(host_request::SpecialFolder), APIERR_GENERAL);
    EXPECT_FALSE(plan.request_answer(host_request::GetLibraries));
}

TEST(FaultPlan, RefusesRulesItCannotRead)
{
    // Each text breaks one part of the form name=code@call: no equals sign, no name, an unknown
    // name, a code that is no number, call 0 although calls count from one, a code of 33 bits,
    // nothing after @, and a minus sign.
    const char* slot_rules[] = {"menu_register", "=1", "no_such_slot=1", "menu_register=xyz",
                               "menu_register=1@0", "menu_register=0x1FFFFFFFF", "menu_register=1@", "menu_register=-1"};
    for (const char* rule : slot_rules) {
        // A fresh plan and an empty error for each rule keep an earlier refusal from deciding a
        // later one.
        FaultPlan plan;
        std::string error;
        EXPECT_FALSE(plan.add_slot_rule(rule, error)) << rule;
        EXPECT_FALSE(error.empty()) << rule;
    }
    // Letters must be exactly four, so three and five are refused. Four digits do not pass as
    // letters or as a number here, and 0x needs digits after it.
    const char* request_rules[] = {"APP=1", "APPLE=1", "1234=1", "APPL=", "0x=1"};
    for (const char* rule : request_rules) {
        FaultPlan plan;
        std::string error;
        EXPECT_FALSE(plan.add_request_rule(rule, error)) << rule;
    }
}

TEST(FaultPlan, SlotNamesRoundTrip)
{
    // Rules on the command line name slots by these texts, so the lookup has to be the exact
    // inverse of slot_name.
    for (const host_slot slot : {host_slot::menu_register, host_slot::env_request, host_slot::attribute_defs_dispose})
        EXPECT_EQ(slot_by_name(slot_name(slot)), slot);
}

// Taking a vector by value lets the tests write the arguments as a braced list. The views point
// into string literals, so they stay valid after the call.
bool parse(std::vector<std::string_view> args, sim_options& options, std::string& error)
{
    return parse_command_line(args, options, error);
}

TEST(CommandLine, ReadsOptionsAndPicksInOrder)
{
    sim_options options;
    std::string error;
    ASSERT_TRUE(parse({"--host", "24", "--plugin", "p", "--workspace", "w", "--language", "ENG", "--answers", "a.json",
                       "--fail-slot", "menu_register=1@3", "--fail-request", "APPL=1", "--fail-memory", "5",
                       "--utf8-invalid", "--clock", "1700000000", "menu", "32503", "menu", "0x7EF6"},
                      options, error))
        << error;
    EXPECT_EQ(options.host, 24);
    EXPECT_EQ(options.plugin_dir, "p");
    EXPECT_EQ(options.workspace, "w");
    EXPECT_EQ(options.language, "ENG");
    EXPECT_EQ(options.answers, "a.json");
    // Fault rules are kept as the text that was given. Reading them is the work of FaultPlan.
    EXPECT_EQ(options.fail_slots, std::vector<std::string>{"menu_register=1@3"});
    EXPECT_EQ(options.fail_requests, std::vector<std::string>{"APPL=1"});
    EXPECT_EQ(options.fail_memory, 5u);
    EXPECT_TRUE(options.utf8_invalid);
    EXPECT_EQ(options.clock, std::optional<std::int64_t>{1700000000});
    // Picks stay in the order given, not sorted, and may be decimal or hexadecimal: 0x7EF6 is
    // 32502, which follows 32503 here.
    EXPECT_EQ(options.menu_picks, (std::vector<std::uint16_t>{32503, 32502}));
}

// A line with nothing but "demo" is complete: it needs no plug-in folder and no menu pick. An
// unset clock stays an empty optional, so it can be told from a clock set to 0.
TEST(CommandLine, DefaultsToHost26AndWorkspaceFolder)
{
    sim_options options;
    std::string error;
    ASSERT_TRUE(parse({"demo"}, options, error)) << error;
    EXPECT_EQ(options.host, 26);
    EXPECT_EQ(options.workspace, "workspace");
    EXPECT_TRUE(options.plugin_dir.empty());
    EXPECT_FALSE(options.clock) << "the system's clock";
    EXPECT_TRUE(options.demo);
}

TEST(CommandLine, RefusesWhatItCannotRun)
{
    // Rows that end in "menu 32501" have their pick, so what stands before it is the cause of the
    // refusal. The limits are tried just past their edge: 65536 is one more than a 16-bit menu
    // number holds, and 0 is one below the first allocation that can fail. Trailing letters, signs
    // and fractions are refused, not cut off.
    const std::vector<std::vector<std::string_view>> cases = {
        {},
        {"--host", "23", "menu", "32501"},
        {"--host"},
        {"menu"},
        {"menu", "65536"},
        {"menu", "-1"},
        {"menu", "32501x"},
        {"--language", "nor", "menu", "32501"},
        {"--answers", "a.json", "--interactive", "menu", "32501"},
        {"--fail-memory", "0", "menu", "32501"},
        {"--clock", "-5", "menu", "32501"},
        {"--clock", "1.5", "menu", "32501"},
        {"demo", "menu", "32501"},
        {"--frobnicate", "menu", "32501"},
    };
    for (const auto& args : cases) {
        sim_options options;
        std::string error;
        // front() on an empty vector is undefined behaviour, and the first row is empty, so it
        // gets a text of its own in the message.
        EXPECT_FALSE(parse(args, options, error)) << (args.empty() ? "(nothing)" : args.front());
        EXPECT_FALSE(error.empty());
    }
}

} // namespace

namespace {

TEST(PolygonCheck, OnlySimpleClosedOutlinesPass)
{
    struct Case {
        const char* name;
        std::vector<plan_point> points;
        bool simple;
    };
    // A repeated first point at the end is accepted as a closing point, and the direction of
    // travel does not matter. Touching counts as not simple: (2,0) lies on the edge from (0,0) to
    // (4,0), and in the folding case the edge from (4,0) runs back over the one before it.
    const Case cases[] = {
        {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true},
        {"square closed by its first point", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, true},
        {"clockwise triangle", {{0, 0}, {0, 3}, {3, 0}}, true},
        {"bow tie", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}, false},
        {"corner on another edge", {{0, 0}, {4, 0}, {4, 4}, {2, 0}}, false},
        {"corner twice", {{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}}, false},
        {"edge folding back", {{0, 0}, {4, 0}, {2, 0}, {2, 3}}, false},
        {"two points", {{0, 0}, {4, 0}}, false},
        {"all on one line", {{0, 0}, {1, 0}, {2, 0}}, false},
    };
    for (const Case& c : cases) {
        // Ends hold, for each contour, the index one past its last point, counted over all points.
        // One contour therefore has a single end equal to the number of points.
        const std::int32_t ends[] = {static_cast<std::int32_t>(c.points.size())};
        EXPECT_EQ(is_simple_polygon(c.points, ends), c.simple) << c.name;
    }
    const std::vector<plan_point> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // An end of 3 leaves the fourth point in no contour. The last end has to equal the number of
    // points, even when the first three would form a valid triangle.
    EXPECT_FALSE(is_simple_polygon(square, std::vector<std::int32_t>{3})) << "ends that miss points";
}

TEST(PolygonCheck, ContoursKeepApartFromEachOther)
{
    struct Case {
        const char* name;
        std::vector<plan_point> points;
        std::vector<std::int32_t> ends;
        bool simple;
    };
    // With ends {4, 8} the first contour is points 0 to 3 and the second is points 4 to 7. One
    // shared point is enough to fail, such as (0,3) on the left side x = 0, or the stretch from x
    // = 2 to 4 on y = 4. Neighbouring edges that go straight on are allowed, as the last case
    // shows.
    const Case cases[] = {
        {"hole inside", {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {3, 3}, {3, 6}, {6, 6}, {6, 3}}, {4, 8}, true},
        {"hole touching the outline", {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 3}, {3, 6}, {6, 6}, {6, 3}}, {4, 8}, false},
        {"corner on a vertical edge", {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {9, 4}, {12, 3}, {12, 6}}, {4, 7}, false},
        {"edges overlapping on one line", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 4}, {6, 4}, {6, 8}}, {4, 7}, false},
        {"apart side by side", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {5, 0}, {9, 0}, {9, 4}, {5, 4}}, {4, 8}, true},
        {"straight border of many corners", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {0, 2}, {0, 1}},
         {9}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(is_simple_polygon(c.points, c.ends), c.simple) << c.name;
}

TEST(PolygonCheck, OrientationIsExactForNearlyCollinearPoints)
{
    // Points a few units in the last place off the line y = x, where the
    // rounded cross product gives 0 or the wrong sign.
    const plan_point q{12.0, 12.0};
    const plan_point r{24.0, 24.0};
    for (int k = -32; k <= 32; ++k) {
        // Doubles from 0.5 up to 1 lie 2^-53 apart, so each k is a distinct, exactly stored point.
        // A positive k moves p to the right of the line, which makes the turn p, q, r clockwise:
        // -1.
        const plan_point p{0.5 + k * std::ldexp(1.0, -53), 0.5};
        EXPECT_EQ(orientation(p, q, r), k > 0 ? -1 : k < 0 ? 1 : 0) << k;
        // Rotating the three arguments does not change the direction of the turn, so the answer
        // has to be the same whichever point comes first.
        EXPECT_EQ(orientation(q, r, p), k > 0 ? -1 : k < 0 ? 1 : 0) << k;
    }
    // At map coordinates: a point half a micrometre beside an edge of 1 km.
    const plan_point o{600000.0, 6600000.0};
    const plan_point a{601000.0, 6601000.0};
    EXPECT_EQ(orientation(o, a, {600500.0, 6600500.0}), 0);
    // Doubles near 6.6 million are about 1e-9 apart, so the offset of 5e-7 survives being stored.
    // A point above this rising line is on its left and gives 1, one shifted east is on its right
    // and gives -1.
    EXPECT_EQ(orientation(o, a, {600500.0, 6600500.0 + 5e-7}), 1);
    EXPECT_EQ(orientation(o, a, {600500.0 + 5e-7, 6600500.0}), -1);
}

// Every pair of edges tested: the check as a literal scan, for comparison.
bool simple_by_every_pair(const std::vector<plan_point>& points, const std::vector<std::int32_t>& ends)
{
    // Contour, position and size are kept so that two edges can be recognised as neighbours, also
    // across the end of the ring.
    struct edge {
        plan_point a, b;
        std::size_t contour, position, size;
    };
    std::vector<edge> edges;
    std::vector<plan_point> corners;
    std::size_t begin = 0;
    for (std::size_t c = 0; c < ends.size(); ++c) {
        std::vector<plan_point> ring(points.begin() + std::ptrdiff_t(begin), points.begin() + ends[c]);
        begin = static_cast<std::size_t>(ends[c]);
        // Without this the closing point would count as a corner met twice, and each closed ring
        // would be refused.
        if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
        if (ring.size() < 3) return false;
        double area = 0.0;
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const plan_point& a = ring[k];
            const plan_point& b = ring[(k + 1) % ring.size()];
            // Shoelace sum, twice the signed area. It is zero for corners on one line, but also
            // for a symmetric bow tie: (0,0), (4,4), (4,0), (0,4) adds 0 - 16 + 16 + 0, so that
            // shape is refused here before its crossing is looked at.
            area += a.x * b.y - b.x * a.y;
            edges.push_back({a, b, c, k, ring.size()});
        }
        if (area == 0.0) return false;
        corners.insert(corners.end(), ring.begin(), ring.end());
    }
    // Corners of all contours are compared together, so two rings that share a corner fail as
    // well. After this no edge has zero length, which the orientation tests below rely on.
    for (std::size_t i = 0; i < corners.size(); ++i)
        for (std::size_t j = i + 1; j < corners.size(); ++j)
            if (corners[i] == corners[j]) return false;
    // A box test, which means "on the edge" only for a point already known to lie on the edge's
    // line. That is why its uses below stand behind an orientation of 0.
    const auto within = [](const plan_point& p, const plan_point& a, const plan_point& b) {
        return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
               p.y <= std::max(a.y, b.y);
    };
    for (std::size_t i = 0; i < edges.size(); ++i) {
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const edge& e = edges[i];
            const edge& f = edges[j];
            // The remainder joins the last edge to the first: in a ring of four, position 3 is
            // followed by 0. Rings have at least three edges here, so the two flags cannot both be
            // true.
            const bool e_first = e.contour == f.contour && (e.position + 1) % e.size == f.position;
            const bool f_first = e.contour == f.contour && (f.position + 1) % f.size == e.position;
            if (e_first || f_first) {
                const edge& first = e_first ? e : f;
                const edge& second = e_first ? f : e;
                // Neighbours share a corner, so the general test would refuse them all. They fail
                // only when they lie on one line and point opposite ways: (0,0), (4,0), (2,0)
                // gives the dot product 4 * -2 = -8, while (0,0), (1,0), (2,0) gives 1 and passes.
                if (orientation(first.a, first.b, second.b) == 0 &&
                    (first.b.x - first.a.x) * (second.b.x - second.a.x) +
                            (first.b.y - first.a.y) * (second.b.y - second.a.y) <
                        0.0)
                    return false;
                continue;
            }
            const int d1 = orientation(f.a, f.b, e.a), d2 = orientation(f.a, f.b, e.b);
            const int d3 = orientation(e.a, e.b, f.a), d4 = orientation(e.a, e.b, f.b);
            // A true crossing: the ends of each edge lie strictly on opposite sides of the other.
            // Cases with a 0 are left to the next test.
            if (d1 != d2 && d3 != d4 && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0) return false;
            // An end of one edge on the other. This also finds edges that overlap on one line,
            // since one of them must then have an end within the other.
            if ((d1 == 0 && within(e.a, f.a, f.b)) || (d2 == 0 && within(e.b, f.a, f.b)) ||
                (d3 == 0 && within(f.a, e.a, e.b)) || (d4 == 0 && within(f.b, e.a, e.b)))
                return false;
        }
    }
    return true;
}

TEST(PolygonCheck, SweepAnswersAsEveryPairDoes)
{
    // Corners on a small grid meet, touch and line up in every way; the same
    // shapes stand near the origin and at map coordinates, at whole and at
    // tenth metres.
    std::mt19937 random(23);
    std::uniform_int_distribution<int> coordinate(0, 5);
    std::uniform_int_distribution<int> corner_count(3, 9);
    std::size_t simple = 0;
    std::size_t total = 0;
    for (int round = 0; round < 4000; ++round) {
        const int contours = round % 3 == 0 ? 2 : 1;
        std::vector<plan_point> grid;
        std::vector<std::int32_t> ends;
        for (int c = 0; c < contours; ++c) {
            const int n = corner_count(random);
            for (int k = 0; k < n; ++k) grid.push_back({double(coordinate(random)), double(coordinate(random))});
            // Every fifth round closes its contours with a copy of their first corner, which
            // stands n places back from the end, so both ways of writing a ring are compared.
            if (round % 5 == 0) grid.push_back(grid[grid.size() - std::size_t(n)]);
            ends.push_back(static_cast<std::int32_t>(grid.size()));
        }
        const struct {
            double scale, x, y;
        } placements[] = {{1.0, 0.0, 0.0}, {1.0, 600000.0, 6600000.0}, {0.1, 600000.0, 6600000.0}};
        for (const auto& at : placements) {
            std::vector<plan_point> points;
            for (const plan_point& p : grid) points.push_back({at.x + at.scale * p.x, at.y + at.scale * p.y});
            // The expected answer is worked out anew for each placement. At tenth metres the
            // rounding of coordinates can move a corner off an edge it touched on the grid, so the
            // same shape may rightly get another answer.
            const bool expected = simple_by_every_pair(points, ends);
            ASSERT_EQ(is_simple_polygon(points, ends), expected) << "round " << round << " at " << at.x;
            simple += expected ? 1 : 0;
            ++total;
        }
    }
    // Both answers are well represented.
    EXPECT_GT(simple, total / 20);
    EXPECT_LT(simple, total - total / 20);
}

// The pieces of a split written out: the vertex numbers of each contour
// (without the closing repeat), contours apart by " | "; a point the split
// made is written as its coordinates, counted from the placement's corner.
std::string piece_text(const polygon_piece& piece, const plan_point& origin)
{
    std::string text;
    std::size_t begin = 0;
    for (const std::int32_t end_number : piece.contour_ends) {
        const auto end = static_cast<std::size_t>(end_number);
        if (begin != 0) text += " |";
        // Stopping one short of the end leaves out the closing repeat.
        for (std::size_t k = begin; k + 1 < end; ++k) {
            text += ' ';
            // Vertex numbers count from one, which leaves 0 free to mark a point that the split
            // made.
            if (piece.vertex_numbers[k] != 0) {
                text += std::to_string(piece.vertex_numbers[k]);
                continue;
            }
            const auto coordinate = [](double value) {
                const double rounded = std::round(value * 1000.0) / 1000.0;
                std::string digits = std::to_string(rounded);
                // to_string writes six decimals, so the trailing zeros go first and then a bare
                // point: 0.154000 becomes 0.154 and 10.000000 becomes 10. The search stops at the
                // point, so the zero of 10 stays.
                digits.erase(digits.find_last_not_of('0') + 1);
                if (digits.back() == '.') digits.pop_back();
                return digits;
            };
            text += "(" + coordinate(piece.points[k].x - origin.x) + "," + coordinate(piece.points[k].y - origin.y) + ")";
        }
        begin = end;
    }
    return text;
}

TEST(PolygonSplit, PiecesOfOutlinesThatAreNotSimple)
{
    // Outlines that cross, touch themselves at a corner (each touch is a split
    // of one ring into two) and have several low points (the sweep joins the
    // rings that start at each), near the origin and at map coordinates.
    struct Case {
        const char* name;
        std::vector<plan_point> points;
        std::vector<std::int32_t> ends;
        std::vector<std::string> pieces;
    };
    // In the bow tie, edges 1-2 and 3-4 cross at (5,5), and both pieces get that point. In the
    // comb, edge 1-2 (y = 4 - 4x) meets edge 10-11 at x = 2/13, written 0.154. Where given corners
    // coincide, the pieces carry the lower number: in the second case corners 3 and 6 are both
    // (2,2), and both pieces write 3.
    const Case cases[] = {
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, {4}, {" 2 (5,5) 3", " (5,5) 4 1"}},
        {"ring through one corner twice", {{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}}, {6}, {" 4 5 3", " 2 3 1"}},
        {"three petals round one corner", {{0, 0}, {4, 1}, {4, -1}, {0, 0}, {-2, 4}, {-4, 3}, {0, 0}, {-3, -3}, {-1, -4}}, {9}, {" 5 6 1", " 2 1 3", " 9 1 8"}},
        {"squares meeting at a corner", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {2, 2}, {4, 2}, {4, 4}, {2, 4}}, {4, 8}, {" 7 8 3 6", " 3 4 1 2"}},
        {"hole touching its outline", {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 3}, {3, 6}, {6, 6}, {6, 3}}, {4, 8}, {" 3 4 5 1 2 | 5 6 7 8"}},
        {"hole touching its outline twice", {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 3}, {3, 9}, {6, 6}, {6, 3}}, {4, 8}, {" 6 4 5", " 2 3 6 7 8 5 1"}},
        {"comb of low teeth crossed once", {{0, 4}, {1, 0}, {2, 4}, {3, 0}, {4, 4}, {5, 0}, {6, 4}, {7, 0}, {8, 4}, {8, 6}, {-1, 3}, {0, 6}}, {12}, {" 9 10 (0.154,3.385) 2 3 4 5 6 7 8", " (0.154,3.385) 1 12 11"}},
        {"zigzag ring folding over a corner", {{0, 0}, {6, 0}, {6, 6}, {4, 2}, {3, 6}, {2, 2}, {0, 6}, {4, 2}}, {8}, {" 5 (2.4,3.6) 4", " (2.4,3.6) 7 6", " 1 2 3 4"}},
    };
    const plan_point placements[] = {{0.0, 0.0}, {600'000.0, 6'600'000.0}};
    for (const Case& c : cases) {
        for (const plan_point& at : placements) {
            SCOPED_TRACE(std::string(c.name) + (at.x == 0.0 ? " at the origin" : " at map coordinates"));
            std::vector<plan_point> points;
            for (const plan_point& p : c.points) points.push_back({at.x + p.x, at.y + p.y});
            const std::vector<polygon_piece> pieces = split_into_simple_pieces(points, c.ends);
            std::vector<std::string> texts;
            for (const polygon_piece& piece : pieces) {
                texts.push_back(piece_text(piece, at));
                ASSERT_TRUE(contour_ends_valid(piece.points.size(), piece.contour_ends));
                std::size_t begin = 0;
                for (const std::int32_t end : piece.contour_ends) {
                    EXPECT_EQ(piece.points[begin], piece.points[std::size_t(end) - 1]) << "closed";
                    begin = std::size_t(end);
                }
                for (std::size_t k = 0; k < piece.points.size(); ++k) {
                    if (piece.vertex_numbers[k] == 0) continue;
                    // A given corner must come back as exactly the double that went in, although
                    // the clipper works on whole micrometres. Points made by the split have no
                    // original to compare with and are skipped above.
                    EXPECT_EQ(piece.points[k], points[std::size_t(piece.vertex_numbers[k]) - 1]);
                }
            }
            // The order of the pieces and the corner each one starts at are compared too, so a
            // change that only reorders them also fails here.
            EXPECT_EQ(texts, c.pieces);
        }
    }
}

TEST(PolygonSplit, LooksAtEachPointOfALargeOutlineAFewTimes)
{
    // Rings of n corners at map coordinates, in micrometres as the split
    // gives them to the clipper: corners alternating between two radii (a low
    // point at every other corner on the sides, each the start of a ring the
    // sweep joins onto the others), two neighbours swapped so that the edges
    // cross, and a spike to the centre and back that makes the ring touch
    // itself there. The clipper's walks over the rings' points (the bottom
    // point of a joined ring, the search for the corners where a ring touches
    // itself) stay within a few visits a corner, at both sizes.
    const auto ring = [](int n) {
        ClipperLib::Path path;
        const double east = 600'000.0e6, north = 6'600'000.0e6, radius = 400.0e6;
        for (int k = 0; k < n; ++k) {
            const double angle = 2.0 * std::numbers::pi * k / n;
            const double r = radius * (k % 2 == 0 ? 1.0 : 1.01);
            path.emplace_back(std::llround(east + r * std::cos(angle)), std::llround(north + r * std::sin(angle)));
            // Both spikes go to the same centre point, so the ring passes through it twice and has
            // to be split there. They add two points to the path, n + 2 in all.
            if (k == n / 4 || k == n / 2) path.emplace_back(std::llround(east), std::llround(north));
        }
        // The two centre points come earlier in the path and shift the index by two: for n = 2000,
        // places 1500 and 1501 hold corners 1498 and 1499.
        std::swap(path[std::size_t(n) * 3 / 4], path[std::size_t(n) * 3 / 4 + 1]);
        return path;
    };
    std::size_t visits_per_size[2] = {};
    int size_index = 0;
    for (const int n : {2'000, 8'000}) {
        SCOPED_TRACE(n);
        ClipperLib::Clipper clipper;
        // Makes the clipper split rings at points they pass more than once. It has to be set
        // before Execute, and it is what starts the search whose visits are counted here.
        clipper.StrictlySimple(true);
        clipper.AddPath(ring(n), ClipperLib::ptSubject, true);
        ClipperLib::PolyTree tree;
        ASSERT_TRUE(clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
        EXPECT_GE(tree.ChildCount(), 2) << "split where the spikes meet";
        const std::size_t visits = clipper.PointVisits();
        // The lower bound keeps the upper one meaningful: a counter that stood still would
        // otherwise pass.
        EXPECT_GE(visits, std::size_t(n)) << "the search went along the rings";
        EXPECT_LE(visits, 3 * std::size_t(n));
        visits_per_size[size_index++] = visits;
    }
    // Work that grows with the corners gives about 4 times the visits, work that grows with their
    // square about 16 times, so 5 tells them apart. Counting visits instead of time keeps the
    // result independent of the machine.
    EXPECT_LE(visits_per_size[1], 5 * visits_per_size[0]) << "4x the corners";
}

TEST(PrettyJson, LaysOutTheCompactTextAsTheLibrarysPrettyForm)
{
    // Brackets, commas, colons and an escaped quote inside a text must not be taken for structure,
    // and empty lists and objects must stay on one line. 18446744073709551615 is the largest
    // unsigned 64-bit number.
    const nlohmann::json value = nlohmann::json::parse(R"({
        "empty list": [], "empty object": {}, "nested": [[[]], [{}], {"a": [1, -0.0, 1e300, 2.5e-8]}],
        "text": "quote \" backslash \\ brackets [{,:}] tab \t \u00e6\u00f8\u00e5 \u0001",
        "numbers": [600000.125, 6600000.0625, -1, 18446744073709551615], "flags": [true, false, null]})");
    for (const nlohmann::json& part : {value, value["nested"], value["text"], nlohmann::json::array()}) {
        std::string laid_out;
        append_pretty_json(laid_out, compact_json(part), 0);
        EXPECT_EQ(laid_out, part.dump(2)) << part.dump();
    }
    // Nested at four spaces, as each element stands in project.json.
    const nlohmann::json wrapped = nlohmann::json::array({nlohmann::json::array({value})});
    std::string inner;
    append_pretty_json(inner, compact_json(value), 4);
    // Two lists around the value put it four spaces deep. The function indents the lines after the
    // first, so the caller writes the four spaces in front of the first line.
    EXPECT_EQ("[\n  [\n    " + inner + "\n  ]\n]", wrapped.dump(2));
    // Bytes that are not UTF-8 are replaced as the library's own pretty form replaces them.
    const nlohmann::json bad = nlohmann::json::array({std::string("a\xff\xfe b")});
    std::string replaced;
    append_pretty_json(replaced, compact_json(bad), 0);
    // The library's default handler throws on bytes that are not UTF-8, so the replacing one has
    // to be named.
    EXPECT_EQ(replaced, bad.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

TEST(ProjectElements, EachElementsTextIsTheOneItWasGiven)
{
    // The command's member taken out and put back wherever it sorts: with
    // members before and after it, on one side only, alone, absent, not a
    // text, beside a nested "command", and titles that need escaping; two
    // titles in turn, each kept once.
    const char* const elements[] = {
        R"({"angles":[0.0,1.5707963267948966],"centre":[600012.25,6600034.5],"command":"Placing QUORVIK elements","kind":"arc","layer":"layer-10","radius":3.5})",
        R"({"command":"Placing QUORVIK elements","kind":"line","points":[[0.5,-1.25],[2.0,3.0]]})",
        R"({"angles":[1.0],"command":"Another title"})",
        R"({"command":"Placing QUORVIK elements"})",
        R"({"kind":"mesh","points":[[600000.0,6600000.0]]})",
        R"({"command":42,"kind":"line"})",
        R"({"begin":{"command":"inner"},"command":"Another title","kind":"text","text":"\"command\":\"x\""})",
        R"({"command":"quote \" backslash \\ \u00e6\u00f8\u00e5 \n","kind":"text"})",
        R"({})",
        R"({"angle":0.5,"command":"Another title","level":3.0})",
    };
    ProjectModel model;
    nlohmann::json given = nlohmann::json::array();
    for (const char* text : elements) {
        given.push_back(nlohmann::json::parse(text));
        model.add_element(given.back());
    }
    // Bytes that are not UTF-8 in a title, replaced as the library replaces them.
    given.push_back({{"command", std::string("bad \xff\xfe title")}, {"kind", "line"}});
    model.add_element(given.back());

    ASSERT_EQ(model.element_count(), given.size());
    for (std::size_t k = 0; k < given.size(); ++k) {
        std::string text;
        model.append_element_text(k, text);
        // Compared as text, so the order of members, the escapes and the form of numbers have to
        // match byte for byte, not just in value.
        EXPECT_EQ(text, compact_json(given[k])) << k;
    }
    EXPECT_EQ(model.elements().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
              given.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

TEST(LibpartFile, ReadsBackWhatItWritesAndRefusesDamagedFiles)
{
    stored_part part;
    part.name = "Demo";
    part.unique_id = "{1}";
    part.setting = 0x0100;
    part.a = 1.5;
    part.details = {1, 0, 1};
    stored_parameter text;
    text.name = "fontStyle";
    text.type = 12;
    text.text = "Arial";
    part.parameters.push_back(text);
    // The content has line breaks and lines that look like the file's own, so the reader cannot
    // find the end of a section by looking for the next header line.
    part.sections.push_back({0x33445343, "BODY -1\nsection 1DSC 5\n"});   // looks like a header line inside
    const std::string file = libpart_file_text(part);
    stored_part read;
    std::string error;
    ASSERT_TRUE(read_libpart_file_text(file, read, error)) << error;
    EXPECT_EQ(read.name, "Demo");
    EXPECT_EQ(read.a, 1.5);
    EXPECT_EQ(read.parameters, part.parameters);
    // Stops the test if the section is missing, since the next line reads element 0.
    ASSERT_EQ(read.sections.size(), 1u);
    EXPECT_EQ(read.sections[0].content, part.sections[0].content);

    const std::string header = "QUORVIK LIBRARY PART 1\nname Demo\n";
    // In order: no format line at the top, a section that claims 999 but has only a few bytes
    // after it, a negative length, a parameter whose name is not a text, an unknown keyword, and a
    // format line with no part name after it.
    for (const std::string& damaged : {std::string("name Demo\n"), header + "section 3DSC 999\nBODY\n",
                                       header + "section 3DSC -1\n", header + "parameter {\"name\": 1}\n",
                                       header + "colour red\n", std::string("QUORVIK LIBRARY PART 1\n")}) {
        EXPECT_FALSE(read_libpart_file_text(damaged, read, error)) << damaged;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
