/*
 * These slots let a plug-in register menus and their handlers, write reports and run undoable
 * commands. Each wraps its work in serve under its own slot constant and keeps the outcome in the
 * HostSession: menus, handlers, reports and the title of the running command. Text arrives as
 * UniString or from the module's string lists and is turned into UTF-8 before it is stored.
 */
#include "common_slots.hpp"

#include "menu_text.hpp"
#include "host/uni_string.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace host_slots {

// The code goes through an unsigned type so that a negative one shows its 32 bits: -1 gives
// 0xFFFFFFFF. With its end mark the text takes 11 of the 16 characters.
std::string code_text(host_error code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(code)));
    return text;
}

std::string utf8_of(const QZ::UniString* text)
{
    if (text == nullptr) return {};
    const QZ::HostString utf8 = text->ToCStr(CC_UTF8);
    return std::string(utf8.data(), utf8.size());
}

// None means that the string could not be read, which differs from a string that is there but
// empty.
std::optional<std::string> module_string(QH::Module module, std::int32_t list_id, std::int32_t index)
{
    QZ::UniString text;
    if (QHGetIndString_ParamAdapter(&text, list_id, index, module) != NoError) return std::nullopt;
    return utf8_of(&text);
}

namespace {

// printf-style formatting of the plug-in's report; a format the C library
// refuses gives the format itself, so the report is not lost.
std::string format_report(const char* format, std::va_list args)
{
    // Formatting uses up an argument list, so the measuring pass and the writing pass each work on
    // a copy.
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) return format;
    // The measured length leaves out the closing zero, hence the one extra character.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::va_list write;
    va_copy(write, args);
    std::vsnprintf(buffer.data(), buffer.size(), format, write);
    va_end(write);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace

host_error menu_register(std::int16_t menu_id, std::int16_t prompt_id, std::int32_t value, std::int32_t flags)
{
    return serve(host_slot::menu_register, nullptr, false, [&](HostSession& session) {
        // A menu needs its item text; the prompt is shown when there is one.
        const std::optional<std::string> title = module_string(session.resource_module, menu_id, 1);
        const std::optional<std::string> item = module_string(session.resource_module, menu_id, 2);
        if (!title || !item) return APIERR_BADID;
        const menu_item_text parts = split_menu_item_text(*item);
        registered_menu menu;
        // Ids above 32767 arrive as negative numbers; the cast restores them, so -1 becomes 65535.
        // menu_handler_install casts the same way, which lets the two be matched by id.
        menu.id = static_cast<std::uint16_t>(menu_id);
        menu.prompt_id = prompt_id;
        menu.value = value;
        menu.flags = flags;
        menu.title = *title;
        menu.text = parts.text;
        menu.icon = parts.icon;
        menu.marks = parts.marks;
        menu.prompt = module_string(session.resource_module, prompt_id, 1).value_or(std::string());
        session.menus.push_back(std::move(menu));
        return NoError;
    });
}

host_error menu_handler_install(void* token, std::int16_t menu_id, MenuCommandHandler_fn handler)
{
    return serve(host_slot::menu_handler_install, token, true, [&](HostSession& session) {
        if (handler == nullptr) return APIERR_BADPARS;
        // A second handler for the same menu replaces the first.
        session.handlers[static_cast<std::uint16_t>(menu_id)] = handler;
        return NoError;
    });
}

host_error report_write(void* token, std::int32_t flag, const QZ::UniString* format, ...)
{
    std::va_list args;
    va_start(args, format);
    // The answer is held back so that va_end runs before the function returns. The body uses the
    // list by reference, so it has to run before that.
    const host_error answer = serve(host_slot::report_write, token, true, [&](HostSession& session) {
        if (format == nullptr) return APIERR_BADPARS;
        static_cast<void>(flag);   // how the message is shown; the stand-in shows all alike
        const std::string utf8 = utf8_of(format);
        std::string text = format_report(utf8.c_str(), args);
        std::cerr << "report: " << text << '\n';
        session.reports.push_back(std::move(text));
        return NoError;
    });
    va_end(args);
    return answer;
}

// Runs the body at once and returns its answer as the slot's own. A command started while another
// is running is refused with APIERR_NESTING.
host_error call_undoable_command(void* token, const QZ::UniString* title, host_undoable_body_fn body, void* context)
{
    return serve(host_slot::call_undoable_command, token, true, [&](HostSession& session) {
        if (body == nullptr) return APIERR_BADPARS;
        if (session.current_command) return APIERR_NESTING;
        // The title stays current for exactly the body's run, on every path out.
        struct command_scope {
            HostSession& session;
            ~command_scope() { session.current_command.reset(); }
        } scope{session};
        // A null title gives an empty text, which still counts as a running command.
        session.current_command = utf8_of(title);
        return body(context);
    });
}

} // namespace host_slots
