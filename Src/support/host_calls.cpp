// Named wrappers of the host calls.
#include "support/host_calls.hpp"

#include "support/host_table.hpp"
#include "support/platform.hpp"

namespace {

// Returns the variable by reference, so host_token and host_token_set work on one slot. It starts
// as null, and null is what the host calls pass on while no token is set.
void*& token()
{
    static void* value = nullptr;
    return value;
}

// Shares one slot between getter and setter in the same way. It reads NoModule until
// host_resource_module_set runs, so that call has to come before host_resource_string_get.
QH::Module& resource_module()
{
    static QH::Module module = QH::NoModule;
    return module;
}

} // namespace

void* host_token() { return token(); }
void host_token_set(void* value) { token() = value; }

QH::Module host_resource_module_get() { return resource_module(); }
void host_resource_module_set(QH::Module module) { resource_module() = module; }

// *location is left untouched when the module's file name is empty, so the caller has to check the
// result before using it. The name is read as UTF-8.
host_error host_own_location_get(QF::Location* location)
{
    const std::string_view file = platform::module_file_name();
    if (file.empty()) return APIERR_NOTINIT;
    *location = QF::Location(QZ::UniString(file, CC_UTF8));
    return location->GetStatus();
}

// Only bad_alloc is turned into an error code; any other exception leaving the try block would end
// the program, because the function is noexcept.
host_error host_report_write(std::int32_t flag, const char* text) noexcept
{
    // The host's report call takes a format and printf-style arguments; a text
    // of the plug-in's goes in as the argument of "%s", so that it is never
    // read as a format.
    try {
        const QZ::UniString format("%s", CC_Default);
        return host_call<host_slot::report_write>(host_token(), flag, &format, text);
    } catch (const std::bad_alloc&) {
        return APIERR_MEMFULL;
    }
}

host_error host_menu_register(std::int16_t menu_id, std::int16_t prompt_id, std::int32_t value, std::int32_t flags)
{
    return host_call<host_slot::menu_register>(menu_id, prompt_id, value, flags);
}

host_error host_menu_handler_install(std::int16_t menu_id, MenuCommandHandler_fn handler)
{
    return host_call<host_slot::menu_handler_install>(host_token(), menu_id, handler);
}

// The environment wrappers below go through here: code decides what the three untyped pointers
// mean. The compiler cannot check them, so a typed wrapper has to pass its pointers in the order
// the request expects.
host_error host_env_request(std::uint32_t code, void* first, void* second, void* third)
{
    return host_call<host_slot::env_request>(host_token(), code, first, second, third);
}

host_error host_env_get_application_info(host_application_info* info)
{
    return host_env_request(host_request::ApplicationInfo, info, nullptr);
}

host_error host_ui_setup_attribute_control(std::uint32_t kind, std::int16_t dialog_id, std::int16_t item)
{
    host_attribute_control_record control{};
    control.kind = kind;
    control.dialog_id = dialog_id;
    control.item = item;
    return host_env_request(host_request::SetupAttributeControl, &control, nullptr);
}

host_error host_resource_string_get(QZ::UniString* text, std::int32_t res_id, std::int32_t index)
{
    return QHGetIndString_ParamAdapter(text, res_id, index, host_resource_module_get());
}

namespace host_calls_detail {

// body is a plain function and context its only state: QLAPI_CallUndoableCommand passes
// run_undoable_body and the address of the caller's callable. The callable is not copied, so it
// has to live until this call returns.
host_error call_undoable_command(const QZ::UniString& title, host_undoable_body_fn body, void* context)
{
    return host_call<host_slot::call_undoable_command>(host_token(), &title, body, context);
}

} // namespace host_calls_detail

host_error host_element_type_set(host_element_record* element, std::int32_t type_id)
{
    return host_call<host_slot::element_type_set>(host_token(), element, type_id);
}

// The defaults can leave handles in the memo, so it is best held by an element_memo_owner, which
// disposes of them on an early return too.
host_error host_element_defaults_get(host_element_record* element, host_element_memo* memo)
{
    return host_call<host_slot::element_defaults_get>(host_token(), element, memo);
}

// The memo is passed as const and remains the caller's whether or not the creation succeeds, so it
// still has to be disposed of afterwards.
host_error QLAPI_Element_Create(host_element_record* element, const host_element_memo* memo)
{
    return host_call<host_slot::element_create>(host_token(), element, memo);
}

host_error host_element_memo_dispose(host_element_memo* memo)
{
    return host_call<host_slot::element_memo_dispose>(memo);
}

host_error QLAPI_LibPart_Create(host_libpart_record* part)
{
    return host_call<host_slot::libpart_create>(host_token(), part);
}

// Neither this call nor host_libpart_section_write names a part or section; the text goes to
// whichever section is open. The calls for one section must therefore not be interleaved with
// those for another.
host_error host_libpart_section_new(const host_libpart_section_header* header)
{
    return host_call<host_slot::libpart_section_new>(header);
}

host_error host_libpart_section_write(std::int32_t length, const char* text)
{
    return host_call<host_slot::libpart_section_write>(length, text);
}

host_error host_libpart_section_end() { return host_call<host_slot::libpart_section_end>(host_token()); }

host_error host_libpart_section_add(const host_libpart_section_header* header, QWHandle content,
                                    const QZ::UniString* text)
{
    return host_call<host_slot::libpart_section_add>(host_token(), header, content, text);
}

host_error host_libpart_params_build(const host_libpart_record* part, QWHandle params, double* a, double* b,
                                     void* reserved1, QWHandle* data, void* reserved2)
{
    return host_call<host_slot::libpart_params_build>(host_token(), part, params, a, b, reserved1, data, reserved2);
}

// memo_params_get passes a fresh null handle here and moves it into the memo afterwards, so that a
// handle left there by the defaults is killed rather than overwritten and leaked.
host_error host_libpart_params_get(std::int32_t libpart_index, double* a, double* b, std::int32_t* count,
                                   QWHandle* params)
{
    return host_call<host_slot::libpart_params_get>(host_token(), libpart_index, a, b, count, params);
}

host_error host_libpart_details_set(const host_libpart_record* part, QWHandle data,
                                    const host_libpart_details_record* details)
{
    return host_call<host_slot::libpart_details_set>(host_token(), part, data, details);
}

host_error host_libpart_save(host_libpart_record* part)
{
    return host_call<host_slot::libpart_save>(host_token(), part);
}

host_error host_libpart_search(host_libpart_record* part)
{
    return host_call<host_slot::libpart_search>(host_token(), part);
}

host_error host_libpart_register(host_libpart_record* part)
{
    return host_call<host_slot::libpart_register>(host_token(), part);
}

host_error host_attribute_get(host_attribute_record* attribute)
{
    return host_call<host_slot::attribute_get>(host_token(), attribute);
}

host_error host_attribute_search(host_attribute_record* attribute)
{
    return host_call<host_slot::attribute_search>(host_token(), attribute);
}

host_error host_attribute_create(host_attribute_record* attribute, host_attribute_defs_record* defs)
{
    return host_call<host_slot::attribute_create>(host_token(), attribute, defs);
}

host_error host_attribute_defs_dispose(host_attribute_defs_record* defs)
{
    return host_call<host_slot::attribute_defs_dispose>(defs);
}

// The local is returned only on success, so a value written before a failure is dropped. Callers
// should test for 0 before storing the index in a record.
host_attribute_index host_attribute_index_make(std::int32_t number)
{
    host_attribute_index index = 0;
    if (host_call<host_slot::attribute_index_make>(host_token(), number, &index) != NoError) return 0;
    return index;
}

std::int32_t host_attribute_index_value(host_attribute_index index)
{
    std::int32_t number = 0;
    if (host_call<host_slot::attribute_index_value>(host_token(), index, &number) != NoError) return 0;
    return number;
}

host_error host_env_get_libraries(QZ::Array<API_LibraryInfo>* libraries, std::int32_t* index)
{
    return host_env_request(host_request::GetLibraries, libraries, index);
}

// The cast only fits the const list to the untyped request pointer; the wrapper itself writes
// nothing through it.
host_error host_env_set_libraries(const QZ::Array<API_LibraryInfo>* libraries)
{
    return host_env_request(host_request::SetLibraries, const_cast<QZ::Array<API_LibraryInfo>*>(libraries), nullptr);
}

host_error host_env_add_library(const QF::Location* folder)
{
    return host_env_request(host_request::AddLibrary, const_cast<QF::Location*>(folder), nullptr);
}

// Passes the address of the by-value parameter, which is valid only during this call; a change
// made through it would not reach the caller.
host_error host_env_set_libpart_overwrite(bool overwrite)
{
    return host_env_request(host_request::LibPartOverwrite, &overwrite, nullptr);
}

host_error host_env_copy_files(const QF::Location* folder, const QZ::Array<QF::Location>* files, bool* overwrite)
{
    return host_env_request(host_request::CopyFiles, const_cast<QF::Location*>(folder),
                            const_cast<QZ::Array<QF::Location>*>(files), overwrite);
}

host_error host_env_get_storeys(host_storey_list* list, std::int32_t option)
{
    return host_env_request(host_request::Storeys, list, &option);
}

// The geometry requests share one slot and are told apart by their code. The pieces have to be
// released in order, host_geometry_dispose_polygon for each one and then the handle that holds
// them; the reverse would lose the handles inside the pieces.
host_error host_geometry_regularize_polygon(const API_RegularizedPoly* polygon, std::int32_t* count,
                                            QWHandle* pieces)
{
    return host_call<host_slot::geometry_request>(host_token(), host_request::RegularizePolygon,
                                                  const_cast<API_RegularizedPoly*>(polygon), count, pieces);
}

// This request has no count or piece list to hand back, hence the two nulls in the shared slot's
// last arguments.
host_error host_geometry_dispose_polygon(API_RegularizedPoly* piece)
{
    return host_call<host_slot::geometry_request>(host_token(), host_request::DisposeRegularizedPolygon, piece,
                                                  nullptr, nullptr);
}
