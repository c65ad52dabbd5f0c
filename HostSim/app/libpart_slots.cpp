// Library parts: created in a folder of one of the project's libraries,
// written section by section (or a section added whole), their parameters
// built from the plug-in's parameter records, saved as files of
// libpart_file.hpp's format; found by name, registered, and their parameters
// handed out again.
#include "versioned_slots.hpp"

#include "record_access.hpp"
#include "sim/control.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace QUORVIK_SIM_VERSION_NS {
namespace {

// Views the plug-in's record as this host version's layout without copying, so what is written
// through the result lands in the plug-in's own record.
host_libpart_record* own(::host_libpart_record* part) { return reinterpret_cast<host_libpart_record*>(part); }
const host_libpart_record* own(const ::host_libpart_record* part)
{
    return reinterpret_cast<const host_libpart_record*>(part);
}

// The parameter types that stored_from_record accepts; a record of another type makes the whole
// list fail.
constexpr std::uint32_t known_parameter_types[] = {
    host_parameter_type::Integer,  host_parameter_type::Length, host_parameter_type::Angle,
    host_parameter_type::RealNumber, host_parameter_type::Material, host_parameter_type::Fill,
    host_parameter_type::Pen,      host_parameter_type::Text,   host_parameter_type::Switch,
    host_parameter_type::Heading,
};

// Parameters is listed as known, yet it takes its own path: libpart_section_new refuses it and
// libpart_section_add unpacks it.
constexpr std::uint32_t known_section_codes[] = {
    host_section_code::MasterScript,    host_section_code::Script2D,   host_section_code::Script3D,
    host_section_code::ParameterScript, host_section_code::Parameters,
};

bool known_section(std::uint32_t code)
{
    return std::find(std::begin(known_section_codes), std::end(known_section_codes), code) !=
           std::end(known_section_codes);
}

std::optional<std::string> part_name(const host_libpart_record& part)
{
    return field_text(part.name, host_libpart_name_units);
}

// The texts of a text array: UTF-16 texts each ended by a zero unit.
bool split_texts(std::span<const char16_t> units, std::size_t count, std::vector<std::string>& texts)
{
    // For the units a, b, 0, c, 0 and a count of 2, the first text ends at 2, the search goes on
    // at 3 and the second ends at 4. A count of 3 fails, as no zero unit is left. Empty texts are
    // allowed.
    std::size_t at = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const auto end = std::find(units.begin() + static_cast<std::ptrdiff_t>(at), units.end(), u'\0');
        if (end == units.end()) return false;
        const auto stop = static_cast<std::size_t>(end - units.begin());
        texts.push_back(utf8_of_units(std::u16string_view(units.data() + at, stop - at)));
        at = stop + 1;
    }
    return true;
}

// Reads a handle of parameter records into the host's form.
bool parameters_of(QWHandle params, std::vector<stored_parameter>& parameters)
{
    // One bad record fails the list, with the records before it already appended, so the caller
    // must drop the vector on false.
    const handle_view<const host_parameter_record> records = view_handle<const host_parameter_record>(params);
    if (records.state != handle_state::ok) return false;
    for (const host_parameter_record& record : records.entries) {
        stored_parameter parameter;
        if (!stored_from_record(record, parameter)) return false;
        parameters.push_back(std::move(parameter));
    }
    return true;
}

// Decodes a handle made by libpart_params_build. The whole handle is parsed, so its size must
// match the text exactly.
std::optional<parameter_data> data_of(QWHandle data)
{
    const handle_view<const char> bytes = view_handle<const char>(data);
    parameter_data read;
    if (bytes.state != handle_state::ok ||
        !read_parameter_data(std::string_view(bytes.entries.data(), bytes.entries.size()), read))
        return std::nullopt;
    return read;
}

// A new handle holding the text, or null.
QWHandle handle_of_text(const std::string& text)
{
    // Sized to the text with no ending zero; the handle's size carries the length.
    QWHandle handle = new_handle_of<char>(text.size());
    if (handle != nullptr) std::memcpy(*handle, text.data(), text.size());
    return handle;
}

host_error libpart_create(void* token, ::host_libpart_record* plug_part)
{
    return host_slots::serve(host_slot::libpart_create, token, true, [&](HostSession& session) {
        if (plug_part == nullptr) return APIERR_BADPARS;
        const host_libpart_record& part = *own(plug_part);
        const std::optional<std::string> name = part_name(part);
        const std::optional<std::string> unique_id = field_text(part.unique_id, host_libpart_unique_id_size);
        if (!name || !unique_id) return APIERR_BADNAME;
        const std::optional<std::filesystem::path> folder = location_path(part.location);
        if (!folder) return APIERR_BADPARS;
        stored_part header;
        header.name = *name;
        header.kind = part.kind;
        header.unique_id = *unique_id;
        header.setting = part.setting;
        return session.model().libraries().create_part(std::move(header), *folder);
    });
}

// Opens a section for text that follows through libpart_section_write and is closed by
// libpart_section_end. This call carries no token, so serve gets null and false in its place.
host_error libpart_section_new(const ::host_libpart_section_header* header)
{
    return host_slots::serve(host_slot::libpart_section_new, nullptr, false, [&](HostSession& session) {
        if (header == nullptr) return APIERR_BADPARS;
        const auto& own = *reinterpret_cast<const host_libpart_section_header*>(header);
        // The parameters are added whole, never written as text.
        if (!known_section(own.code) || own.code == host_section_code::Parameters) return APIERR_BADPARS;
        return session.model().libraries().open_section(own.code);
    });
}

host_error libpart_section_write(std::int32_t length, const char* text)
{
    return host_slots::serve(host_slot::libpart_section_write, nullptr, false, [&](HostSession& session) {
        // A negative length must be refused before the cast, which would turn -1 into a huge size.
        // Null text is fine with length 0, as it makes an empty view.
        if (length < 0 || (length > 0 && text == nullptr)) return APIERR_BADPARS;
        return session.model().libraries().write_section(std::string_view(text, static_cast<std::size_t>(length)));
    });
}

host_error libpart_section_end(void* token)
{
    return host_slots::serve(host_slot::libpart_section_end, token, true,
                             [&](HostSession& session) { return session.model().libraries().end_section(); });
}

// Adds a finished section to the part that is open. Ordinary sections keep their bytes as they
// are, while a Parameters section is decoded into the part's own fields and not stored among its
// sections.
host_error libpart_section_add(void* token, const ::host_libpart_section_header* header, QWHandle content,
                               const QZ::UniString* text)
{
    static_cast<void>(text);   // no section the plug-in adds carries a text
    return host_slots::serve(host_slot::libpart_section_add, token, true, [&](HostSession& session) {
        if (header == nullptr) return APIERR_BADPARS;
        const auto& own = *reinterpret_cast<const host_libpart_section_header*>(header);
        stored_part* part = session.model().libraries().open_part();
        // Without an open part there is nothing to add to, so the order of calls is at fault and
        // the content is not looked at.
        if (part == nullptr) return APIERR_REFUSEDCMD;
        if (own.code != host_section_code::Parameters) {
            if (!known_section(own.code)) return APIERR_BADPARS;
            const handle_view<const char> bytes = view_handle<const char>(content);
            if (bytes.state != handle_state::ok) return APIERR_BADPARS;
            part->sections.push_back({own.code, std::string(bytes.entries.begin(), bytes.entries.end())});
            return NoError;
        }
        std::optional<parameter_data> data = data_of(content);
        if (!data) return APIERR_BADPARS;
        part->a = data->a;
        part->b = data->b;
        part->details = data->details;
        // Replaces the list, so a second Parameters section overrides the first instead of
        // extending it.
        part->parameters = std::move(data->parameters);
        return NoError;
    });
}

// Packs the plug-in's parameter records and the default size into a text handle. The details start
// as zeros until libpart_details_set changes them, and the result goes to libpart_section_add.
// Here a and b are inputs, though passed by pointer.
host_error libpart_params_build(void* token, const ::host_libpart_record* part, QWHandle params, double* a,
                                double* b, void* reserved1, QWHandle* data, void* reserved2)
{
    return host_slots::serve(host_slot::libpart_params_build, token, true, [&](HostSession&) {
        if (part == nullptr || a == nullptr || b == nullptr || data == nullptr || reserved1 != nullptr ||
            reserved2 != nullptr)
            return APIERR_BADPARS;
        *data = nullptr;
        if (!part_name(*own(part))) return APIERR_BADNAME;
        if (!std::isfinite(*a) || !std::isfinite(*b)) return APIERR_BADPARS;
        parameter_data built;
        built.a = *a;
        built.b = *b;
        if (!parameters_of(params, built.parameters)) return APIERR_BADPARS;
        *data = handle_of_text(parameter_data_text(built));
        return *data != nullptr ? NoError : APIERR_MEMFULL;
    });
}

// Rewrites the data handle in place: decode it, replace the details, encode it again. The size and
// parameters survive through that round trip.
host_error libpart_details_set(void* token, const ::host_libpart_record* part, QWHandle data,
                               const ::host_libpart_details_record* details)
{
    return host_slots::serve(host_slot::libpart_details_set, token, true, [&](HostSession&) {
        if (part == nullptr || details == nullptr) return APIERR_BADPARS;
        std::optional<parameter_data> read = data_of(data);
        if (!read) return APIERR_BADPARS;
        const auto& own = *reinterpret_cast<const host_libpart_details_record*>(details);
        // The destination has room for three values, so the record's settings must not hold more.
        std::copy(std::begin(own.settings), std::end(own.settings), read->details.begin());
        const std::string text = parameter_data_text(*read);
        // The text length depends on the values: details [0,0,0] changed to [1,0,255] need two
        // more characters. The handle must fit exactly, since leftover bytes behind the JSON would
        // make the next decoding fail. The block may move, so *data is read afresh below.
        if (QWReallocHandle(data, static_cast<std::int64_t>(text.size())) != NoError) return APIERR_MEMFULL;
        std::memcpy(*data, text.data(), text.size());
        return NoError;
    });
}

host_error libpart_save(void* token, ::host_libpart_record* plug_part)
{
    return host_slots::serve(host_slot::libpart_save, token, true, [&](HostSession& session) {
        if (plug_part == nullptr) return APIERR_BADPARS;
        host_libpart_record& part = *own(plug_part);
        const std::optional<std::string> name = part_name(part);
        if (!name) return APIERR_BADNAME;
        std::int32_t index = 0;
        const host_error answer = session.model().libraries().save_part(*name, index);
        // The index is written back on success only; a failed save leaves the plug-in's record as
        // it was.
        if (answer == NoError) part.index = index;
        return answer;
    });
}

// Looks a part up by the record's name and writes its index and kind back. A part that is not
// found answers APIERR_BADNAME, the same as an unreadable name.
host_error libpart_search(void* token, ::host_libpart_record* plug_part)
{
    return host_slots::serve(host_slot::libpart_search, token, true, [&](HostSession& session) {
        if (plug_part == nullptr) return APIERR_BADPARS;
        host_libpart_record& part = *own(plug_part);
        const std::optional<std::string> name = part_name(part);
        if (!name) return APIERR_BADNAME;
        const part_entry* found = session.model().libraries().find_part(*name);
        if (found == nullptr) return APIERR_BADNAME;
        part.index = found->index;
        part.kind = found->kind;
        // Fills the location object the plug-in supplied; with a null pointer the file is simply
        // not reported.
        if (part.location != nullptr) *part.location = QF::Location(QZ::UniString(sim::paths::utf8(found->file), CC_UTF8));
        return NoError;
    });
}

host_error libpart_register(void* token, ::host_libpart_record* plug_part)
{
    return host_slots::serve(host_slot::libpart_register, token, true, [&](HostSession& session) {
        if (plug_part == nullptr) return APIERR_BADPARS;
        host_libpart_record& part = *own(plug_part);
        const std::optional<std::filesystem::path> file = location_path(part.location);
        if (!file) return APIERR_BADPARS;
        std::int32_t index = 0;
        const host_error answer = session.model().libraries().register_file(*file, part.kind, index);
        if (answer == NoError) part.index = index;
        return answer;
    });
}

// Hands a part's stored parameters out as a new handle of records, in which an array parameter has
// a further handle of its own. Only params is required; a, b and count may be null and are written
// once all records are filled.
host_error libpart_params_get(void* token, std::int32_t libpart_index, double* a, double* b, std::int32_t* count,
                              QWHandle* params)
{
    return host_slots::serve(host_slot::libpart_params_get, token, true, [&](HostSession& session) {
        if (params == nullptr) return APIERR_BADPARS;
        *params = nullptr;
        const part_entry* part = session.model().libraries().part_at(libpart_index);
        if (part == nullptr || part->kind != host_libpart_kind::Object) return APIERR_BADINDEX;
        const std::vector<stored_parameter>& parameters = part->content.parameters;
        // Declared before the guard below, so it is destroyed after it: the guard still needs the
        // records in this memory to find their array handles.
        handle_in_making made(new_handle_of<host_parameter_record>(parameters.size()));
        if (made.get() == nullptr) return APIERR_MEMFULL;
        const std::span<host_parameter_record> records(reinterpret_cast<host_parameter_record*>(*made.get()),
                                                      parameters.size());
        // The array handles of the records filled so far go with the list
        // when a record cannot be filled (or its filling throws).
        struct filled_records {
            std::span<host_parameter_record> records;
            std::size_t count = 0;
            bool handed_over = false;
            ~filled_records()
            {
                if (!handed_over) kill_parameter_handles(records.first(count));
            }
        } filled{records};
        // The guard's own counter drives the loop, so it covers finished records alone. If the
        // third record fails, count is 2 and the first two are released; the failed one holds no
        // array handle.
        for (; filled.count < parameters.size(); ++filled.count) {
            if (!record_from_stored(parameters[filled.count], records[filled.count])) return APIERR_MEMFULL;
        }
        // From here on the array handles belong to the list that the caller receives, so the guard
        // must leave them alone.
        filled.handed_over = true;
        *params = made.release();
        if (a != nullptr) *a = part->content.a;
        if (b != nullptr) *b = part->content.b;
        if (count != nullptr) *count = static_cast<std::int32_t>(parameters.size());
        return NoError;
    });
}

} // namespace

// Checks one plug-in record and converts it to the stored form; record_from_stored goes the other
// way. Type, name and description are checked before the output is reset, so a failure there
// leaves it unchanged, while a later one leaves it partly filled.
bool stored_from_record(const host_parameter_record& record, stored_parameter& parameter)
{
    if (std::find(std::begin(known_parameter_types), std::end(known_parameter_types), record.type) ==
        std::end(known_parameter_types))
        return false;
    const std::optional<std::string> name = field_text(record.name, host_parameter_name_size);
    const std::optional<std::string> description = field_text(record.description, host_parameter_text_units);
    if (!name || name->empty() || !description) return false;
    parameter = stored_parameter{};
    parameter.name = *name;
    parameter.description = *description;
    parameter.type = record.type;
    parameter.flags = record.flags;
    const bool is_text = record.type == host_parameter_type::Text;
    // The marker, together with the type, decides which member of value is read: text, number or
    // array handle.
    switch (record.array_marker) {
    case host_parameter_array::Single:
        if (is_text) {
            const std::optional<std::string> text = field_text(record.value.text, host_parameter_text_units);
            if (!text) return false;
            parameter.text = *text;
        } else {
            // JSON has no infinity or NaN: they would be written as null, which
            // parameter_from_json refuses on the way back.
            if (!std::isfinite(record.value.number)) return false;
            parameter.number = record.value.number;
        }
        return true;
    case host_parameter_array::Array: {
        // Both dimensions must be positive before the casts below, where a negative one would
        // become a huge count.
        if (record.first_dimension < 1 || record.second_dimension < 1) return false;
        parameter.is_array = true;
        parameter.first_dimension = record.first_dimension;
        parameter.second_dimension = record.second_dimension;
        // Widened before multiplying: 50000 by 50000 is 2,500,000,000, too much for a 32-bit
        // signed product.
        const std::size_t count =
            static_cast<std::size_t>(record.first_dimension) * static_cast<std::size_t>(record.second_dimension);
        if (is_text) {
            // Text lengths vary, so the count is checked by finding that many ended texts, not by
            // the handle's size.
            const handle_view<const char16_t> units = view_handle<const char16_t>(record.value.array);
            return units.state == handle_state::ok && split_texts(units.entries, count, parameter.texts);
        }
        const handle_view<const double> numbers = view_handle<const double>(record.value.array);
        // Numbers have a fixed size, so the handle must match exactly: 2 by 3 needs six doubles.
        if (numbers.state != handle_state::ok || numbers.entries.size() != count) return false;
        for (const double number : numbers.entries)
            if (!std::isfinite(number)) return false;
        parameter.numbers.assign(numbers.entries.begin(), numbers.entries.end());
        return true;
    }
    default:
        return false;
    }
}

// Fills a record from the stored form. False means that the array handle could not be made, and
// the record then holds null there, so it owns nothing to release.
bool record_from_stored(const stored_parameter& parameter, host_parameter_record& record)
{
    record.type = parameter.type;
    record.flags = parameter.flags;
    set_field_text(record.name, host_parameter_name_size, parameter.name);
    set_field_text(record.description, host_parameter_text_units, parameter.description);
    const bool is_text = parameter.type == host_parameter_type::Text;
    if (!parameter.is_array) {
        record.array_marker = host_parameter_array::Single;
        if (is_text) set_field_text(record.value.text, host_parameter_text_units, parameter.text);
        else record.value.number = parameter.number;
        return true;
    }
    record.array_marker = host_parameter_array::Array;
    record.first_dimension = parameter.first_dimension;
    record.second_dimension = parameter.second_dimension;
    if (!is_text) {
        record.value.array = new_handle_of<double>(parameter.numbers.size());
        if (record.value.array == nullptr) return false;
        std::copy(parameter.numbers.begin(), parameter.numbers.end(), reinterpret_cast<double*>(*record.value.array));
        return true;
    }
    // Builds the layout that split_texts reads: "ab" and "c" become the five units a, b, 0, c, 0.
    std::u16string units;
    for (const std::string& text : parameter.texts) {
        units += QZ::UniString(text, CC_UTF8).View();
        units += u'\0';
    }
    record.value.array = new_handle_of<char16_t>(units.size());
    if (record.value.array == nullptr) return false;
    std::copy(units.begin(), units.end(), reinterpret_cast<char16_t*>(*record.value.array));
    return true;
}

// Releases the array handles inside the records, not the handle that holds the records. The marker
// must be tested first, because a single value has no handle in that place.
void kill_parameter_handles(std::span<host_parameter_record> records)
{
    for (host_parameter_record& record : records)
        if (record.array_marker == host_parameter_array::Array) kill_handle(record.value.array);
}

// Fills the library-part entries for function_table, which starts with null in every entry, so a
// slot without a line here stays empty for the plug-in.
void put_libpart_slots(std::vector<void*>& table)
{
    put<host_slot::libpart_create>(table, &libpart_create);
    put<host_slot::libpart_section_new>(table, &libpart_section_new);
    put<host_slot::libpart_section_write>(table, &libpart_section_write);
    put<host_slot::libpart_section_end>(table, &libpart_section_end);
    put<host_slot::libpart_section_add>(table, &libpart_section_add);
    put<host_slot::libpart_params_build>(table, &libpart_params_build);
    put<host_slot::libpart_params_get>(table, &libpart_params_get);
    put<host_slot::libpart_details_set>(table, &libpart_details_set);
    put<host_slot::libpart_save>(table, &libpart_save);
    put<host_slot::libpart_search>(table, &libpart_search);
    put<host_slot::libpart_register>(table, &libpart_register);
}

} // namespace QUORVIK_SIM_VERSION_NS
