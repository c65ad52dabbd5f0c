// The master script of "Quorvik_XYZ" as the host receives it: one write per
// line, each with the host's line end.
#pragma once

#include "host/uni_string.hpp"

#include <string>
#include <vector>

namespace quorvik_test {

inline std::vector<std::string> xyz_master_lines(const std::string& x, const std::string& y,
                                                 const std::string& datum, const std::string& projection,
                                                 const std::string& zone)
{
    const std::string eol = QZ::EOL;
    return {"Quorvik_X = " + x + eol,
            "Quorvik_Y = " + y + eol,
            "Quorvik_Z = 0.000000" + eol,
            "Vertical_Datum=\"" + datum + "\"" + eol,
            "Map_Projection=\"" + projection + "\"" + eol,
            "Map_Zone=\"" + zone + "\"" + eol,
            "end Quorvik_X, Quorvik_Y, Quorvik_Z, Vertical_Datum, Map_Projection, Map_Zone" + eol};
}

} // namespace quorvik_test
