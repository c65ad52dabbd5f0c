// The 2D base map of an import: a DXF drawing turned into the project's 2D
// elements (lines, polylines, arcs, circles, texts) inside one undoable
// command "Placing QUORVIK elements". Each element goes on the layer named
// after its entity's DXF layer (made when missing); entities without a layer
// name go on the layer given for the drawing; entities on "DEFAULT" are left
// out. Block references are expanded into the entities of their block, each
// placed where the reference puts it: the block's base point on the insertion
// point, scaled and turned as the reference says.
#pragma once

#include "generation/placement_2d.hpp"
#include "host/attribute_records.hpp"
#include "host/file_system.hpp"
#include "readers/dxf/reader.hpp"

#include <cstddef>
#include <cstdint>

inline constexpr const char* drawing_cut_text =
    "The 2D drawing was cut: it places more elements than one drawing may";

// Reads the DXF file and places its entities. A file that cannot be read
// (reported, a missing one too), or
// a drawing that the reader refuses (also for an unresolvable or circular
// block reference), places nothing and no command runs. Never throws.
void place_2d_drawing(QF::Location dxf_file, host_attribute_index layer);

// The body of the undoable command: every entity of the drawing in file order
// with the identity placement. A drawing that cannot be placed on (a polyline
// with counted vertices, a block reference without its block) is reported and
// the walk ends at that entity; the elements made before it stay. Answers 0.
host_error place_2d_entities(const SimpleDxf::Reader& reader, host_attribute_index layer);

// How many entities one drawing may still place, block expansions counted
// one by one: a small file of nested blocks must not expand without bound.
// A drawing that reaches the end of its budget is cut there and reported.
struct element_budget {
    std::size_t left = 0;
};
// The budget of a drawing read from a file of this many bytes: 64 entities
// per byte, at most a million.
element_budget element_budget_for(std::size_t file_bytes);

// The same with a budget: the walk ends, reported, when the budget runs out.
host_error place_2d_entities(const SimpleDxf::Reader& reader, host_attribute_index layer, element_budget& budget);

// One entity under `placement` (the maps of the enclosing block references).
// Answers -1 for a kind outside the drawing's eight (reported as "invalid 2D
// item"; inside a block the rest of that block and of every enclosing block is
// skipped), otherwise a count of what was handled: 0 for an entity that gives
// nothing, 1 for a handled entity, the sum over a block. Throws
// drawing_2d_failure where the drawing cannot be placed on; without a budget
// there is no limit.
std::int32_t place_2d_entity(const SimpleDxf::Entity& entity, host_attribute_index layer,
                             const placement_2d& placement, element_budget* budget = nullptr);

// Ends the placing of a drawing; carries one of the fixed texts
// "MVertices in 2D object.", "No block in insert command" and
// drawing_cut_text.
class drawing_2d_failure {
public:
    explicit drawing_2d_failure(const char* text) noexcept : text_(text) {}
    const char* text() const noexcept { return text_; }

private:
    const char* text_;
};
