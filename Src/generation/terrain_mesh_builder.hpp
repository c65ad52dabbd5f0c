// The terrain mesh builder: turns the terrain, road and water models of a map
// package and the area outline into one host mesh element (several when the
// host splits an irregular outline).
#pragma once

#include "host/error_codes.hpp"
#include "host/file_system.hpp"
#include "generation/plane_geometry.hpp"
#include "host/memory.hpp"
#include "host/records.hpp"
#include "host/uni_string.hpp"

#include <cstdint>

// What the placement driver hands to the builder.
struct terrain_job {
    // Files of the three models; null or an empty location means none. The
    // terrain is always read. The caller owns the locations, which must stay
    // valid until build returns.
    const QF::Location* terrain = nullptr;
    const QF::Location* water = nullptr;
    const QF::Location* road = nullptr;
    vec3 position;                     // x and y move the outline and the models; z is not used
    double angle = 0.0;                // about the vertical axis, radians, counter-clockwise
    std::uint16_t fill_pen = 0;
    std::uint16_t background_pen = 0;
    std::int16_t fill = 0;             // attribute number
    std::uint16_t contour_pen = 0;     // contour and level lines
    QZ::Array<API_Coord> area;         // the area outline, in file order
    std::uint32_t material = 0;        // the surface's material index
    std::int16_t layer = 0;            // attribute number
};

// A two-point level line of the mesh.
struct level_line {
    vec3 start;
    vec3 end;
};

class terrain_mesh_builder {
public:
    // The one builder of the plug-in, made on first use and destroyed when
    // the plug-in is unloaded. It keeps nothing from one build to the next.
    static terrain_mesh_builder& instance();

    // Reads the models and creates the mesh. Answers 0 (also after a model
    // that the 3DS reader rejects, which is reported), APIERR_BADPARS for an
    // outline of fewer than 3 points, the file reading's error for a model
    // that cannot be read, else the element creation's result. Failures are
    // reported to the user here; after one, nothing is created. The job is
    // only read: the build works on lists of its own.
    host_error build(const terrain_job& job) const noexcept;

    // Makes the mesh element from the prepared data; heights are relative to
    // `base_level`. The inputs are the call's own and freed when it returns;
    // every handle it makes or receives is released on every path. Host
    // errors are printed for debugging; -108 when memory runs out.
    host_error create_mesh(QZ::HostVector<vec3> outline, QZ::HostVector<vec3> level_points,
                           QZ::HostVector<level_line> level_lines, const terrain_job& job,
                           double base_level) const;

    terrain_mesh_builder(const terrain_mesh_builder&) = delete;
    terrain_mesh_builder& operator=(const terrain_mesh_builder&) = delete;

private:
    terrain_mesh_builder() = default;
    ~terrain_mesh_builder() = default;
};
