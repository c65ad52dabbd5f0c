// The extent of the selection: one box over all chosen files, whose height
// comes from the vertices of the chosen 3DS models and whose plan range comes
// from the area outline. Every entry gets the box minimum, the whole-number
// sizes, the placement point and the placement angle.
#pragma once

#include "import/folder_scan.hpp"
#include "import/import_locations.hpp"

#include "host/error_codes.hpp"
#include "host/records.hpp"

#include <limits>

struct selection_box {
    static constexpr double empty_minimum = std::numeric_limits<double>::max();

    double min_x = empty_minimum;
    double min_y = empty_minimum;
    double min_z = empty_minimum;
    double max_x = -empty_minimum;
    double max_y = -empty_minimum;
    double max_z = -empty_minimum;
};

struct placement_point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Writes the placement of every entry: 0 when done; otherwise the error of
// the first model file that cannot be read, or APIERR_BADVALUE when the
// area file cannot be read (both reported), and then no entry is written.
host_error compute_selection_placement(import_selection entries, import_locations locations);

// The box over all finite vertices of the models of the entries, in order
// (a vertex with a coordinate that is not finite is left out). A file
// that cannot be read answers its error (after a report) and ends the scan;
// one that is not a readable 3DS model is reported and ends the scan with 0,
// keeping the box of the models before it.
host_error models_bounding_box(import_selection entries, selection_box* box);

// Sets the box's x and y ranges from the outline (empty for no point); its z
// range stays. Answers 0.
host_error polygon_bounding_box(QZ::Array<API_Coord> outline, selection_box* box);

// Gives every entry the same box minimum, sizes (cut toward zero), position
// and angle. An empty range (minimum above maximum) gives a minimum of 0 and
// a size of 0 on that axis.
void apply_selection_placement(import_selection entries, const selection_box& box, const placement_point& point,
                               double angle);
