#include "import/geolocation_object.hpp"

#include "support/command_report.hpp"
#include "support/edge_guard.hpp"

#include "support/element_memo.hpp"
#include "support/errors.hpp"
#include "generation/script_format.hpp"
#include "support/host_calls.hpp"
#include "import/folder_scan.hpp"
#include "support/libpart_answers.hpp"
#include "support/library_folder.hpp"
#include "host/library_records.hpp"
#include "host/memory.hpp"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>

namespace {

// The master script of "Quorvik_XYZ": three coordinates, three texts in
// double quotes, and the line that hands all six back. Every line ends with
// the host's line end.
constexpr std::string_view coordinate_lines[] = {"Quorvik_X = %f", "Quorvik_Y = %f", "Quorvik_Z = %f"};
constexpr std::string_view text_lines[] = {"Vertical_Datum=\"%s\"", "Map_Projection=\"%s\"", "Map_Zone=\"%s\""};
constexpr std::string_view end_line = "end Quorvik_X, Quorvik_Y, Quorvik_Z, Vertical_Datum, Map_Projection, Map_Zone";

// Each line is formatted, locale-independently, into a buffer that holds any
// finite %f value and any quoted text (script_quoted_text), and always ends
// with the host's line end; it is appended, without a terminator, to the open
// section.
constexpr std::size_t xyz_line_bytes = 512;
static_assert(xyz_line_bytes > 16 + script_quoted_text_bytes + 1 + 2 &&
              xyz_line_bytes > 12 + script_real_max_chars + 2);

host_error write_master_line(std::string_view format, std::initializer_list<script_arg> args)
{
    char line[xyz_line_bytes];
    const std::string_view eol(QZ::EOL);
    std::size_t count = format_script_text({line, sizeof line - eol.size()}, format, args);
    eol.copy(line + count, eol.size());
    count += eol.size();
    return host_libpart_section_write(static_cast<std::int32_t>(count), line);
}

// The parameter records of a memo's parameter list, bounded by the handle's
// size whatever count the host gave.
std::span<host_parameter_record> parameter_records(QWHandle params, std::int32_t count)
{
    if (params == nullptr || count <= 0) return {};
    const std::size_t held = static_cast<std::size_t>(QWGetHandleSize(params)) / sizeof(host_parameter_record);
    return {reinterpret_cast<host_parameter_record*>(*params), std::min(static_cast<std::size_t>(count), held)};
}

bool parameter_named(const host_parameter_record& parameter, const QZ::UniString& name)
{
    const char* end = std::find(std::begin(parameter.name), std::end(parameter.name), '\0');
    const std::string_view own(parameter.name, static_cast<std::size_t>(end - parameter.name));
    return QZ::UniString(own, CC_Default).Compare(name, 0) == 0;
}

} // namespace

host_error ensure_object_library_loaded(QF::Location folder)
{
    QZ::Array<API_LibraryInfo> libraries;
    if (const host_error error = throw_out_of_memory(host_env_get_libraries(&libraries, nullptr)); error != NoError)
        return error;
    for (const API_LibraryInfo& library : libraries)
        if (library.location == folder) return NoError;
    if (const host_error error = host_env_add_library(&folder); error != NoError) {
        report_message("Quorvik Partscript library could not be loaded");
        return error;
    }
    return NoError;
}

host_error create_xyz_libpart(double x, double y, double z, QZ::UniString height_system, QZ::UniString projection,
                              QZ::UniString zone)
{
    // The texts are made before the part is opened: nothing between its
    // create and its save may throw, or the part would stay open.
    const QZ::HostString texts[] = {script_quoted_text(height_system.ToCStr(CC_Default)),
                                    script_quoted_text(projection.ToCStr(CC_Default)),
                                    script_quoted_text(zone.ToCStr(CC_Default))};
    host_libpart_record part{};
    part.kind = host_libpart_kind::Object;
    host_format_name(std::span(part.name, 12), "Quorvik_XYZ");
    // The part's folder, released on every path once the part is made.
    QZ::HostPtr<QF::Location> folder;
    libpart_answers answers;
    switch (create_libpart_in_library_folder(part, folder, answers)) {
    case libpart_create_outcome::created: break;
    case libpart_create_outcome::no_folder: return APIERR_GENERAL;
    case libpart_create_outcome::refused: return APIERR_BADPARS;
    }

    host_libpart_section_header header{};
    header.code = host_section_code::MasterScript;
    if (host_libpart_section_new(&header) != NoError) {
        report_message("Error creating section in libpart");
        // The part is ended all the same: a part left open makes the host
        // refuse every later one.
        host_libpart_save(&part);
        return APIERR_BADPARS;
    }
    // A refused write or end leaves the part broken: it is still saved, and
    // reported once.
    const double coordinates[] = {x, y, z};
    for (std::size_t i = 0; i < std::size(coordinate_lines); ++i)
        answers.note(write_master_line(coordinate_lines[i], {coordinates[i]}), "a section write");
    for (std::size_t i = 0; i < std::size(text_lines); ++i)
        answers.note(write_master_line(text_lines[i], {std::string_view(texts[i])}), "a section write");
    answers.note(write_master_line(end_line, {}), "a section write");
    answers.note(host_libpart_section_end(), "a section end");
    const host_error saved = host_libpart_save(&part);
    answers.report(part);
    return saved;
}

host_error place_geolocation_object(const import_entry* first, double x, double y, QZ::UniString height_system,
                                    QZ::UniString projection, QZ::UniString zone)
{
    if (first == nullptr) return APIERR_BADPARS;

    // The object library ships beside the plug-in file. Its own failure is
    // reported there; the import goes on without it.
    QF::Location object_library;
    host_own_location_get(&object_library);
    object_library.DeleteLastLocalName();
    object_library.AppendToLocal(QF::Name(QZ::UniString("QuorvikLib", CC_UTF8)));
    ensure_object_library_loaded(object_library);

    // Makes sure the plug-in's library folder can be found and exists.
    QF::Location* found = nullptr;
    if (const host_error error = find_library_folder(&found, true); error != NoError) {
        report_message("Error in finding QZM location");
        return error;
    }
    QZ::HostDelete<QF::Location>()(found);

    if (const host_error error = create_xyz_libpart(x, y, 0.0, height_system, projection, zone); error != NoError) {
        report_message("Error while setting global geolocation object");
        return error;
    }

    // A part that is not found keeps index 0; placing it then fails with the
    // host's answer, which the body reports.
    host_libpart_record part{};
    host_format_name(part.name, "Quorvik_Geocoordinate");
    host_libpart_search(&part);

    run_reported_command("Placing QUORVIK Geocoordinate", [&] { return place_geocoordinate_element(part, *first); });
    return NoError;
}

host_error place_geocoordinate_element(const host_libpart_record& part, const import_entry& first)
{
    host_element_record element{};
    element_memo_owner owner;
    host_element_type_set(&element, host_element_type::Object);
    if (const host_error error = host_element_defaults_get(&element, &owner.memo); error != NoError) {
        report_text("Error while getting default settings of QUORVIK Geocoordinate: %d", static_cast<int>(error));
        return error;
    }

    std::int32_t count = 0;
    if (const host_error listed = memo_params_get(owner.memo, part.index, &count); listed != NoError) {
        report_text("Error while getting parameters of QUORVIK Geocoordinate: %d", static_cast<int>(listed));
        return listed;
    }
    const QZ::UniString geodetic("bGeodeticData", CC_UTF8);
    for (host_parameter_record& parameter : parameter_records(owner.memo.params, count))
        if (parameter_named(parameter, geodetic)) parameter.value.number = 1.0;

    // At the project origin, at the lowest point of the selection (not
    // corrected by the storey's level); the rest keeps the host's defaults.
    element.object.position = {0.0, 0.0};
    element.object.level = first.box_minimum.z;
    element.object.libpart_index = part.index;
    element.header.layer = host_attribute_index_make(first.layer);
    element.object.settings[0] = 0;
    element.object.settings[1] = 0;
    if (const host_error error = QLAPI_Element_Create(&element, &owner.memo); error != NoError)
        report_text("Error while placing QUORVIK Geocoordinate: %d", static_cast<int>(error));
    return NoError;
}
