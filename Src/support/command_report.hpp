// The reports of the commands: a fixed "Error point: ..." prefix joined with
// an object's own failure text, shown as a plain message (never a format).
#pragma once

#include <string_view>

void report_error_point(std::string_view prefix, std::string_view message);
