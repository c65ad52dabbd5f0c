// Numbers as text for the package's text files (DXF, JSON, origin file):
// independent of the locale, "." as the decimal point.
#pragma once

#include <string>

namespace qpkg {

// The shortest text that reads back as the same double ("240", "0.1", "-3.25").
std::string number_text(double value);

// The value with exactly `decimals` digits after the point ("59.913900").
std::string fixed_text(double value, int decimals);

} // namespace qpkg
