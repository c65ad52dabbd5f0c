// The library-part creator: the part's record and folder, the order of its
// sections, and the line and parameter helpers its section writers share.
#include "generation/libpart_creator.hpp"

#include "support/edge_guard.hpp"
#include "support/errors.hpp"
#include "generation/script_section.hpp"
#include "support/host_calls.hpp"
#include "support/library_folder.hpp"
#include "host/memory.hpp"
#include "host/text_functions.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::uint16_t generated_part_setting = 0x0100;
// Every generated part carries the same unique id.
constexpr std::string_view generated_part_unique_id =
    "{103E8D2C-8230-42E1-9597-46F84CCE28C0}-{00000000-0000-0000-0000-000000000000}";

// A line with its end of line fits a buffer of this size, terminator included.
constexpr std::size_t script_line_buffer_size = 995;
constexpr std::size_t script_line_capacity = script_line_buffer_size - 1;

// The 8-bit text cut to fit `size` bytes with its terminator; a character of
// several bytes is never split.
void copy_cut_text(std::span<char> field, std::string_view text)
{
    const auto count = static_cast<std::size_t>(QXTruncate(text.data(), static_cast<std::int32_t>(text.size()),
                                                           static_cast<std::int32_t>(field.size() - 1)));
    std::memcpy(field.data(), text.data(), count);
    std::fill(field.begin() + static_cast<std::ptrdiff_t>(count), field.end(), '\0');
}

// Copies the converted text and a terminator into a 256-unit field.
void set_unicode_field(char16_t (&field)[host_parameter_text_units], std::string_view text)
{
    char16_t units[256] = {};
    std::int32_t count = 0;
    ansi_to_unicode_255(text, units, count);
    std::fill(std::begin(field), std::end(field), u'\0');
    if (count > 1) std::copy(units, units + (count - 1), field);
}

// Fields shared by both kinds of parameter record.
void set_par_head(host_parameter_record& record, std::uint32_t type, std::uint16_t flags, std::uint16_t marker,
                  std::string_view name, std::string_view description)
{
    record.type = type;
    record.flags = flags;
    record.array_marker = marker;
    copy_cut_text(record.name, name);
    set_unicode_field(record.description, description);
}

} // namespace

libpart_creator& libpart_creator::instance()
{
    static libpart_creator creator;
    return creator;
}

std::int32_t libpart_creator::create_from_3ds(QF::Location model, host_libpart_record& part, libpart_box box,
                                              std::uint16_t pen, std::uint16_t fill_pen, std::uint16_t background_pen,
                                              std::uint16_t fill, std::uint16_t surface)
{
    default_pen = pen;
    default_fill_pen = fill_pen;
    default_background_pen = background_pen;
    default_fill = fill;
    default_surface = surface;
    // The model is read during this call only: the creator lives until the
    // plug-in is unloaded and keeps no file of one import into the next.
    struct model_file_release {
        QF::Location& file;
        ~model_file_release() { file = QF::Location(); }
    } release{model_file};
    model_file = std::move(model);

    host_libpart_record record{};
    record.kind = host_libpart_kind::Object;
    record.setting = generated_part_setting;
    copy_cut_text(record.unique_id, generated_part_unique_id);
    // The name is copied as it stands, at most 255 units and a terminator.
    std::size_t length = 0;
    while (length < host_libpart_name_units - 1 && part.name[length] != u'\0') ++length;
    std::copy(part.name, part.name + length, record.name);

    smooth_angle = 45;
    remove_duplicate_faces = false;
    answers_ = libpart_answers{};

    // The creator owns the folder while the part is made, on every path.
    QZ::HostPtr<QF::Location> folder;
    if (create_libpart_in_library_folder(record, folder, answers_) != libpart_create_outcome::created) return 2;

    caught_failure failure;
    std::int32_t result = run_caught(
        [&] {
            std::uint32_t materials = 0;
            std::int32_t written = write_3d_script(materials);
            if (written == 0) written = write_parameters(record, materials, box);
            if (written == 0) written = write_2d_script(box);
            if (written == 0) written = write_master_script(box);
            if (written == 0) written = write_parameter_script(materials);
            return written;
        },
        failure);

    // The part is saved as it stands even after a failed writer, never
    // silently: a writer's answered failure is its own report, a thrown one,
    // a refused host call and a failed save are reported here, once.
    const host_error saved = host_libpart_save(&record);
    if (failure.code != NoError) {
        report_unwritten_part(record, failure.reason);
    } else if (answers_.failed()) {
        answers_.report(record);
    } else if (saved != NoError) {
        report_unwritten_part(record, error_description_text(saved));
        if (result == 0) result = saved;
    }
    record.location = nullptr;
    if (result == 0) part = record;
    return result;
}

void libpart_creator::write_script_line(std::string_view text)
{
    // An over-long text is cut, never the end of line, so that a cut line
    // cannot run into the next.
    char line[script_line_buffer_size];
    const std::string_view eol(QZ::EOL);
    std::size_t count = std::min(text.size(), script_line_capacity - eol.size());
    std::memcpy(line, text.data(), count);
    std::memcpy(line + count, eol.data(), eol.size());
    count += eol.size();
    note_answer(host_libpart_section_write(static_cast<std::int32_t>(count), line), "a section write");
}

host_error libpart_creator::note_answer(host_error answer, const char* call) noexcept
{
    return instance().answers_.note(answer, call);
}

void libpart_creator::set_add_par(host_parameter_record& record, std::uint32_t type, std::uint16_t flags,
                                  std::string_view name, std::string_view description, double number,
                                  std::string_view text)
{
    set_par_head(record, type, flags, host_parameter_array::Single, name, description);
    if (type == host_parameter_type::Text)
        set_unicode_field(record.value.text, text);
    else
        record.value.number = number;
}

void libpart_creator::set_add_par_array(host_parameter_record& record, std::uint32_t type, std::uint16_t flags,
                                        std::string_view name, std::string_view description, std::int32_t first,
                                        std::int32_t second, QWHandle values)
{
    set_par_head(record, type, flags, host_parameter_array::Array, name, description);
    record.first_dimension = first;
    record.second_dimension = second;
    QWHandle copy = nullptr;
    if (QWHandleToHandle(values, &copy) != NoError) copy = nullptr;
    record.value.array = copy;
}

void ansi_to_unicode_255(std::string_view text, std::span<char16_t, 256> buffer, std::int32_t& count)
{
    const std::size_t end = std::min(text.find('\0'), text.size());
    const bool cut = end > 255;
    const QZ::HostString source(text.substr(0, cut ? 255 : end));
    // An uncut text is measured with its terminating zero; a cut one gets a
    // unit of room for it.
    const auto length = static_cast<std::int32_t>(source.size()) + (cut ? 0 : 1);
    count = QXANSI2Unicode(source.c_str(), length, nullptr, 0) + (cut ? 1 : 0);
    if (count > 0) {
        QXANSI2Unicode(source.c_str(), length, buffer.data(), std::min<std::int32_t>(count, 256));
        buffer[255] = u'\0';
    }
}
