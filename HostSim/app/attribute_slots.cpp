// Attributes: get by kind and index, search by kind and name, create (a
// material with its texture), the definitions' release, and the attribute
// index of a number.
#include "versioned_slots.hpp"

#include "record_access.hpp"

#include <algorithm>

namespace QUORVIK_SIM_VERSION_NS {
namespace {

// The slots receive the record under its global type, while the code here works with the type of
// the same name in this version's namespace. The cast changes only the type and copies nothing, so
// both types must describe the same memory layout and writes go straight into the caller's record.
host_attribute_record* own(::host_attribute_record* attribute)
{
    return reinterpret_cast<host_attribute_record*>(attribute);
}

std::array<double, 3> colour_of(const host_colour& colour) { return {colour.red, colour.green, colour.blue}; }
host_colour host_colour_of(const std::array<double, 3>& colour) { return {colour[0], colour[1], colour[2]}; }

// Writes the index, the name and the members of the attribute's own kind. The kind in the header
// is not written, because attribute_get found the attribute by that very kind. The switch has no
// default, so a new kind without a case here would return with just its index and name set.
void fill_record(const stored_attribute& attribute, host_attribute_record& record)
{
    record.header.index = static_cast<host_attribute_index>(attribute.index);
    set_field_text(record.header.name, host_attribute_name_size, attribute.name);
    switch (attribute.kind) {
    case attribute_kind::pen:
        record.pen.colour = host_colour_of(attribute.colour);
        record.pen.width = attribute.width;
        break;
    case attribute_kind::layer:
        // Flags leave as exactly 1 or 0, while attribute_of takes any nonzero number as set. A
        // layer created with hidden = 4 therefore reads back as 1.
        record.layer.hidden = attribute.hidden ? 1 : 0;
        record.layer.locked = attribute.locked ? 1 : 0;
        break;
    case attribute_kind::fill:
        // Copies all eight stored bytes, so the record's pattern must have room for at least eight
        // entries.
        std::copy(attribute.pattern.begin(), attribute.pattern.end(), record.fill.pattern);
        break;
    case attribute_kind::material: {
        host_material_attribute& material = record.material;
        material.mode = attribute.mode;
        material.ambient = attribute.ambient;
        material.diffuse = attribute.diffuse;
        material.surface_colour = host_colour_of(attribute.colour);
        material.fill = static_cast<host_attribute_index>(attribute.fill);
        material.shine = attribute.shine;
        // A material without a texture leaves the texture part of the record as the caller passed
        // it.
        if (attribute.texture) {
            // The image's location stays the host's: the record gets none.
            material.texture.flags = attribute.texture->flags;
            material.texture.x_size = attribute.texture->x_size;
            material.texture.y_size = attribute.texture->y_size;
            material.texture.rotation = attribute.texture->rotation;
            set_field_text(material.texture.name, std::size(material.texture.name), attribute.texture->name);
            material.texture.status = attribute.texture->status;
        }
        break;
    }
    }
}

// The attribute that a create record describes; none when it is malformed.
std::optional<stored_attribute> attribute_of(const HostSession& session, const host_attribute_record& record,
                                             attribute_kind kind, const std::string& name)
{
    // The index stays 0 here. The store picks the number, and attribute_create copies it into the
    // record afterwards.
    stored_attribute attribute;
    attribute.kind = kind;
    attribute.name = name;
    switch (kind) {
    case attribute_kind::pen:
        attribute.colour = colour_of(record.pen.colour);
        attribute.width = record.pen.width;
        break;
    case attribute_kind::layer:
        attribute.hidden = record.layer.hidden != 0;
        attribute.locked = record.layer.locked != 0;
        break;
    case attribute_kind::fill:
        // The length comes from the record's array this time, so that array must not be longer
        // than the eight bytes of the stored pattern.
        std::copy(std::begin(record.fill.pattern), std::end(record.fill.pattern), attribute.pattern.begin());
        break;
    case attribute_kind::material: {
        const host_material_attribute& material = record.material;
        attribute.mode = material.mode;
        attribute.ambient = material.ambient;
        attribute.diffuse = material.diffuse;
        attribute.colour = colour_of(material.surface_colour);
        attribute.fill = static_cast<std::int32_t>(material.fill);
        attribute.shine = material.shine;
        const std::optional<std::string> texture_name =
            field_text(material.texture.name, std::size(material.texture.name));
        // An unreadable texture name makes the whole material malformed, which attribute_create
        // answers with APIERR_BADPARS. An unreadable name of the attribute itself is answered with
        // APIERR_BADNAME before this function is called.
        if (!texture_name) return std::nullopt;
        const std::optional<std::filesystem::path> image = location_path(material.texture.image);
        // Either a name or an image is enough to make a texture. A name alone gives a texture with
        // an empty file, an image alone gives one with an empty name, and with neither of them the
        // material is stored without a texture, whatever its sizes and flags say.
        if (!texture_name->empty() || image) {
            stored_texture texture;
            texture.name = *texture_name;
            texture.file = image ? session.model().libraries().path_text(*image) : std::string();
            texture.flags = material.texture.flags;
            texture.x_size = material.texture.x_size;
            texture.y_size = material.texture.y_size;
            texture.rotation = material.texture.rotation;
            texture.status = material.texture.status;
            attribute.texture = std::move(texture);
        }
        break;
    }
    }
    return attribute;
}

// The kind and the index in the header are the input, and the rest of the record is the output. On
// an error nothing in the record has been changed, because fill_record runs only after the
// attribute was found.
host_error attribute_get(void* token, ::host_attribute_record* plug_record)
{
    // serve asks the fault plan and checks the token before this body runs, so the record is not
    // looked at when either of them already decides the answer.
    return host_slots::serve(host_slot::attribute_get, token, true, [&](HostSession& session) {
        if (plug_record == nullptr) return APIERR_BADPARS;
        host_attribute_record& record = *own(plug_record);
        const std::optional<attribute_kind> kind = attribute_kind_of(record.header.kind);
        if (!kind) return APIERR_BADPARS;
        const stored_attribute* found =
            session.model().attributes().get(*kind, static_cast<std::int32_t>(record.header.index));
        if (found == nullptr) return APIERR_BADINDEX;
        fill_record(*found, record);
        return NoError;
    });
}

// Finds the index that belongs to a kind and a name. Only the index is written back, so a caller
// who wants the attribute's other values passes the same record to attribute_get next.
host_error attribute_search(void* token, ::host_attribute_record* plug_record)
{
    return host_slots::serve(host_slot::attribute_search, token, true, [&](HostSession& session) {
        if (plug_record == nullptr) return APIERR_BADPARS;
        host_attribute_record& record = *own(plug_record);
        const std::optional<attribute_kind> kind = attribute_kind_of(record.header.kind);
        if (!kind) return APIERR_BADPARS;
        const std::optional<std::string> name = field_text(record.header.name, host_attribute_name_size);
        // An unreadable name, an empty name and a name that no attribute of the kind has all give
        // the same APIERR_BADNAME.
        if (!name || name->empty()) return APIERR_BADNAME;
        const stored_attribute* found = session.model().attributes().search(*kind, *name);
        if (found == nullptr) return APIERR_BADNAME;
        record.header.index = static_cast<host_attribute_index>(found->index);
        return NoError;
    });
}

// Checks the record in steps, turns it into a stored attribute and hands that to the store, which
// decides about duplicates and the new index. The answer of the store is passed on unchanged.
host_error attribute_create(void* token, ::host_attribute_record* plug_record, ::host_attribute_defs_record* defs)
{
    static_cast<void>(defs);   // the definitions of the kinds made here are empty
    return host_slots::serve(host_slot::attribute_create, token, true, [&](HostSession& session) {
        if (plug_record == nullptr) return APIERR_BADPARS;
        host_attribute_record& record = *own(plug_record);
        const std::optional<attribute_kind> kind = attribute_kind_of(record.header.kind);
        if (!kind) return APIERR_BADPARS;
        const std::optional<std::string> name = field_text(record.header.name, host_attribute_name_size);
        // An empty name passes this test, unlike in attribute_search. It is left to the store's
        // create, which answers it with APIERR_BADNAME.
        if (!name) return APIERR_BADNAME;
        std::optional<stored_attribute> attribute = attribute_of(session, record, *kind, *name);
        if (!attribute) return APIERR_BADPARS;
        std::int32_t index = 0;
        const host_error answer = session.model().attributes().create(std::move(*attribute), index);
        // The index is written on success only, so a refused create leaves the caller's record as
        // it was.
        if (answer == NoError) record.header.index = static_cast<host_attribute_index>(index);
        return answer;
    });
}

// This function has no token parameter, so serve is told not to check one. It still needs an
// active session and can still be given an injected error by the fault plan.
host_error attribute_defs_dispose(::host_attribute_defs_record* plug_defs)
{
    return host_slots::serve(host_slot::attribute_defs_dispose, nullptr, false, [&](HostSession&) {
        if (plug_defs == nullptr) return APIERR_BADPARS;
        auto& defs = *reinterpret_cast<host_attribute_defs_record*>(plug_defs);
        // Each handle of the record is released separately, so a handle added to the definitions
        // needs a line of its own here.
        kill_handle(defs.fill_lines);
        kill_handle(defs.material_parameters);
#if QUORVIK_HOST_VERSION >= 25
        kill_handle(defs.custom_data);
#endif
        return NoError;
    });
}

// The host's attribute index of a number is the number itself; negative
// numbers name no attribute.
host_error attribute_index_make(void* token, std::int32_t number, host_attribute_index* index)
{
    return host_slots::serve(host_slot::attribute_index_make, token, true, [&](HostSession&) {
        // 0 passes, although the store's index spaces begin at 1. Nothing is written when the
        // number is refused.
        if (index == nullptr || number < 0) return APIERR_BADPARS;
        *index = static_cast<host_attribute_index>(number);
        return NoError;
    });
}

host_error attribute_index_value(void* token, host_attribute_index index, std::int32_t* number)
{
    return host_slots::serve(host_slot::attribute_index_value, token, true, [&](HostSession&) {
        // The range is tested before the cast, since a larger index has no std::int32_t of the
        // same value: 2147483647 still passes and 2147483648 does not.
        if (number == nullptr || index > static_cast<host_attribute_index>(INT32_MAX)) return APIERR_BADPARS;
        *number = static_cast<std::int32_t>(index);
        return NoError;
    });
}

} // namespace

// The functions above sit in an unnamed namespace, so this table is how they are reached from
// other code. The slot named in each line must be the one that the function hands to serve, or the
// fault plan and the token message would speak of a different function.
void put_attribute_slots(std::vector<void*>& table)
{
    put<host_slot::attribute_get>(table, &attribute_get);
    put<host_slot::attribute_search>(table, &attribute_search);
    put<host_slot::attribute_create>(table, &attribute_create);
    put<host_slot::attribute_defs_dispose>(table, &attribute_defs_dispose);
    put<host_slot::attribute_index_make>(table, &attribute_index_make);
    put<host_slot::attribute_index_value>(table, &attribute_index_value);
}

} // namespace QUORVIK_SIM_VERSION_NS
