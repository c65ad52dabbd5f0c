// The parameter list of a generated part: 34 fixed parameters and one
// material parameter per model material, turned into the part's parameter
// section by the host.
#include "generation/libpart_creator.hpp"

#include "generation/libpart_strings.hpp"
#include "generation/script_format.hpp"
#include "support/handle_owner.hpp"
#include "support/host_calls.hpp"

#include <array>
#include <cstring>
#include <numbers>
#include <span>

namespace {

namespace type = host_parameter_type;

// Where a fixed parameter's default comes from.
enum class par_default {
    value,              // the row's number
    height,             // maximum z - minimum z of the box
    pen,                // the creator's default_pen
    fill,               // default_fill
    fill_pen,           // default_fill_pen
    background_pen,     // default_background_pen
    material_count,     // the model's number of materials
    text,               // the row's text
    first_label,        // item 1 of the text orientation labels
    text_array,         // string_2d: one empty text
    position_array,     // stringCenterPos: one row of x, y = 0, 0
    angle_array,        // stringAngle: one element 0
};

struct fixed_parameter {
    std::string_view name;
    std::uint32_t type;
    std::uint16_t flags;
    par_default source;
    double number = 0.0;
    std::string_view text = {};
};

// In list order; row i takes item i of the parameter descriptions.
constexpr std::array<fixed_parameter, 34> fixed_parameters = {{
    {"ZZYZX", type::Length, 0, par_default::height},
    {"qz_2D_representation", type::Heading, 0, par_default::value},
    {"qz_cont_pen", type::Pen, 1, par_default::pen},
    {"iContPen", type::Integer, 129, par_default::pen},
    {"qz_fill_type", type::Fill, 1, par_default::fill},
    {"qz_fill_pen", type::Pen, 1, par_default::fill_pen},
    {"iFillPen", type::Integer, 129, par_default::fill_pen},
    {"qz_back_pen", type::Pen, 1, par_default::background_pen},
    {"iBackPen", type::Integer, 129, par_default::background_pen},
    {"bShowText", type::Switch, 1, par_default::value, 1.0},
    {"textPen", type::Pen, 1, par_default::value, 1.0},
    {"iTextPen", type::Integer, 129, par_default::value, 1.0},
    {"fontStyle", type::Text, 1, par_default::text, 0.0, "Arial"},
    {"fontSizeMM", type::RealNumber, 1, par_default::value, 12.0},
    {"fontSizePoint", type::RealNumber, 1, par_default::value, 34.02},
    {"qz_text_style_bold", type::Switch, 1, par_default::value},
    {"qz_text_style_italic", type::Switch, 1, par_default::value},
    {"qz_text_style_underline", type::Switch, 1, par_default::value},
    {"qz_text_style_strike", type::Switch, 1, par_default::value},
    {"typeTextRotation", type::Text, 1, par_default::first_label},
    {"typeTextRotation_m", type::Integer, 129, par_default::value, 2.0},
    {"qz_readable_angle", type::Angle, 129, par_default::value, std::numbers::pi / 2},
    {"string_2d", type::Text, 129, par_default::text_array},
    {"stringCenterPos", type::Length, 129, par_default::position_array},
    {"stringAngle", type::Angle, 129, par_default::angle_array},
    {"nElem2D", type::Integer, 129, par_default::value},
    {"qz_3D_representation", type::Heading, 0, par_default::value},
    {"bShow3D", type::Switch, 1, par_default::value, 1.0},
    {"qz_shadow", type::Switch, 1, par_default::value, 1.0},
    {"pen3D", type::Pen, 1, par_default::pen},
    {"iPen3D", type::Integer, 129, par_default::pen},
    {"mat", type::Heading, 0, par_default::value},
    {"nMat", type::Integer, 129, par_default::material_count},
    {"bUseInternalMaterial", type::Switch, 1, par_default::value},
}};

// The texts of string_2d (one, empty) and the element count of the arrays.
constexpr std::array<std::string_view, 1> text_elements = {""};
constexpr std::int32_t array_elements = 1;

// The parameter records of the list handle. The array handles that the
// records hold are the plug-in's and are killed with the list.
class parameter_list {
public:
    explicit parameter_list(std::size_t count)
        : list_(QWAllocateHandle(static_cast<std::int64_t>(count * sizeof(host_parameter_record)), QW_ClearHandle, 0)),
          count_(list_.get() == nullptr ? 0 : count)
    {
    }
    ~parameter_list()
    {
        for (std::size_t i = 0; i < count_; ++i) {
            host_parameter_record& record = (*this)[i];
            if (record.array_marker == host_parameter_array::Array && record.value.array != nullptr)
                QWKillHandle(record.value.array);
        }
    }
    parameter_list(const parameter_list&) = delete;
    parameter_list& operator=(const parameter_list&) = delete;

    bool valid() const noexcept { return list_.get() != nullptr; }
    QWHandle handle() const noexcept { return list_.get(); }
    host_parameter_record& operator[](std::size_t i) noexcept
    {
        return reinterpret_cast<host_parameter_record*>(*list_.get())[i];
    }

private:
    handle_owner list_;
    std::size_t count_;
};

// An array value: a new handle holding `content`, copied into the record.
// False when a handle cannot be had.
bool set_array_parameter(host_parameter_record& record, const fixed_parameter& row, std::string_view description,
                         std::int32_t second, std::span<const char> content)
{
    handle_owner values(QWAllocateHandle(static_cast<std::int64_t>(content.size()), QW_ClearHandle, 0));
    if (values.get() == nullptr || QWError() != NoError) return false;
    if (!content.empty()) std::memcpy(*values.get(), content.data(), content.size());
    libpart_creator::set_add_par_array(record, row.type, row.flags, row.name, description, array_elements, second,
                                       values.get());
    return record.value.array != nullptr;
}

// The texts one after the other in UTF-16, each followed by a zero unit.
QZ::HostVector<char> text_array_content()
{
    QZ::HostVector<char> content;
    for (const std::string_view element : text_elements) {
        char16_t converted[256] = {};
        std::int32_t count = 0;
        ansi_to_unicode_255(element, converted, count);
        const auto* bytes = reinterpret_cast<const char*>(converted);
        content.insert(content.end(), bytes, bytes + static_cast<std::size_t>(count) * sizeof(char16_t));
        // The unit after the characters is the converter's terminator.
    }
    return content;
}

} // namespace

std::int32_t libpart_creator::write_parameters(const host_libpart_record& part, std::uint32_t materials,
                                               libpart_box box)
{
    host_libpart_section_header header{};
    header.code = host_section_code::Parameters;

    // A handle that cannot be had answers 2: the part is saved without its
    // parameters and reported as not written.
    const auto out_of_memory = [] {
        instance().answers_.note_failure("out of memory");
        return 2;
    };
    parameter_list list(fixed_parameters.size() + materials);
    if (!list.valid()) return out_of_memory();

    const QZ::HostString first_label = libpart_string(libpart_strings::TextOrientationLabels, 1);
    for (std::size_t i = 0; i < fixed_parameters.size(); ++i) {
        const fixed_parameter& row = fixed_parameters[i];
        const QZ::HostString description =
            libpart_string(libpart_strings::ParameterDescriptions, static_cast<std::int32_t>(i + 1));
        host_parameter_record& record = list[i];
        double number = row.number;
        std::string_view text = row.text;
        switch (row.source) {
        case par_default::value: break;
        case par_default::text: break;
        case par_default::height: number = box[5] - box[2]; break;
        // The attribute defaults are signed 16-bit numbers (a background pen of -1).
        case par_default::pen: number = static_cast<std::int16_t>(default_pen); break;
        case par_default::fill: number = static_cast<std::int16_t>(default_fill); break;
        case par_default::fill_pen: number = static_cast<std::int16_t>(default_fill_pen); break;
        case par_default::background_pen: number = static_cast<std::int16_t>(default_background_pen); break;
        case par_default::material_count: number = materials; break;
        case par_default::first_label: text = first_label; break;
        case par_default::text_array:
            if (!set_array_parameter(record, row, description, 1, text_array_content())) return out_of_memory();
            continue;
        case par_default::position_array:
            if (!set_array_parameter(record, row, description, 2,
                                     QZ::HostVector<char>(2 * sizeof(double) * array_elements, '\0')))
                return out_of_memory();
            continue;
        case par_default::angle_array:
            if (!set_array_parameter(record, row, description, 1,
                                     QZ::HostVector<char>(sizeof(double) * array_elements, '\0')))
                return out_of_memory();
            continue;
        }
        set_add_par(record, row.type, row.flags, row.name, description, number, text);
    }

    for (std::uint32_t m = 1; m <= materials; ++m) {
        char name[host_parameter_name_size];
        char description[64];
        const std::size_t name_length = format_script_text(name, "mat_%d", {m});
        const std::size_t description_length = format_script_text(description, "Material %d", {m});
        set_add_par(list[fixed_parameters.size() + m - 1], type::Material, 1, {name, name_length},
                    {description, description_length}, static_cast<std::int16_t>(default_surface), {});
    }

    double a = box[3] - box[0];
    double b = box[4] - box[1];
    handle_owner data;
    // A refused call is kept for the part's report; the sequence goes on.
    note_answer(host_libpart_params_build(&part, list.handle(), &a, &b, nullptr, data.out(), nullptr),
                "the parameter build");

    host_libpart_details_record details{};
    details.settings[0] = 1;
    details.settings[1] = 0;
    details.settings[2] = 1;
    note_answer(host_libpart_details_set(&part, data.get(), &details), "the parameter details");
    note_answer(host_libpart_section_add(&header, data.get(), nullptr), "the parameter section");
    return 0;
}
