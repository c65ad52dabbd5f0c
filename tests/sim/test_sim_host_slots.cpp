// The stand-in host's project slots driven the way the plug-in drives them:
// through the plug-in's own named host calls, on the function table of host
// 26, in a workspace of a scratch folder.
#include "support/host_calls.hpp"
#include "support/host_table.hpp"

#include "host_versions.hpp"
#include "libpart_file.hpp"
#include "project_model.hpp"
#include "session.hpp"

#include "scratch_folder.hpp"
#include "sim/control.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

namespace fs = std::filesystem;

ProjectModel fresh_project(const fs::path& root)
{
    ProjectModel model;
    model.set_workspace(root, root / "Libraries");
    std::string error;
    // EXPECT and not ASSERT, because GoogleTest's ASSERT needs a function that returns nothing and
    // this one returns the model. A failed seed is reported here and the test goes on.
    EXPECT_TRUE(model.seed(host_settings{}, error)) << error;
    return model;
}

// The host's session, its table in the plug-in's copy, and the token.
class HostSlots : public ::testing::Test {
protected:
    // The session is built first, on a project in the scratch folder. The body then sets what the
    // named host calls go through, the function table and the session's token. Live handles are
    // read last, so handles made during this set-up do not count as the test's own.
    HostSlots() : session_(26, "ENG", FaultPlan{}, fresh_project(scratch_.path())), active_(session_)
    {
        session_.mark_initialized();
        table_ = v26::function_table();
        host_table::set(table_.data());
        host_token_set(session_.token());
        live_handles_ = sim::memory::counts().live_handles;
    }
    // Runs before the members are destroyed, so the token of this session is gone before the
    // session itself.
    ~HostSlots() override { host_token_set(nullptr); }

    // Runs `body` as one undoable command and hands back its answer, so a refusal inside the
    // command reaches the test unchanged. The title is stored with each element made, as its
    // "command".
    template <class Body>
    host_error undoable(const char* title, Body body)
    {
        return QLAPI_CallUndoableCommand(QZ::UniString(title, CC_UTF8), body);
    }
    // A copy, so a test that looks at elements again after a change has to ask again.
    nlohmann::json elements() const { return session_.model().elements(); }
    // Handles made since set-up and still live. The subtraction is unsigned, so releasing more
    // than was made gives a huge number and fails a comparison with 0 just as a forgotten handle
    // does.
    std::size_t handles_made() const { return sim::memory::counts().live_handles - live_handles_; }

    // The order of declaration matters: the session's project is made in scratch_, and active_
    // refers to session_. Members are built in this order and destroyed in reverse.
    ScratchFolder scratch_;
    HostSession session_;
    ActiveSessionScope active_;
    // Kept as a member so that the pointer given to host_table::set stays valid for the whole
    // test.
    std::vector<void*> table_;
    std::size_t live_handles_ = 0;
};

// Packs a list into a new host handle, entry after entry, as the host's memos expect it. The bytes
// are copied raw, so T must be a plain record. The caller owns the handle and releases it,
// directly or through the memo it is put into.
template <class T>
QWHandle handle_of(const std::vector<T>& entries)
{
    QWHandle handle = QWAllocateHandle(static_cast<std::int64_t>(entries.size() * sizeof(T)), QW_ClearHandle, 0);
    // An empty vector may have a null data pointer, so nothing is copied for it; the handle itself
    // still exists, with size 0.
    if (!entries.empty()) std::memcpy(*handle, entries.data(), entries.size() * sizeof(T));
    return handle;
}

// The reverse of handle_of: the number of entries comes from the handle's size, so 20 bytes of
// 32-bit numbers give five. The result is a copy and stays valid after the handle is killed.
template <class T>
std::vector<T> entries_of(QWHandle handle)
{
    const auto count = static_cast<std::size_t>(QWGetHandleSize(handle)) / sizeof(T);
    const T* data = reinterpret_cast<const T*>(*handle);
    return std::vector<T>(data, data + count);
}

// A mesh of one contour with those points (entry 0 unused) and heights.
struct mesh_input {
    host_element_record element{};
    // Owns the handles that make_mesh puts into it; the test has to release them with
    // host_element_memo_dispose.
    host_element_memo memo{};
};

mesh_input make_mesh(const std::vector<API_Coord>& outline)
{
    mesh_input mesh;
    // The type comes before the defaults, because the defaults asked for on the next line are
    // those of the element's type.
    EXPECT_EQ(host_element_type_set(&mesh.element, host_element_type::Mesh), NoError);
    EXPECT_EQ(host_element_defaults_get(&mesh.element, &mesh.memo), NoError);
    const auto n = static_cast<std::int32_t>(outline.size());
    // Point k of the outline stands at entry k, since entry 0 is a filler. Four points give five
    // entries, while coordinate_count stays at 4.
    std::vector<API_Coord> coords{{0, 0}};
    coords.insert(coords.end(), outline.begin(), outline.end());
    std::vector<double> z(outline.size() + 1);
    // The height equals the point's number, so a height that ends up at the wrong point shows in
    // the result. Entry 0 is a filler here as well.
    for (std::size_t k = 1; k < z.size(); ++k) z[k] = double(k);
    mesh.memo.coords = handle_of(coords);
    // Entry 0 is unused again; entry 1 says that the single contour ends at point n.
    mesh.memo.contour_ends = handle_of(std::vector<std::int32_t>{0, n});
    mesh.memo.arcs = handle_of(std::vector<host_polygon_arc>{});
    mesh.memo.mesh_z = handle_of(z);
    mesh.element.mesh.coordinate_count = n;
    mesh.element.mesh.contour_count = 1;
    return mesh;
}

TEST_F(HostSlots, ElementsAreMadeOnlyInsideAnUndoableCommandAndOnlyWhenWellFormed)
{
    host_element_record line{};
    host_element_memo memo{};
    ASSERT_EQ(host_element_type_set(&line, host_element_type::Line), NoError);
    ASSERT_EQ(host_element_defaults_get(&line, &memo), NoError);
    line.line.begin = {1, 2};
    line.line.end = {3, 4};
    // Outside an undoable command the same valid line is refused and nothing is recorded; the
    // command below is the sole difference.
    EXPECT_EQ(QLAPI_Element_Create(&line, &memo), APIERR_NEEDSUNDOSCOPE);
    EXPECT_TRUE(elements().empty());

    EXPECT_EQ(undoable("Placing lines", [&] { return QLAPI_Element_Create(&line, &memo); }), NoError);
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements()[0], nlohmann::json::parse(R"({"kind": "line", "layer": "Strucora Layer",
        "command": "Placing lines", "points": [[1.0, 2.0], [3.0, 4.0]]})"));

    // Malformed records, each refused with its own code and nothing recorded.
    struct Case {
        const char* name;
        std::int32_t type;
        // Turns valid defaults into the one mistake under test. The lambdas below capture nothing,
        // so they convert to this plain function pointer.
        void (*spoil)(host_element_record&, host_element_memo&);
        host_error expected;
    };
    const Case cases[] = {
        {"polyline of one point", host_element_type::Polyline,
         [](host_element_record& e, host_element_memo& m) {
             // One point forms no segment. The counts and the part end agree with each other, so
             // the number of points is what gets refused.
             e.polyline.point_count = 1;
             e.polyline.part_count = 1;
             m.coords = handle_of(std::vector<API_Coord>{{0, 0}, {5, 5}});
             m.contour_ends = handle_of(std::vector<std::int32_t>{0, 1});
         },
         APIERR_BADPOLY},
        {"polyline whose part ends miss its points", host_element_type::Polyline,
         [](host_element_record& e, host_element_memo& m) {
             // Three points, but the only part ends at 2, so the third point belongs to no part.
             e.polyline.point_count = 3;
             e.polyline.part_count = 1;
             m.coords = handle_of(std::vector<API_Coord>{{0, 0}, {0, 0}, {1, 0}, {1, 1}});
             m.contour_ends = handle_of(std::vector<std::int32_t>{0, 2});
         },
         APIERR_BADPOLY},
        {"object of an unknown library part", host_element_type::Object,
         [](host_element_record& e, host_element_memo&) { e.object.libpart_index = 99; }, APIERR_BADINDEX},
        {"line on a layer that does not exist", host_element_type::Line,
         [](host_element_record& e, host_element_memo&) { e.header.layer = 42; }, APIERR_BADINDEX},
        {"circle without a radius", host_element_type::Circle, [](host_element_record&, host_element_memo&) {},
         APIERR_BADPARS},
        {"text without its text", host_element_type::Text, [](host_element_record&, host_element_memo&) {},
         APIERR_BADPARS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new element and memo for each case, so nothing carries over from the one before. The
        // circle and the text are left as their defaults, which lack a radius and a text.
        host_element_record element{};
        host_element_memo bad{};
        ASSERT_EQ(host_element_type_set(&element, c.type), NoError);
        ASSERT_EQ(host_element_defaults_get(&element, &bad), NoError);
        c.spoil(element, bad);
        EXPECT_EQ(undoable("Bad", [&] { return QLAPI_Element_Create(&element, &bad); }), c.expected);
        // A refused creation does not take over the memo: the handles made by `spoil` still belong
        // to the test and are released here.
        EXPECT_EQ(host_element_memo_dispose(&bad), NoError);
    }
    // Still just the line from the start, so none of the refused records reached the project.
    EXPECT_EQ(elements().size(), 1u);
    EXPECT_EQ(handles_made(), 0u) << "the memo's release kills every handle in it";
}

TEST_F(HostSlots, IrregularMeshOutlineIsRefusedAndSplitIntoSimplePiecesThatMapBackToIt)
{
    // A bow tie: the first and third edges cross at (5, 5).
    mesh_input mesh = make_mesh({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    // An outline that crosses itself is refused as a mesh; the plug-in has to split it first, as
    // the rest of the test does.
    EXPECT_EQ(undoable("Mesh", [&] { return QLAPI_Element_Create(&mesh.element, &mesh.memo); }),
              APIERR_IRREGULARPOLY);
    EXPECT_TRUE(elements().empty());

    API_RegularizedPoly polygon{};
    // The polygon borrows the memo's handles. They are released once, with the memo at the end, so
    // the polygon itself is not disposed.
    polygon.coords = mesh.memo.coords;
    polygon.contour_ends = mesh.memo.contour_ends;
    polygon.arcs = mesh.memo.arcs;
    polygon.allow_reorder = 1;
    std::int32_t count = 0;
    QWHandle pieces = nullptr;
    ASSERT_EQ(host_geometry_regularize_polygon(&polygon, &count, &pieces), NoError);
    // The bow tie falls into two triangles that meet at the crossing, one with points 1 and 4, the
    // other with points 2 and 3.
    ASSERT_EQ(count, 2);
    // Points into the block of `pieces`, so that handle has to live until the last piece has been
    // disposed.
    auto* piece = reinterpret_cast<API_RegularizedPoly*>(*pieces);
    std::multiset<std::int32_t> numbers;
    for (std::int32_t k = 0; k < count; ++k) {
        SCOPED_TRACE(k);
        const auto coords = entries_of<API_Coord>(piece[k].coords);
        const auto ends = entries_of<std::int32_t>(piece[k].contour_ends);
        const auto vertices = entries_of<std::int32_t>(piece[k].vertex_numbers);
        ASSERT_EQ(coords.size(), 5u) << "a closed triangle: three corners, the first again";
        // Unused entry 0, then one contour that ends at entry 4, the repeated first corner.
        EXPECT_EQ(ends, (std::vector<std::int32_t>{0, 4}));
        ASSERT_EQ(vertices.size(), 5u);
        EXPECT_EQ(coords[1].x, coords[4].x);
        EXPECT_EQ(coords[1].y, coords[4].y);
        // Entries 1 to 3 are the three corners. Entry 0 is the filler and entry 4 repeats the
        // first corner, which would be counted twice.
        for (std::size_t v = 1; v < 4; ++v) {
            numbers.insert(vertices[v]);
            // A vertex number of 0 marks a point that is not in the original outline, and here
            // that can only be the crossing. Other numbers lead back to the original point, which
            // is how a height can be found again after the split.
            if (vertices[v] == 0) {
                EXPECT_DOUBLE_EQ(coords[v].x, 5.0);
                EXPECT_DOUBLE_EQ(coords[v].y, 5.0);
            }
        }
        EXPECT_EQ(std::count(vertices.begin() + 1, vertices.begin() + 4, 0), 1) << "the crossing is made by the split";

        // Each piece is a mesh the host takes.
        host_element_memo piece_memo{};
        // Coordinates, ends and arcs are borrowed from the piece and mesh_z is the memo's own.
        // Hence just mesh_z is killed below; disposing the whole memo would release handles that
        // host_geometry_dispose_polygon releases later.
        piece_memo.coords = piece[k].coords;
        piece_memo.contour_ends = piece[k].contour_ends;
        piece_memo.arcs = piece[k].arcs;
        piece_memo.mesh_z = handle_of(std::vector<double>(coords.size()));
        host_element_record element = mesh.element;
        // Five entries less the filler: four points, the closing one included.
        element.mesh.coordinate_count = static_cast<std::int32_t>(coords.size()) - 1;
        EXPECT_EQ(undoable("Mesh", [&] { return QLAPI_Element_Create(&element, &piece_memo); }), NoError);
        QWKillHandle(piece_memo.mesh_z);
    }
    // Both pieces together: the crossing once in each, and the four original points once each, so
    // no point is lost or doubled.
    EXPECT_EQ(numbers, (std::multiset<std::int32_t>{0, 0, 1, 2, 3, 4}));
    for (std::int32_t k = 0; k < count; ++k) {
        // Releases the handles inside a piece and sets them to null. The array that holds the
        // pieces is a handle of its own and goes afterwards.
        EXPECT_EQ(host_geometry_dispose_polygon(&piece[k]), NoError);
        EXPECT_EQ(piece[k].coords, nullptr);
    }
    QWKillHandle(pieces);
    EXPECT_EQ(host_element_memo_dispose(&mesh.memo), NoError);
    EXPECT_EQ(elements().size(), 2u);
    EXPECT_EQ(handles_made(), 0u);
}

TEST_F(HostSlots, SimpleMeshKeepsItsOutlineHeightsAndLevelLines)
{
    // Five points, because this outline repeats its first corner at the end, and the recorded
    // outline keeps that repetition.
    mesh_input mesh = make_mesh({{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}});
    // One level line of two points, then one level point.
    mesh.memo.level_coords = handle_of(std::vector<host_mesh_level_coord>{
        {1, 1, 5, 1, 0}, {2, 2, 6, 2, 0}, {3, 1, 7, 3, 0}});
    // Unlike contour_ends, this list has no unused first entry: the first line takes coordinates 1
    // and 2, the second takes the third alone.
    mesh.memo.level_ends = handle_of(std::vector<std::int32_t>{2, 3});
    mesh.element.mesh.level_coordinate_count = 3;
    mesh.element.mesh.level_line_count = 2;
    mesh.element.mesh.surface_material = 1;
    ASSERT_EQ(undoable("Terrain", [&] { return QLAPI_Element_Create(&mesh.element, &mesh.memo); }), NoError);
    ASSERT_EQ(elements().size(), 1u);
    const nlohmann::json made = elements()[0];
    EXPECT_EQ(made["kind"], "mesh");
    EXPECT_EQ(made["outline"], nlohmann::json::parse("[[0.0,0.0],[4.0,0.0],[4.0,3.0],[0.0,3.0],[0.0,0.0]]"));
    // The heights start at 1.0: the filler at entry 0 is not recorded.
    EXPECT_EQ(made["z"], nlohmann::json::parse("[1.0,2.0,3.0,4.0,5.0]"));
    EXPECT_EQ(made["level_lines"], nlohmann::json::parse("[[[1.0,1.0,5.0],[2.0,2.0,6.0]],[[3.0,1.0,7.0]]]"));

    mesh.element.mesh.level_line_count = 3;   // an end past the coordinates
    EXPECT_EQ(undoable("Terrain", [&] { return QLAPI_Element_Create(&mesh.element, &mesh.memo); }), APIERR_BADPARS);
    EXPECT_EQ(host_element_memo_dispose(&mesh.memo), NoError);
}

// A part record named `name` in the folder.
host_libpart_record part_record(const char* name, QF::Location* folder)
{
    host_libpart_record part{};
    part.kind = host_libpart_kind::Object;
    // The part's name is written in the host's own character units and is limited by the size of
    // the field.
    QZ::snuprintf(part.name, host_libpart_name_units, "%s", name);
    part.setting = 0x0100;
    // The same id for every part made here; the tests tell their parts apart by name.
    std::strcpy(part.unique_id, "{00000000-0000-0000-0000-000000000001}");
    // Borrowed, so the location must outlive the record. Null is used where a part is searched by
    // name alone.
    part.location = folder;
    return part;
}

// For a single number or switch. An array parameter starts from this and then has its marker,
// dimensions and value replaced by the caller.
host_parameter_record parameter(std::uint32_t type, const char* name, double value)
{
    host_parameter_record record{};
    record.type = type;
    std::strcpy(record.name, name);
    record.value.number = value;
    return record;
}

TEST_F(HostSlots, LibraryPartIsWrittenSectionBySectionSavedFoundAndReplacedOnlyWhenAllowed)
{
    QZ::Array<API_LibraryInfo> libraries;
    // Starts at -2, a value the call does not give here, so that the 0 below proves it was
    // written.
    std::int32_t index = -2;
    ASSERT_EQ(host_env_get_libraries(&libraries, &index), NoError);
    ASSERT_EQ(index, 0);
    ASSERT_EQ(libraries.GetSize(), 1u);
    // A copy with an address of its own: the part records below point to it while the part is
    // written and saved.
    QF::Location folder = libraries[0].location;

    host_libpart_record part = part_record("Demo_Bygning", &folder);
    // Opens the part. Its sections follow between this call and host_libpart_save, and the save is
    // what gives the part its index.
    ASSERT_EQ(QLAPI_LibPart_Create(&part), NoError);
    host_libpart_section_header script{};
    script.code = host_section_code::Script3D;
    ASSERT_EQ(host_libpart_section_new(&script), NoError);
    const std::string line = "BODY -1\n";
    // The text belongs to the section opened just above; host_libpart_section_end closes it before
    // the next one is added.
    EXPECT_EQ(host_libpart_section_write(static_cast<std::int32_t>(line.size()), line.data()), NoError);
    EXPECT_EQ(host_libpart_section_end(), NoError);

    std::vector<host_parameter_record> records{parameter(host_parameter_type::Length, "ZZYZX", 7.5),
                                               parameter(host_parameter_type::Switch, "bShow3D", 1)};
    host_parameter_record angles = parameter(host_parameter_type::Angle, "stringAngle", 0);
    // An array of 1 by 2, so its handle carries 1 * 2 = 2 numbers.
    angles.array_marker = host_parameter_array::Array;
    angles.first_dimension = 1;
    angles.second_dimension = 2;
    // The list below holds a raw copy of this record, so the same array handle stands in two
    // places. It is killed once, through `angles`.
    angles.value.array = handle_of(std::vector<double>{0.5, 1.5});
    records.push_back(angles);
    QWHandle list = handle_of(records);
    double a = 15;
    double b = 30;
    QWHandle data = nullptr;
    // Turns the parameter list and the two sizes into the data of the parameter section, in a new
    // handle that the test owns.
    ASSERT_EQ(host_libpart_params_build(&part, list, &a, &b, nullptr, &data, nullptr), NoError);
    host_libpart_details_record details{};
    details.settings[0] = 1;
    details.settings[2] = 1;
    EXPECT_EQ(host_libpart_details_set(&part, data, &details), NoError);
    host_libpart_section_header pard{};
    pard.code = host_section_code::Parameters;
    EXPECT_EQ(host_libpart_section_add(&pard, data, nullptr), NoError);
    // Killed before the save, so the section just added cannot depend on this handle. Killing the
    // list does not release the array named in it, which is why the array has a call of its own.
    QWKillHandle(data);
    QWKillHandle(angles.value.array);
    QWKillHandle(list);
    ASSERT_EQ(host_libpart_save(&part), NoError);
    const std::int32_t saved = part.index;
    EXPECT_GE(saved, 1);

    // The file in the folder holds what was written.
    const fs::path file = scratch_.path() / "Libraries/Project Library/Demo_Bygning.qlp";
    // The file is read back with the reader and not through the host's calls, so what is checked
    // is the text on disk and not what the host remembers.
    stored_part read;
    std::string error;
    ASSERT_TRUE(read_libpart_file_text(scratch_.read("Libraries/Project Library/Demo_Bygning.qlp"), read, error))
        << error;
    EXPECT_EQ(read.setting, 0x0100);
    EXPECT_EQ(read.a, 15.0);
    EXPECT_EQ(read.b, 30.0);
    // Settings 0 and 2 were switched on and 1 was left at zero.
    EXPECT_EQ(read.details, (std::array<std::uint8_t, 3>{1, 0, 1}));
    // Two sections were written, but the reader keeps the parameters in a list of their own, so
    // just the 3D script is left here.
    ASSERT_EQ(read.sections.size(), 1u);
    EXPECT_EQ(read.sections[0].content, line);
    ASSERT_EQ(read.parameters.size(), 3u);
    EXPECT_EQ(read.parameters[2].numbers, (std::vector<double>{0.5, 1.5}));

    // No folder is given: the name alone must lead to the part, with the index the save gave it.
    host_libpart_record found = part_record("Demo_Bygning", nullptr);
    ASSERT_EQ(host_libpart_search(&found), NoError);
    EXPECT_EQ(found.index, saved);

    // The same name again: refused without the overwrite switch, replaced with it.
    host_libpart_record again = part_record("Demo_Bygning", &folder);
    EXPECT_EQ(QLAPI_LibPart_Create(&again), APIERR_NAMEALREADYUSED);
    // The switch is looked at when the part is created. It is off again before the save, which
    // still succeeds.
    ASSERT_EQ(host_env_set_libpart_overwrite(true), NoError);
    EXPECT_EQ(QLAPI_LibPart_Create(&again), NoError);
    ASSERT_EQ(host_env_set_libpart_overwrite(false), NoError);
    EXPECT_EQ(host_libpart_save(&again), NoError);
    // Replacing keeps the index, so whatever refers to the part by number still finds it.
    EXPECT_EQ(again.index, saved);
    ASSERT_TRUE(read_libpart_file_text(scratch_.read("Libraries/Project Library/Demo_Bygning.qlp"), read, error));
    EXPECT_TRUE(read.parameters.empty()) << "the new part replaced the old one";

    // Outside the project's libraries no part is made.
    QF::Location elsewhere(QZ::UniString(scratch_.path().string(), CC_UTF8));
    host_libpart_record outside = part_record("Stray", &elsewhere);
    EXPECT_EQ(QLAPI_LibPart_Create(&outside), APIERR_NOLIB);
    EXPECT_EQ(handles_made(), 0u);
}

TEST_F(HostSlots, ShippedGeocoordinateIsFoundOnceItsLibraryIsAddedAndPlacedWithItsParameter)
{
    const QF::Location shipped(QZ::UniString(QUORVIK_LIBRARY_DIR, CC_UTF8));
    host_libpart_record geo = part_record("Quorvik_Geocoordinate", nullptr);
    // Shows that the part comes from the library added next and not from the project's own.
    EXPECT_NE(host_libpart_search(&geo), NoError);
    ASSERT_EQ(host_env_add_library(&shipped), NoError);
    ASSERT_EQ(host_env_add_library(&shipped), NoError);
    QZ::Array<API_LibraryInfo> libraries;
    ASSERT_EQ(host_env_get_libraries(&libraries, nullptr), NoError);
    // The project's own library and the shipped one.
    EXPECT_EQ(libraries.GetSize(), 2u) << "a library already listed is not added twice";
    ASSERT_EQ(host_libpart_search(&geo), NoError);

    host_element_record object{};
    host_element_memo memo{};
    ASSERT_EQ(host_element_type_set(&object, host_element_type::Object), NoError);
    ASSERT_EQ(host_element_defaults_get(&object, &memo), NoError);
    std::int32_t count = 0;
    // The list goes straight into the memo, so the memo owns it and disposing the memo releases
    // it.
    ASSERT_EQ(host_libpart_params_get(geo.index, nullptr, nullptr, &count, &memo.params), NoError);
    auto* params = reinterpret_cast<host_parameter_record*>(*memo.params);
    bool seen = false;
    for (std::int32_t k = 0; k < count; ++k)
        if (std::strcmp(params[k].name, "bGeodeticData") == 0) {
            // Changed in place in the memo's list before the element is created; the value has to
            // turn up in the recorded parameters.
            params[k].value.number = 1.0;
            seen = true;
        }
    // Without this check a renamed parameter would leave the loop without effect, and the cause
    // would be hard to see from the later comparison.
    ASSERT_TRUE(seen);
    object.object.libpart_index = geo.index;
    object.object.level = -1.5;
    ASSERT_EQ(undoable("Placing QUORVIK Geocoordinate", [&] { return QLAPI_Element_Create(&object, &memo); }),
              NoError);
    EXPECT_EQ(host_element_memo_dispose(&memo), NoError);
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements()[0]["library_part"], "Quorvik_Geocoordinate");
    EXPECT_EQ(elements()[0]["parameters"], nlohmann::json::parse(R"({"bGeodeticData": 1.0})"));
    EXPECT_EQ(elements()[0]["level"], -1.5);
    EXPECT_EQ(handles_made(), 0u);
}

// The shipped object hands the six values of "Quorvik_XYZ" (whose master
// script ends with them) to its 2D texts when bGeodeticData is on.
TEST(ShippedGeocoordinate, CallsQuorvikXyzAndWritesTheGeodeticTextsWithItsParameter)
{
    // Reads the shipped file directly, without a host session. If it cannot be opened the text is
    // empty and the reading below reports it.
    std::ifstream file(std::string(QUORVIK_LIBRARY_DIR) + "/Quorvik_Geocoordinate.qlp", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    stored_part part;
    std::string error;
    ASSERT_TRUE(read_libpart_file_text(text, part, error)) << error;
    // Finds the 2D script by the text of its section code, so the order of the sections in the
    // file does not matter.
    const auto script = std::find_if(part.sections.begin(), part.sections.end(),
                                     [](const stored_section& s) { return section_code_text(s.code) == "2DSC"; });
    ASSERT_NE(script, part.sections.end());
    std::vector<std::string> lines;
    std::istringstream in(script->content);
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    // Compared as a whole line: indentation, a changed space or another order of the six names in
    // the shipped script makes this fail.
    const auto call = std::find(lines.begin(), lines.end(),
                                "call \"Quorvik_XYZ\" parameters returned_parameters qX, qY, qZ, sDatum, sProjection, sZone");
    ASSERT_NE(call, lines.end());
    // The search starts at the call, so the condition has to come after the line that fetches the
    // values.
    const auto on = std::find(call, lines.end(), "if bGeodeticData then");
    ASSERT_NE(on, lines.end());
    // The first "endif" after the condition closes the range, so an inner "if" placed before the
    // texts would cut it short.
    const auto off = std::find(on, lines.end(), "endif");
    ASSERT_NE(off, lines.end());
    for (const char* value : {"qX", "qY", "qZ", "sDatum", "sProjection", "sZone"}) {
        // A value counts as written when its name stands on the same line as a TEXT2, between the
        // condition and its end.
        const bool written = std::any_of(on, off, [&](const std::string& line) {
            return line.find("TEXT2") != std::string::npos && line.find(value) != std::string::npos;
        });
        EXPECT_TRUE(written) << value;
    }
}

// A handle the host makes for the plug-in is not left live when filling it
// runs out of memory: the shipped part's parameter list and the storey list,
// each with every memory request of its filling failing once.
TEST_F(HostSlots, HandlesWhoseFillingFailsAreNotLeftLive)
{
    const QF::Location shipped(QZ::UniString(QUORVIK_LIBRARY_DIR, CC_UTF8));
    ASSERT_EQ(host_env_add_library(&shipped), NoError);
    // The search fills in the index, which the first of the calls below uses.
    host_libpart_record geo = part_record("Quorvik_Geocoordinate", nullptr);
    ASSERT_EQ(host_libpart_search(&geo), NoError);

    const struct {
        const char* name;
        std::function<host_error(QWHandle&)> call;
    } calls[] = {
        {"parameters",
         [&](QWHandle& made) {
             std::int32_t count = 0;
             return host_libpart_params_get(geo.index, nullptr, nullptr, &count, &made);
         }},
        {"storeys",
         [](QWHandle& made) {
             // Zeroed, so `made` is null when the call fails without setting the storeys.
             host_storey_list list{};
             const host_error answer = host_env_get_storeys(&list, 0);
             made = list.storeys;
             return answer;
         }},
    };
    // What the plug-in frees of an answer: the list and a parameter's array.
    const auto release = [](const std::string& name, QWHandle made) {
        if (name == "parameters") {
            const auto count = static_cast<std::size_t>(QWGetHandleSize(made)) / sizeof(host_parameter_record);
            // The arrays go before the list, because their handles can be read only from the
            // records inside it.
            for (std::size_t k = 0; k < count; ++k) {
                host_parameter_record& record = reinterpret_cast<host_parameter_record*>(*made)[k];
                if (record.array_marker == host_parameter_array::Array) QWKillHandle(record.value.array);
            }
        }
        QWKillHandle(made);
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        // A first run without failures counts the memory requests of the call. The loop then
        // repeats the call that many times, failing request 1, then 2, and so on, so each of them
        // is hit once.
        const std::size_t start = sim::memory::counts().requests;
        QWHandle made = nullptr;
        ASSERT_EQ(call.call(made), NoError);
        const std::size_t requests = sim::memory::counts().requests - start;
        release(call.name, made);
        for (std::size_t n = 1; n <= requests; ++n) {
            SCOPED_TRACE(n);
            sim::memory::fail_nth_request(n);
            made = nullptr;
            const host_error answer = call.call(made);
            // Takes the failure off again, so that it cannot strike a request made later.
            sim::memory::fail_nth_request(0);
            // A call may get over a failed request and still succeed; its result is then released
            // as usual. If it answers an error, the handle must be null, since the plug-in would
            // have nothing to release.
            if (answer == NoError) release(call.name, made);
            else EXPECT_EQ(made, nullptr);
            EXPECT_EQ(handles_made(), 0u);
        }
    }
}

// A disk that fills up while a part is saved: the save answers an error and
// the part saved before stays whole, with no cut file beside it.
TEST_F(HostSlots, ASaveThatCannotBeWrittenWholeFailsAndKeepsTheSavedPart)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no per-process file-size limit to stand for a full disk";
#else
    QZ::Array<API_LibraryInfo> libraries;
    ASSERT_EQ(host_env_get_libraries(&libraries, nullptr), NoError);
    QF::Location folder = libraries[0].location;
    // Writes a part of one script line under the same name each time and hands back the answer of
    // the save, so the steps before the save are checked here and the save by the caller.
    const auto save = [&](const std::string& line) {
        host_libpart_record part = part_record("Demo_Bygning", &folder);
        EXPECT_EQ(QLAPI_LibPart_Create(&part), NoError);
        host_libpart_section_header script{};
        script.code = host_section_code::Script3D;
        EXPECT_EQ(host_libpart_section_new(&script), NoError);
        EXPECT_EQ(host_libpart_section_write(static_cast<std::int32_t>(line.size()), line.data()), NoError);
        EXPECT_EQ(host_libpart_section_end(), NoError);
        return host_libpart_save(&part);
    };
    ASSERT_EQ(save("BODY -1\n"), NoError);
    const std::string file = "Libraries/Project Library/Demo_Bygning.qlp";
    // The exact bytes of the good file, for the comparison after the failed save.
    const std::string saved = scratch_.read(file);

    // Files of this process may grow to 64 bytes only: a full disk.
    ASSERT_EQ(host_env_set_libpart_overwrite(true), NoError);
    // Writing past the limit sends SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error, as on a full disk.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    rlimit full = limit;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    full.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    // 1001 bytes of script cannot fit into 64, so the file is cut off while being written.
    const host_error answer = save(std::string(1000, 'x') + "\n");
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Limit and handler are put back before the results are checked, so the reading and reporting
    // below run under normal conditions.
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(host_env_set_libpart_overwrite(false), NoError);

    EXPECT_EQ(answer, QF_CreationError);
    EXPECT_EQ(scratch_.read(file), saved);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch_.path() / "Libraries/Project Library"))
        names.push_back(entry.path().filename().string());
    // The part is the only file in the folder, so nothing half-written stays behind under another
    // name.
    EXPECT_EQ(names, std::vector<std::string>{"Demo_Bygning.qlp"});
#endif
}

// Kind and name are enough for a search or a creation; the host fills in the index.
host_attribute_record named(std::int16_t kind, const char* name)
{
    host_attribute_record record{};
    record.header.kind = kind;
    std::strcpy(record.header.name, name);
    return record;
}

TEST_F(HostSlots, AttributesAreSearchedByExactNameCreatedOnceAndGotByIndex)
{
    host_attribute_record layer = named(host_attribute_kind::Layer, "Terrain");
    EXPECT_EQ(host_attribute_search(&layer), APIERR_BADNAME);
    ASSERT_EQ(host_attribute_create(&layer, nullptr), NoError);
    const host_attribute_index made = layer.header.index;
    // A fresh project already has a layer, so the new one is expected after index 1.
    EXPECT_GT(made, 1u);
    host_attribute_record again = named(host_attribute_kind::Layer, "Terrain");
    ASSERT_EQ(host_attribute_search(&again), NoError);
    EXPECT_EQ(again.header.index, made);
    // Creating a name that exists is an error, not a silent reuse, so the plug-in has to search
    // first.
    EXPECT_EQ(host_attribute_create(&again, nullptr), APIERR_ATTREXIST);
    host_attribute_record other_case = named(host_attribute_kind::Layer, "terrain");
    EXPECT_EQ(host_attribute_search(&other_case), APIERR_BADNAME) << "letter case counts";

    host_attribute_record pen{};
    pen.header.kind = host_attribute_kind::Pen;
    pen.header.index = 2;
    ASSERT_EQ(host_attribute_get(&pen), NoError);
    EXPECT_EQ(pen.pen.colour.red, 1.0);
    // Indexes start at 1, so 0 names no attribute.
    pen.header.index = 0;
    EXPECT_EQ(host_attribute_get(&pen), APIERR_BADINDEX);

    // A material with its texture: the image is kept by its path.
    scratch_.write("Ortho.jpg", "jpeg");
    // The record holds a pointer to this location, so it must live until the attribute has been
    // created.
    QF::Location image(QZ::UniString((scratch_.path() / "Ortho.jpg").string(), CC_UTF8));
    host_attribute_record material = named(host_attribute_kind::Material, "Quorvik_Ortophoto");
    material.material.texture.flags = 0x1000;
    material.material.texture.x_size = 250.0;
    QZ::snuprintf(material.material.texture.name, 256, "%s", "Quorvik_Ortophoto");
    material.material.texture.image = &image;
    host_attribute_defs_record defs{};
    ASSERT_EQ(host_attribute_create(&material, &defs), NoError);
    EXPECT_EQ(host_attribute_defs_dispose(&defs), NoError);
    // Packing a number as an attribute index and unpacking it gives the same number.
    EXPECT_EQ(host_attribute_index_value(host_attribute_index_make(7)), 7);

    nlohmann::json project;
    // Read from the written project, because that is where the texture can be seen as the next run
    // will find it.
    session_.model().write(project, 26);
    bool found = false;
    for (const nlohmann::json& item : project["attributes"])
        if (item["kind"] == "material" && item["name"] == "Quorvik_Ortophoto") {
            found = true;
            // Relative to the workspace, although the location given was absolute.
            EXPECT_EQ(item["texture"]["file"], "Ortho.jpg");
            EXPECT_EQ(item["texture"]["x_size"], 250.0);
            EXPECT_EQ(item["index"], material.header.index);
        }
    EXPECT_TRUE(found);
}

// The library list, and an empty part "Kept" saved into its first library.
void save_part_kept(QZ::Array<API_LibraryInfo>& libraries)
{
    // A failed ASSERT leaves this function but not the test that called it, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE. The list is handed back for them to extend and return to
    // the host.
    ASSERT_EQ(host_env_get_libraries(&libraries, nullptr), NoError);
    QF::Location folder = libraries[0].location;
    host_libpart_record part = part_record("Kept", &folder);
    ASSERT_EQ(QLAPI_LibPart_Create(&part), NoError);
    ASSERT_EQ(host_libpart_save(&part), NoError);
}

TEST_F(HostSlots, HandingBackTheLibrariesReadsOnlyFoldersNewToTheList)
{
    QZ::Array<API_LibraryInfo> libraries;
    ASSERT_NO_FATAL_FAILURE(save_part_kept(libraries));
    // A reference to the live store: each find_part below sees the state after the last host call.
    const LibraryStore& store = session_.model().libraries();
    ASSERT_EQ(store.find_part("Kept")->content.a, 0.0);

    // Files changed behind the host's back: a listed folder is not read
    // again, a folder new to the list is.
    const auto part_file = [](const char* name, double a) {
        stored_part other;
        other.name = name;
        other.a = a;
        return libpart_file_text(other);
    };
    // On disk "Kept" now has the size 2.0, while the host still holds 0.0 from the save.
    scratch_.write("Libraries/Project Library/Kept.qlp", part_file("Kept", 2.0));
    fs::create_directories(scratch_.path() / "Libraries/Second");
    scratch_.write("Libraries/Second/Other.qlp", part_file("Other", 3.0));
    API_LibraryInfo second{};
    second.location = QF::Location(QZ::UniString((scratch_.path() / "Libraries/Second").string(), CC_UTF8));
    second.kind = host_library_kind::Local;
    // The list given back has the old folder, whose file has changed, and one new folder. Just the
    // new one may be read.
    libraries.Push(second);
    ASSERT_EQ(host_env_set_libraries(&libraries), NoError);
    EXPECT_EQ(store.find_part("Kept")->content.a, 0.0) << "a listed folder was read again";
    ASSERT_NE(store.find_part("Other"), nullptr);
    EXPECT_EQ(store.find_part("Other")->content.a, 3.0);

    // The folder is in the list by now, so this change to 4.0 must go unnoticed and 3.0 remain.
    scratch_.write("Libraries/Second/Other.qlp", part_file("Other", 4.0));
    ASSERT_EQ(host_env_set_libraries(&libraries), NoError);
    EXPECT_EQ(store.find_part("Other")->content.a, 3.0);
}

TEST_F(HostSlots, ProjectJsonCarriesTheProjectIntoTheNextRun)
{
    QZ::Array<API_LibraryInfo> libraries;
    ASSERT_NO_FATAL_FAILURE(save_part_kept(libraries));
    scratch_.write("Libraries/Project Library/Ortho.jpg", "jpeg");
    QF::Location image(QZ::UniString((scratch_.path() / "Libraries/Project Library/Ortho.jpg").string(), CC_UTF8));
    host_libpart_record registration{};
    registration.kind = host_libpart_kind::RegisteredImage;
    // The image lies in the project library, and its entry below gets index 2 after the part's 1:
    // parts and registered files share one numbering.
    registration.location = &image;
    ASSERT_EQ(host_libpart_register(&registration), NoError);
    host_attribute_record layer = named(host_attribute_kind::Layer, "Vann");
    ASSERT_EQ(host_attribute_create(&layer, nullptr), NoError);
    host_storey_list storeys{};
    ASSERT_EQ(host_env_get_storeys(&storeys, 0), NoError);
    // A fresh project has exactly one storey. The list is a handle the caller owns, hence the kill
    // after the check.
    EXPECT_EQ(QWGetHandleSize(storeys.storeys), static_cast<std::int64_t>(sizeof(host_storey_record)));
    QWKillHandle(storeys.storeys);

    nlohmann::json first;
    session_.model().write(first, 26);
    EXPECT_EQ(first["library_parts"],
              nlohmann::json::parse(R"([{"name": "Kept", "file": "Libraries/Project Library/Kept.qlp",
                                         "index": 1, "kind": 4}])"));
    EXPECT_EQ(first["registered_files"],
              nlohmann::json::parse(R"([{"name": "Ortho.jpg", "file": "Libraries/Project Library/Ortho.jpg",
                                         "index": 2, "kind": 11}])"));

    ProjectModel next;
    // Set before loading, because the project names its files relative to the workspace.
    next.set_workspace(scratch_.path(), scratch_.path() / "Libraries");
    std::string error;
    ASSERT_TRUE(next.load(first, error)) << error;
    nlohmann::json second;
    next.write(second, 26);
    // Writing what was loaded must give the same document, so whatever the loading drops or
    // renumbers shows up here.
    EXPECT_EQ(second, first);
    ASSERT_NE(next.libraries().find_part("Kept"), nullptr);
    // The index survives the run, so a number noted in one run leads to the same part in the next.
    EXPECT_EQ(next.libraries().find_part("Kept")->index, 1);
    EXPECT_NE(next.attributes().search(attribute_kind::layer, "Vann"), nullptr);
}

} // namespace
