#include "import/geolocation_object.hpp"

#include "errors.hpp"
#include "host_calls.hpp"
#include "import/library_folder.hpp"
#include "library_records.hpp"
#include "memory.hpp"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

// The master script of "Quorvik_XYZ": three coordinates, three texts in
// double quotes, and the line that hands all six back. Every line ends with
// the host's line end (the last %s).
constexpr const char* coordinate_lines[] = {"Quorvik_X = %s%s", "Quorvik_Y = %s%s", "Quorvik_Z = %s%s"};
constexpr const char* text_lines[] = {"Vertical_Datum=\"%s\"%s", "Map_Projection=\"%s\"%s", "Map_Zone=\"%s\"%s"};
constexpr const char* end_line = "end Quorvik_X, Quorvik_Y, Quorvik_Z, Vertical_Datum, Map_Projection, Map_Zone%s";

// The number as "%f" writes it in the "C" locale: six decimals.
struct fixed_number {
    explicit fixed_number(double value)
    {
        const std::to_chars_result end = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 6);
        *(end.ec == std::errc() ? end.ptr : text) = '\0';
    }
    char text[400] = {};   // the longest double in fixed notation with six decimals fits
};

// Formats one line into a 256-byte line buffer (cut at its end) and appends
// it, without its terminating zero, to the open section.
void write_master_line(const char* format, ...)
{
    char line[256] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    host_libpart_section_write(static_cast<std::int32_t>(std::strlen(line)), line);
}

} // namespace

host_error ensure_object_library_loaded(QF::Location folder)
{
    QZ::Array<API_LibraryInfo> libraries;
    if (const host_error error = host_env_get_libraries(&libraries, nullptr); error != NoError) return error;
    for (const API_LibraryInfo& library : libraries)
        if (library.location == folder) return NoError;
    if (const host_error error = host_env_add_library(&folder); error != NoError) {
        report_message("Quorvik Partscript library could not be loaded");
        return error;
    }
    return NoError;
}

host_error create_xyz_libpart(double x, double y, double z, QZ::UniString heightSystem, QZ::UniString projection,
                              QZ::UniString zone)
{
    host_libpart_record part{};
    part.kind = host_libpart_kind::Object;
    QZ::snuprintf(part.name, 12, "Quorvik_XYZ");
    QF::Location* found = nullptr;
    if (find_library_folder(&found, true) != NoError) {
        report_message("Error in finding QZM location");
        return APIERR_GENERAL;
    }
    // The part's folder, released on every path once the part is made.
    const QZ::HostPtr<QF::Location> folder(found);
    part.location = folder.get();

    host_env_set_libpart_overwrite(true);
    const host_error created = QLAPI_LibPart_Create(&part);
    host_env_set_libpart_overwrite(false);
    if (created != NoError) {
        report_message("Error creating libpart");
        return APIERR_BADPARS;
    }

    host_libpart_section_header header{};
    header.code = host_section_code::MasterScript;
    if (host_libpart_section_new(&header) != NoError) {
        report_message("Error creating section in libpart");
        return APIERR_BADPARS;
    }
    const double coordinates[] = {x, y, z};
    for (std::size_t i = 0; i < std::size(coordinate_lines); ++i)
        write_master_line(coordinate_lines[i], fixed_number(coordinates[i]).text, QZ::EOL);
    const QZ::UniString* texts[] = {&heightSystem, &projection, &zone};
    for (std::size_t i = 0; i < std::size(text_lines); ++i)
        write_master_line(text_lines[i], texts[i]->ToCStr(CC_Default).c_str(), QZ::EOL);
    write_master_line(end_line, QZ::EOL);
    host_libpart_section_end();
    return host_libpart_save(&part);
}
