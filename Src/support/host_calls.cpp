// Named wrappers of the host calls.
#include "host_calls.hpp"

#include "host_table.hpp"
#include "platform.hpp"

namespace {

void*& token()
{
    static void* value = nullptr;
    return value;
}

} // namespace

void* host_token() { return token(); }
void host_token_set(void* value) { token() = value; }

host_error host_own_location_get(QF::Location* location)
{
    const std::string_view file = platform::module_file_name();
    if (file.empty()) return APIERR_NOTINIT;
    *location = QF::Location(QZ::UniString(file, CC_UTF8));
    return location->GetStatus();
}

host_error host_report_write(std::int32_t flag, const char* text)
{
    // The host's report call takes a format and printf-style arguments; a text
    // of the plug-in's goes in as the argument of "%s", so that it is never
    // read as a format.
    const QZ::UniString format("%s", CC_Default);
    return host_call<host_slot::report_write>(host_token(), flag, &format, text);
}

host_error host_menu_register(std::int16_t menuId, std::int16_t promptId, std::int32_t value, std::int32_t flags)
{
    return host_call<host_slot::menu_register>(menuId, promptId, value, flags);
}

host_error host_menu_handler_install(std::int16_t menuId, MenuCommandHandler_fn handler)
{
    return host_call<host_slot::menu_handler_install>(host_token(), menuId, handler);
}

host_error host_env_request(std::uint32_t code, void* first, void* second)
{
    return host_call<host_slot::env_request>(host_token(), code, first, second);
}

host_error host_env_get_application_info(host_application_info* info)
{
    return host_env_request(host_request::ApplicationInfo, info, nullptr);
}

host_error host_ui_setup_attribute_control(std::uint32_t kind, std::int16_t dialogId, std::int16_t item)
{
    host_attribute_control_record control{};
    control.kind = kind;
    control.dialog_id = dialogId;
    control.item = item;
    return host_env_request(host_request::SetupAttributeControl, &control, nullptr);
}

host_error host_resource_string_get(QZ::UniString* text, std::int32_t resId, std::int32_t index)
{
    return QHGetIndString_ParamAdapter(text, resId, index, host_resource_module_get());
}
