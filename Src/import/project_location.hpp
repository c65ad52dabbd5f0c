// The last step of the import: the project's geographic location from the
// package's origin file, asked before a location already set is overwritten.
#pragma once

#include "host/file_system.hpp"
#include "host/uni_string.hpp"

#include <cstdint>
#include <optional>

// The location values an origin file gives; a key not found stays empty.
struct origin_location_values {
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> survey_east;
    std::optional<double> survey_north;
    std::optional<QZ::UniString> coordinate_system;
    std::optional<QZ::UniString> height_system;
    std::optional<QZ::UniString> projection;
    std::optional<QZ::UniString> zone;

    bool any() const noexcept;
};

enum class origin_read_result {
    read,          // the values hold what the file gives (possibly nothing)
    unreadable,    // no file, or it cannot be read
    bad_number,    // a numeric key's value does not convert (reported)
};

// Reads the keys of the origin file line by line; the later of two lines of
// the same key wins, and reading stops once all eight are found.
origin_read_result read_origin_location_values(QF::Location origin_file, origin_location_values& values);

// The location step: sets what the file gives, after the overwrite question
// when a latitude or longitude already set would change. A missing or
// unreadable file, one without keys, or a bad number changes nothing; nor does
// a failed get of the current location, which is reported.
void set_project_location(const QF::Location& origin_file);

// User data: a std::uint32_t answer, 0 before; item 1 gives 1, any other
// clicked item 2, and the click closes the dialog.
std::int16_t overwrite_confirm_dialog_callback(std::int16_t message, std::int16_t dialog_id, std::int16_t item,
                                               std::intptr_t user_data, std::intptr_t msg_data) noexcept;

constexpr std::int16_t overwrite_confirm_dialog_id = 32510;
