// The placement driver of a map import: once the user has confirmed the
// project import settings it builds the whole result in the project, in a
// fixed order: the geolocation object, the orthophoto copy and its material,
// one library part per 3DS model, the objects that place them ("Placing
// QUORVIK elements"), the terrain mesh ("Placing QUORVIK mesh elements") and
// the 2D drawing. Every step reports its own failures and the driver goes on
// with the next one.
#pragma once

#include "import/folder_scan.hpp"
#include "import/import_locations.hpp"

#include "host/error_codes.hpp"
#include "host/libpart_records.hpp"
#include "host/records.hpp"
#include "host/uni_string.hpp"

#include <cstdint>
#include <span>

// The terrain request: the models of the terrain, the water and the roads
// (not owned; null for a category not chosen) and the mesh's material and
// layer.
struct MeshGenerationInfo {
    const import_entry* terrain = nullptr;   // category 0
    const import_entry* water = nullptr;     // category 5
    const import_entry* road = nullptr;      // category 2
    std::uint32_t material = 1;              // host attribute index of the orthophoto material
    std::uint8_t has_terrain = 0;
    std::uint16_t layer = 1;                 // the terrain entry's layer (attribute number)
    double z_offset = 0.0;
};

// One generated library part to place as an object. `libpart` is the record
// as the creator left it: the saved part's, or after a failure only the name
// (index 0), whose placing then fails with the host's answer.
struct ObjectGenerationInfo {
    host_libpart_record libpart{};
    std::uint16_t layer = 0;                 // attribute number
    double z_offset = 0.0;                   // 0.1 for roads and water
};

// Where the selection stands: the first entry's position and angle, which
// every entry shares.
struct selection_placement {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;                      // radians
};

// Places the chosen files (category order, the 2D base map included) with
// the package's side files. Answers the terrain command's result when the
// terrain is among the entries, else the objects command's; APIERR_BADPARS
// for an empty selection, which places nothing.
host_error place_import_selection(import_selection entries, import_locations locations);

// The body of the objects command: one object per request at the placement,
// its level the request's offset minus `storey_level`. A failure for one
// object is reported and the next is placed. Answers 0.
host_error place_generated_objects(std::span<const ObjectGenerationInfo> objects,
                                   const selection_placement& placement, double storey_level);

// The body of the terrain command: the terrain mesh of the request with the
// orthophoto material, at the placement, inside the area outline. Answers
// the terrain mesh builder's result.
host_error place_terrain_mesh(const MeshGenerationInfo& mesh, const selection_placement& placement,
                              const QZ::Array<API_Coord>& area);
