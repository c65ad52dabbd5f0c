// The parameter list of a generated part, as the host's build receives it.
#include "libpart_fixture.hpp"

#include <algorithm>
#include <cstring>
#include <numbers>

using namespace libpart_test;

namespace {

// One row of the expected list. The number is compared when text is null, and rows that the host
// receives as arrays have their values checked in a test of their own.
struct expected_parameter {
    const char* name;
    std::uint32_t type;
    std::uint16_t flags;
    const char* description;
    double number;
    const char* text;   // for type 12; nullptr for numbers and arrays
};

// With the box (10, 20, 0)-(25, 50, 7.5), pen 1, fill pen 2, background pen
// 3, fill 4, surface 5, and two materials.
const expected_parameter fixed[] = {
    {"ZZYZX", 2, 0, "Height", 7.5, nullptr},
    {"qz_2D_representation", 15, 0, "2D Representation", 0, nullptr},
    {"qz_cont_pen", 11, 1, "Contour Pen", 1, nullptr},
    {"iContPen", 1, 129, "Contour Pen", 1, nullptr},
    {"qz_fill_type", 10, 1, "Fill Type", 4, nullptr},
    {"qz_fill_pen", 11, 1, "Fill Pen", 2, nullptr},
    {"iFillPen", 1, 129, "Fill Pen", 2, nullptr},
    {"qz_back_pen", 11, 1, "Fill Background Pen", 3, nullptr},
    {"iBackPen", 1, 129, "Fill Background Pen", 3, nullptr},
    {"bShowText", 13, 1, "Show 2D Text", 1, nullptr},
    {"textPen", 11, 1, "Text Pen", 1, nullptr},
    {"iTextPen", 1, 129, "Text Pen", 1, nullptr},
    {"fontStyle", 12, 1, "Font Style", 0, "Arial"},
    {"fontSizeMM", 4, 1, "Font Size (mm)", 12.0, nullptr},
    {"fontSizePoint", 4, 1, "Font Size (point)", 34.02, nullptr},
    {"qz_text_style_bold", 13, 1, "Font Style Bold", 0, nullptr},
    {"qz_text_style_italic", 13, 1, "Font Style Italic", 0, nullptr},
    {"qz_text_style_underline", 13, 1, "Font Style Underline", 0, nullptr},
    {"qz_text_style_strike", 13, 1, "Font Style Strikethrough", 0, nullptr},
    {"typeTextRotation", 12, 1, "Text Orientation on Symbol", 0, "Readable"},
    {"typeTextRotation_m", 1, 129, "Text Orientation on Symbol", 2, nullptr},
    {"qz_readable_angle", 3, 129, "Readable Angle", std::numbers::pi / 2, nullptr},
    {"string_2d", 12, 129, "2D Text", 0, nullptr},
    {"stringCenterPos", 2, 129, "", 0, nullptr},
    {"stringAngle", 3, 129, "", 0, nullptr},
    {"nElem2D", 1, 129, "Number of Elements 2D", 0, nullptr},
    {"qz_3D_representation", 15, 0, "3D Representation", 0, nullptr},
    {"bShow3D", 13, 1, "Show in 3D", 1, nullptr},
    {"qz_shadow", 13, 1, "Shadow", 1, nullptr},
    {"pen3D", 11, 1, "3D pen", 1, nullptr},
    {"iPen3D", 1, 129, "3D pen", 1, nullptr},
    {"mat", 15, 0, "Materials", 0, nullptr},
    {"nMat", 1, 129, "Material Number", 2, nullptr},
    {"bUseInternalMaterial", 13, 1, "Use Internal Materials", 0, nullptr},
    {"mat_1", 9, 1, "Material 1", 5, nullptr},
    {"mat_2", 9, 1, "Material 2", 5, nullptr},
};

// Two materials bring the list to its full 36 rows, with mat_1 and mat_2 at the end.
model two_material_model()
{
    model m;
    m.materials = {{.name = "A"}, {.name = "B"}};
    m.meshes = {cube_mesh(1)};
    return m;
}

class LibpartParameters : public LibpartTest {};

// Compares the whole list row by row, so order counts as much as content: a parameter added,
// dropped or moved in the creator needs the same change in the table above. The row numbers used
// by the other tests here shift with it.
TEST_F(LibpartParameters, TheListAsTheHostBuildsIt)
{
    host_libpart_record part = named_part("Parameters");
    ASSERT_EQ(create(two_material_model(), part), 0);
    const auto& host = fake_host::host();
    ASSERT_EQ(host.params_builds.size(), 1u);
    const fake_host::params_build_call& build = host.params_builds[0];
    // The part's size comes from the box: a is 25 - 10 = 15 and b is 50 - 20 = 30. The height, 7.5
    // - 0, travels as the first parameter instead.
    EXPECT_EQ(build.a, 15.0);
    EXPECT_EQ(build.b, 30.0);

    // Stops the test on a different length, since the loop indexes both lists with the same i.
    ASSERT_EQ(build.parameters.size(), std::size(fixed));
    for (std::size_t i = 0; i < std::size(fixed); ++i) {
        const expected_parameter& want = fixed[i];
        const host_parameter_record& got = build.parameters[i].record;
        EXPECT_STREQ(got.name, want.name) << i;
        EXPECT_EQ(got.type, want.type) << want.name;
        EXPECT_EQ(got.flags, want.flags) << want.name;
        EXPECT_EQ(text_of(got.description), want.description) << want.name;
        // An array row holds a handle where the others hold a number or text, so the comparison
        // ends here, after name, type, flags and description have been checked.
        if (got.array_marker == host_parameter_array::Array) continue;
        EXPECT_EQ(got.array_marker, 0) << want.name;
        // For a text row the number in the table is just a placeholder and is not compared.
        if (want.text != nullptr)
            EXPECT_EQ(text_of(got.value.text), want.text) << want.name;
        else
            EXPECT_EQ(got.value.number, want.number) << want.name;
    }

    // The parameter data is detailed and added as the 'PARD' section.
    ASSERT_EQ(host.libpart_details.size(), 1u);
    EXPECT_EQ(host.libpart_details[0].settings[0], 1);
    EXPECT_EQ(host.libpart_details[0].settings[1], 0);
    EXPECT_EQ(host.libpart_details[0].settings[2], 1);
    ASSERT_EQ(host.sections_added.size(), 1u);
    EXPECT_EQ(host.sections_added[0].code, host_section_code::Parameters);
}

// The rows are indexes into the list above, 22 to 24. Each size is first * second * element size,
// so stringCenterPos needs 1 * 2 * 8 = 16 bytes.
TEST_F(LibpartParameters, TheThreeArraysHoldOneElementEach)
{
    host_libpart_record part = named_part("Arrays");
    ASSERT_EQ(create(two_material_model(), part), 0);
    const auto& parameters = fake_host::host().params_builds.at(0).parameters;
    const struct {
        std::size_t row;
        std::int32_t first;
        std::int32_t second;
        std::size_t bytes;
    } cases[] = {
        {22, 1, 1, 2},    // string_2d: one empty UTF-16 text, its zero unit
        {23, 1, 2, 16},   // stringCenterPos: x, y
        {24, 1, 1, 8},    // stringAngle
    };
    for (const auto& c : cases) {
        const fake_host::recorded_parameter& p = parameters.at(c.row);
        EXPECT_EQ(p.record.array_marker, 2) << p.record.name;
        EXPECT_EQ(p.record.first_dimension, c.first) << p.record.name;
        EXPECT_EQ(p.record.second_dimension, c.second) << p.record.name;
        // The size has to be checked first, because all_of is also true for an empty array.
        ASSERT_EQ(p.array.size(), c.bytes) << p.record.name;
        // All values start at zero: an empty text, the position (0, 0) and the angle 0.
        EXPECT_TRUE(std::all_of(p.array.begin(), p.array.end(), [](char b) { return b == 0; })) << p.record.name;
    }
}

// Covers two edge cases in one run: a model without materials, and a pen whose 16 bits are all
// set.
TEST_F(LibpartParameters, MaterialCountAndSignedAttributes)
{
    model none;
    none.meshes = {cube_mesh()};
    host_libpart_record part = named_part("No materials");
    // After the box come contour pen 7, fill pen 8, background pen 0xFFFF, fill 9 and surface 10.
    ASSERT_EQ(libpart_creator::instance().create_from_3ds(location(write_file("none.3ds", model_bytes(none))), part,
                                                          default_box, 7, 8, 0xFFFF, 9, 10),
              0);
    const auto& parameters = fake_host::host().params_builds.at(0).parameters;
    // Its faces draw with the one material parameter that it gets.
    ASSERT_EQ(parameters.size(), 35u);
    EXPECT_STREQ(parameters[32].record.name, "nMat");
    // The count says 1 although the model has none, so it agrees with the single mat_1 row that
    // follows. That row takes the surface passed by the caller, 10.
    EXPECT_EQ(parameters[32].record.value.number, 1.0);
    EXPECT_STREQ(parameters[33].record.name, "bUseInternalMaterial");
    EXPECT_STREQ(parameters.back().record.name, "mat_1");
    EXPECT_EQ(parameters.back().record.value.number, 10.0);
    // A background pen of -1 stays -1.
    EXPECT_EQ(parameters[7].record.value.number, -1.0);
    // 0xFFFF read as a signed 16-bit value is -1. The pen parameter and its integer twin must
    // agree; an unsigned reading would give 65535 in either.
    EXPECT_EQ(parameters[8].record.value.number, -1.0);
}

// Each of the three arrays takes two handles, one for the values and one for the record's copy, so
// 2 to 7 cover them all. Handle 1, the list itself, is tested with the creator.
TEST_F(LibpartParameters, AFailedArrayHandleAnswers2AndFreesEverything)
{
    // Handles: the list, then string_2d's values and its copy.
    for (std::size_t failing : {2u, 3u, 4u, 5u, 6u, 7u}) {
        // Each pass starts with a clean host, so the single save expected below belongs to this
        // pass.
        reset_host();
        host_libpart_record part = named_part("Short");
        libpart_creator& creator = libpart_creator::instance();
        const QF::Location model = location(write_file("model.3ds", model_bytes(two_material_model())));
        // Set after the model file and location are made, directly before the call, so that the
        // count starts with the creator's own handles.
        sim::memory::fail_nth_handle(failing);
        const std::int32_t result = creator.create_from_3ds(model, part, default_box, 1, 2, 3, 4, 5);
        // Disarmed at once, so that a pass that asks for fewer handles cannot leave the failure
        // waiting for a later request.
        sim::memory::fail_nth_handle(0);
        EXPECT_EQ(result, 2) << "handle " << failing;
        // A list that is only partly filled must not reach the host's build.
        EXPECT_TRUE(fake_host::host().params_builds.empty()) << "handle " << failing;
        // The part was already open when the handle failed, so it is saved all the same.
        EXPECT_EQ(fake_host::host().libparts_saved.size(), 1u);
    }
}

} // namespace
