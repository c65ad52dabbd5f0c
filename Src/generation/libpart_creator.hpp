// The library-part creator: turns one 3DS model into a saved library part of
// the object kind, written section by section (3D script, parameters, 2D,
// master and parameter scripts) into the plug-in's library folder.
#pragma once

#include "support/libpart_answers.hpp"
#include "host/file_system.hpp"
#include "host/libpart_records.hpp"

#include <cstdint>
#include <span>
#include <string_view>

struct model_3ds;

// The part's bounding box: minimum x, y, z, then maximum x, y, z.
using libpart_box = std::span<const double, 6>;

class libpart_creator {
public:
    // The one creator of the plug-in, made on first use, destroyed at unload.
    static libpart_creator& instance();

    // Makes, writes and saves one part. `part` brings the name (UTF-16) and,
    // on success only, receives the saved part's record (location none).
    // Answers 0; 2 when the library folder cannot be found or the host
    // refuses the part; else the result of the first section writer that
    // failed, after which the part is saved with the sections written so far.
    // A part that is saved broken (a writer failed without a report of its
    // own, or the host refused one of its calls) is reported once.
    std::int32_t create_from_3ds(QF::Location model, host_libpart_record& part, libpart_box box, std::uint16_t pen,
                                 std::uint16_t fill_pen, std::uint16_t background_pen, std::uint16_t fill,
                                 std::uint16_t surface);

    // The section writers, in the order create_from_3ds runs them; each
    // answers 0 or an error. write_3d_script reads the model at model_file
    // and gives back its number of material slots: its number of materials,
    // and 1 for a model without materials, so that its faces show.
    std::int32_t write_3d_script(std::uint32_t& materials);
    std::int32_t write_parameters(const host_libpart_record& part, std::uint32_t materials, libpart_box box);
    std::int32_t write_2d_script(libpart_box box);
    std::int32_t write_master_script(libpart_box box);
    std::int32_t write_parameter_script(std::uint32_t materials);

    // Appends one line and the host's end of line to the open script section.
    // A line that with its end of line exceeds 994 characters is cut so that
    // its end of line still fits.
    static void write_script_line(std::string_view text);

    // Keeps the first refused host call of the part being made (`call` in
    // words, "a section write"); answers `answer`.
    static host_error note_answer(host_error answer, const char* call) noexcept;

    // Fill one parameter record: a single value (a text for type 12, the
    // number otherwise), or an array whose elements are copied from `values`
    // into a new handle that the record then holds (the caller keeps its own).
    static void set_add_par(host_parameter_record& record, std::uint32_t type, std::uint16_t flags,
                            std::string_view name, std::string_view description, double number,
                            std::string_view text);
    static void set_add_par_array(host_parameter_record& record, std::uint32_t type, std::uint16_t flags,
                                  std::string_view name, std::string_view description, std::int32_t first,
                                  std::int32_t second, QWHandle values);

    QF::Location model_file;
    char line_buffer[1024] = {};
    std::int32_t smooth_angle = 0;
    bool remove_duplicate_faces = false;
    std::uint16_t default_pen = 0;
    std::uint16_t default_fill_pen = 0;
    std::uint16_t default_background_pen = 0;
    std::uint16_t default_fill = 0;
    std::uint16_t default_surface = 0;

    // The edge records and faces looked at while the last 3D script was
    // written (made, closed, settled, compared, indexed): the work of its
    // shared edges.
    std::size_t edge_visits() const noexcept { return edge_visits_; }

private:
    // What went wrong while the current part was written.
    libpart_answers answers_;
    std::size_t edge_visits_ = 0;

    // Writes the geometry of the model's meshes in one body per material
    // slot, the count lines, and closes the 3D section (the second half of
    // write_3d_script).
    void write_3d_geometry(const model_3ds& model, std::uint32_t slots);
};

// Converts 8-bit text (up to a zero, at most 255 characters) into a 256-unit
// UTF-16 buffer; count is the units written plus one for the terminator. The
// caller copies count - 1 units.
void ansi_to_unicode_255(std::string_view text, std::span<char16_t, 256> buffer, std::int32_t& count);
