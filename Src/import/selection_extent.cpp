/*
 * Works out the box that a selection of models occupies and writes it, with a position and an
 * angle, into every entry. The height range comes from the models' vertices, while the ranges in x
 * and y come from the area outline. All entries get the same values, so that the models keep their
 * places relative to each other.
 */
#include "import/selection_extent.hpp"

#include "import/location_text.hpp"
#include "import/side_files.hpp"

#include "support/errors.hpp"
#include "support/file_reading.hpp"

#include "readers/3ds/reader_3ds.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

void include_range(double value, double& minimum, double& maximum)
{
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
}

// One axis of the box as the entries keep it: where it starts and its whole-number length.
struct axis_placement {
    double minimum;
    std::uint64_t size;
};

// A range from untrusted vertices: an empty or non-finite one gives 0 and
// 0, a size beyond the 64-bit range the largest size.
axis_placement place_axis(double minimum, double maximum)
{
    // The negated comparison catches an empty range, whose minimum lies above its maximum, and a
    // NaN as well.
    if (!(minimum <= maximum) || !std::isfinite(minimum) || !std::isfinite(maximum)) return {0.0, 0};
    const double extent = maximum - minimum;
    constexpr double limit = 18446744073709551616.0;   // 2^64
    // Converting a double of 2^64 or more to the integer type is undefined, so it is caught before
    // the cast; so is a difference that overflowed to infinity.
    if (!(extent < limit)) return {minimum, std::numeric_limits<std::uint64_t>::max()};
    // The cast drops the fraction: from -3.5 to 9.2 the extent is 12.7 and the size 12.
    return {minimum, static_cast<std::uint64_t>(extent)};
}

} // namespace

// The entries are written only in the last step, so a failure before it leaves them unchanged.
host_error compute_selection_placement(import_selection entries, import_locations locations)
{
    selection_box box;
    if (const host_error error = models_bounding_box(entries, &box); error != NoError) return error;

    QZ::Array<API_Coord> outline;
    if (!read_area_polygon(std::move(locations.area_file), outline)) return APIERR_BADVALUE;
    // Must follow the models' box, because it replaces x and y and leaves z as the vertices gave
    // it.
    polygon_bounding_box(outline, &box);

    const placement_point origin{};
    apply_selection_placement(entries, box, origin, 0.0);
    return NoError;
}

// The box is reset once and then grows over all entries. After a read error it holds only what the
// earlier entries gave.
host_error models_bounding_box(import_selection entries, selection_box* box)
{
    *box = selection_box{};
    for (const QZ::HostPtr<import_entry>& entry : entries) {
        byte_vector bytes;
        if (const host_error error = read_file_bytes(bytes, entry->location); error != NoError) {
            report_text("Error: 3DS File (%s) not found!", location_display_text(entry->location).c_str());
            return error;
        }
        model_3ds model;
        if (!read_3ds_model(model, bytes)) {
            report_text("Error while parsing 3DS File (%s)!", location_display_text(entry->location).c_str());
            return NoError;
        }
        for (const mesh_3ds& mesh : model.meshes) {
            for (const vertex_3ds& vertex : mesh.vertices) {
                // Such a vertex is drawn by no part and no mesh; an infinite
                // one would make the whole range empty.
                if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y) || !std::isfinite(vertex.z)) continue;
                include_range(static_cast<double>(vertex.x), box->min_x, box->max_x);
                include_range(static_cast<double>(vertex.y), box->min_y, box->max_y);
                include_range(static_cast<double>(vertex.z), box->min_z, box->max_z);
            }
        }
    }
    return NoError;
}

// Starts x and y afresh, so nothing of their former ranges remains. An outline without points
// leaves them empty, which place_axis turns into 0 and 0.
host_error polygon_bounding_box(QZ::Array<API_Coord> outline, selection_box* box)
{
    box->min_x = selection_box::empty_minimum;
    box->min_y = selection_box::empty_minimum;
    box->max_x = -selection_box::empty_minimum;
    box->max_y = -selection_box::empty_minimum;
    for (const API_Coord& point : outline) {
        include_range(point.x, box->min_x, box->max_x);
        include_range(point.y, box->min_y, box->max_y);
    }
    return NoError;
}

void apply_selection_placement(import_selection entries, const selection_box& box, const placement_point& point,
                               double angle)
{
    const axis_placement x = place_axis(box.min_x, box.max_x);
    const axis_placement y = place_axis(box.min_y, box.max_y);
    const axis_placement z = place_axis(box.min_z, box.max_z);
    for (const QZ::HostPtr<import_entry>& entry : entries) {
        // yxz_point takes y before x, whereas the sizes below run x, y, z.
        entry->box_minimum = yxz_point{y.minimum, x.minimum, z.minimum};
        entry->position = yxz_point{point.y, point.x, point.z};
        entry->angle = angle;
        entry->sizes[0] = x.size;
        entry->sizes[1] = y.size;
        entry->sizes[2] = z.size;
    }
}
