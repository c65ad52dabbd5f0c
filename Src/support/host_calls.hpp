// Named wrappers of the host calls the plug-in makes, and the plug-in's own
// view of its module (location, resource module, host token).
#pragma once

#include "host/attribute_records.hpp"
#include "host/dialogs.hpp"
#include "host/element_records.hpp"
#include "host/function_table.hpp"
#include "host/file_system.hpp"
#include "host/geometry_records.hpp"
#include "host/libpart_records.hpp"
#include "host/library_records.hpp"
#include "host/records.hpp"
#include "host/resources.hpp"
#include "support/edge_guard.hpp"

#include <cstdint>
#include <new>
#include <span>
#include <type_traits>

// The token that entry_initialize received; null outside initialize..free_data.
void* host_token();
void host_token_set(void* token);

// The location of the plug-in file, or APIERR_NOTINIT before the module is known.
host_error host_own_location_get(QF::Location* location);
// The resource module from which dialogs, string lists and icons are read;
// set while the module is loaded.
QH::Module host_resource_module_get();
void host_resource_module_set(QH::Module module);

// The host's formatter into a record's UTF-16 name field. The host answers
// no units when it could not format the name (out of memory, say); that
// throws, so that no record goes on unnamed without a word.
template <class... Args>
void host_format_name(std::span<char16_t> field, const char* format, const Args&... args)
{
    if (QZ::snuprintf(field.data(), field.size(), format, args...) <= 0)
        throw plugin_failure(APIERR_GENERAL, "a name could not be formatted");
}

// Shows a message to the user; the text is shown as it stands (flag 1: plain).
// Never throws, so that the guards can report from their noexcept frames: a
// format the host's memory cannot hold answers APIERR_MEMFULL.
host_error host_report_write(std::int32_t flag, const char* text) noexcept;

host_error host_menu_register(std::int16_t menu_id, std::int16_t prompt_id, std::int32_t value, std::int32_t flags);
host_error host_menu_handler_install(std::int16_t menu_id, MenuCommandHandler_fn handler);
host_error host_env_request(std::uint32_t code, void* first, void* second, void* third = nullptr);
host_error host_env_get_application_info(host_application_info* info);

// Binds a dialog item as the host's attribute chooser of the given kind
// ('SUCC'): 0 pen, 1 background pen, 2 fill, 17 surface, 18 layer.
host_error host_ui_setup_attribute_control(std::uint32_t kind, std::int16_t dialog_id, std::int16_t item);

// One item (from 1) of a string list of the plug-in's resources.
host_error host_resource_string_get(QZ::UniString* text, std::int32_t res_id, std::int32_t index);

// Runs `body` (a callable answering host_error) once, before the call returns,
// as one undoable step titled `title`; answers the body's result. Elements can
// be created only inside such a step. An exception of the body stays on the
// plug-in's side: it answers APIERR_MEMFULL for exhausted memory and
// APIERR_COMMANDFAILED for anything else.
template <class Body>
host_error QLAPI_CallUndoableCommand(const QZ::UniString& title, Body&& body);

// Elements. A record is zero-filled, typed, filled with the defaults of its
// type, set, and created; the memo's handles are the memo's from the defaults
// on, and host_element_memo_dispose kills all of them (also the array handles
// inside its parameter records).
host_error host_element_type_set(host_element_record* element, std::int32_t type_id);
host_error host_element_defaults_get(host_element_record* element, host_element_memo* memo);
// 0, APIERR_NEEDSUNDOSCOPE outside an undoable command, APIERR_IRREGULARPOLY
// for a mesh outline that is not a simple closed polygon, or another error.
host_error QLAPI_Element_Create(host_element_record* element, const host_element_memo* memo);
host_error host_element_memo_dispose(host_element_memo* memo);

// Library parts. QLAPI_LibPart_Create opens a new part in the folder of the
// record's location; its sections are written (new, write..., end) or added
// whole, and host_libpart_save finishes it, leaving its index in the record.
host_error QLAPI_LibPart_Create(host_libpart_record* part);
host_error host_libpart_section_new(const host_libpart_section_header* header);
// Appends `length` bytes of 8-bit text to the open section.
host_error host_libpart_section_write(std::int32_t length, const char* text);
host_error host_libpart_section_end();
// Adds a section whole: the content handle is read, not taken.
host_error host_libpart_section_add(const host_libpart_section_header* header, QWHandle content,
                                    const QZ::UniString* text);
// Turns a handle of host_parameter_record into the part's parameter data, a
// new handle in *data that the caller kills. The records and the array
// handles in them are read, not taken: the caller kills them. The reserved
// pointers are null.
host_error host_libpart_params_build(const host_libpart_record* part, QWHandle params, double* a, double* b,
                                     void* reserved1, QWHandle* data, void* reserved2);
// The parameter list of a saved or shipped part: a new handle of
// host_parameter_record (into a memo's params, which then owns it) and its
// count; A and B are the part's default size.
host_error host_libpart_params_get(std::int32_t libpart_index, double* a, double* b, std::int32_t* count,
                                   QWHandle* params);
host_error host_libpart_details_set(const host_libpart_record* part, QWHandle data,
                                    const host_libpart_details_record* details);
host_error host_libpart_save(host_libpart_record* part);
// Finds a part of the record's name among the project's libraries: its index
// into the record, and its file location into *part->location when set.
host_error host_libpart_search(host_libpart_record* part);
// Makes the file at the record's location known as a part of the record's kind.
host_error host_libpart_register(host_libpart_record* part);

// Attributes, by the record's kind and its index (get) or name (search).
host_error host_attribute_get(host_attribute_record* attribute);
// 0 and the index in the record, or an error when there is none of that name.
host_error host_attribute_search(host_attribute_record* attribute);
// A new attribute of the record's kind and name; its index in the record.
// The definitions may be null.
host_error host_attribute_create(host_attribute_record* attribute, host_attribute_defs_record* defs);
host_error host_attribute_defs_dispose(host_attribute_defs_record* defs);
// The attribute index of a plain number, and back; 0 when the host cannot say.
host_attribute_index host_attribute_index_make(std::int32_t number);
std::int32_t host_attribute_index_value(host_attribute_index index);

// Environment requests.
// 'GLIB': the project's libraries; with `index` set also the index of the
// library the plug-in writes into (none: -1).
host_error host_env_get_libraries(QZ::Array<API_LibraryInfo>* libraries, std::int32_t* index);
// 'SLIB': the list becomes the project's libraries.
host_error host_env_set_libraries(const QZ::Array<API_LibraryInfo>* libraries);
// 'ALIB': the folder becomes one of the project's libraries.
host_error host_env_add_library(const QF::Location* folder);
// 'OWLP': while on, a new part replaces a saved part of the same name.
host_error host_env_set_libpart_overwrite(bool overwrite);
// 'CFIL': copies the files into the folder under their own names; *overwrite
// replaces files of the same name.
host_error host_env_copy_files(const QF::Location* folder, const QZ::Array<QF::Location>* files, bool* overwrite);
// 0x4753544F: the storeys; the caller kills list->storeys. Option 0.
host_error host_env_get_storeys(host_storey_list* list, std::int32_t option);

// Geometry requests.
// 'REPO': splits a polygon that is not simple into simple pieces: a count and
// a new handle of API_RegularizedPoly in *pieces (the caller disposes every
// piece with host_geometry_dispose_polygon and kills the handle).
host_error host_geometry_regularize_polygon(const API_RegularizedPoly* polygon, std::int32_t* count,
                                            QWHandle* pieces);
// 'DRPL': kills the handles of one piece.
host_error host_geometry_dispose_polygon(API_RegularizedPoly* piece);

namespace host_calls_detail {

host_error call_undoable_command(const QZ::UniString& title, host_undoable_body_fn body, void* context);

template <class Body>
host_error run_undoable_body(void* context) noexcept
{
    return guarded("QLAPI_CallUndoableCommand()", *static_cast<Body*>(context));
}

} // namespace host_calls_detail

template <class Body>
host_error QLAPI_CallUndoableCommand(const QZ::UniString& title, Body&& body)
{
    using body_type = std::remove_reference_t<Body>;
    return host_calls_detail::call_undoable_command(title, &host_calls_detail::run_undoable_body<body_type>,
                                                    const_cast<void*>(static_cast<const void*>(&body)));
}
