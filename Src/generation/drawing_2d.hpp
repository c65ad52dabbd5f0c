// The 2D base map of an import: a DXF drawing turned into the project's 2D
// elements (lines, polylines, arcs, circles, texts) inside one undoable
// command "Placing QUORVIK elements". Each element goes on the layer named
// after its entity's DXF layer (made when missing); entities without a layer
// name go on the layer given for the drawing; entities on "DEFAULT" are left
// out. Entities drawn in a plane of their own (a normal other than (0, 0, 1))
// are placed where that plane puts them in the plan. Block references are
// expanded into the entities of their block, each placed where the reference
// puts it: the block's base point on the insertion point, scaled, turned and
// in the plane the reference says, once for each copy of a grid of them.
// Names and texts of a drawing written in UTF-8 (version AC1021 and later)
// reach the host in its 8-bit code page.
#pragma once

#include "generation/placement_2d.hpp"
#include "host/attribute_records.hpp"
#include "host/file_system.hpp"
#include "readers/dxf/reader.hpp"

#include <cstddef>
#include <cstdint>

// The report of a drawing whose blocks (or curves) would place more points
// than its budget holds, with the number of elements placed and of entities
// left out, each formatted as decimal text (%s).
inline constexpr const char* drawing_cut_format =
    "The 2D drawing was cut: %s elements were placed, %s entities were left out as they would place more points "
    "than one drawing may";

// Reads the DXF file and places its entities. A file that cannot be read
// (reported, a missing one too), or
// a drawing that the reader refuses (also for an unresolvable or circular
// block reference), places nothing and no command runs. Never throws.
void place_2d_drawing(QF::Location dxf_file, host_attribute_index layer);

// How many points one drawing may still place beyond what its file states
// one by one: every point of a block's expansion (a nested block reference
// and each further copy of a grid count one), and every point of a circle or
// arc that becomes a polyline. A small file of nested blocks or of stretched
// curves must not expand without bound; plain entities of the drawing itself
// are bounded by the file's size and are never charged.
struct element_budget {
    std::size_t left = 0;
};
// The budget of a drawing read from a file of this many bytes: 64 points per
// byte, at most a million.
element_budget element_budget_for(std::size_t file_bytes);

// The body of the undoable command: every entity of the drawing in file order
// with the identity placement. A drawing that cannot be placed on (a polyline
// with counted vertices, a block reference without its block) is reported and
// the walk ends at that entity; the elements made before it stay. What the
// budget cannot pay for is left out, the walk goes on, and at its end the cut
// is reported with its numbers (drawing_cut_format). Answers 0.
host_error place_2d_entities(const SimpleDxf::Reader& reader, host_attribute_index layer, element_budget& budget);
// The same without a limit.
host_error place_2d_entities(const SimpleDxf::Reader& reader, host_attribute_index layer);

// One entity under `placement` (the maps of the enclosing block references),
// without a limit, its texts as they stand. Answers -1 for a kind outside the
// drawing's eight (reported as "invalid 2D item"; inside a block the rest of
// that block and of every enclosing block is skipped), otherwise a count of
// what was handled: 0 for an entity that gives nothing, 1 for a handled
// entity, the sum over a block. Throws drawing_2d_failure where the drawing
// cannot be placed on.
std::int32_t place_2d_entity(const SimpleDxf::Entity& entity, host_attribute_index layer,
                             const placement_2d& placement);

// Ends the placing of a drawing; carries one of the fixed texts
// "MVertices in 2D object." and "No block in insert command".
class drawing_2d_failure {
public:
    explicit drawing_2d_failure(const char* text) noexcept : text_(text) {}
    const char* text() const noexcept { return text_; }

private:
    const char* text_;
};
