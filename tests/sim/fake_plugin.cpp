// A tiny plug-in for the stand-in host's tests: the two exports, one menu
// (32501), and a handler that calls the host functions and reports what they
// answered, one report per call. Its string lists and identity are compiled
// from fake_resources/ as the plug-in's are.
#include "host/export_record.hpp"
#include "host/function_table.hpp"
#include "host/memory.hpp"
#include "host/records.hpp"
#include "sim/platform.hpp"
#include "host/uni_string.hpp"

#include <array>
#include <cstring>

namespace {

std::array<void*, host_build::function_table_entries> table{};
void* token = nullptr;
host_error register_appl = NoError;   // what 'APPL' answered before initialize


// The slot picks both the table entry and the function type it is cast to, so the two cannot drift
// apart. An empty entry answers APIERR_NOTSUPPORTED instead of being called. The arguments are
// passed by value with the types given, which is why callers spell out the integer widths.
template <host_slot S, class... Args>
host_error call(Args... args)
{
    void* entry = table[static_cast<std::size_t>(S)];
    if (entry == nullptr) return APIERR_NOTSUPPORTED;
    return reinterpret_cast<typename host_slot_signature<S>::type>(entry)(args...);
}

template <class... Args>
void report(const char* format, Args... args)
{
    const QZ::UniString text(format, CC_UTF8);
    call<host_slot::report_write>(token, std::int32_t{1}, &text, args...);
}

// The codes are negative as signed numbers; %08X needs them unsigned.
unsigned bits(host_error code) { return static_cast<unsigned>(code); }

// The answer 7 is no host code, so seeing it in the report shows that the host passes the body's
// own answer through.
host_error count_run(void* context)
{
    ++*static_cast<int*>(context);
    return 7;
}

// Opens a second undoable command from inside the first with the same counter: if the host refuses
// the inner one, count_run is not reached and the handler's total stays at 1 instead of 2.
host_error nested_run(void* context)
{
    const QZ::UniString inner("Inner", CC_UTF8);
    return call<host_slot::call_undoable_command>(token, &inner, &count_run, context);
}

host_error handler(const host_menu_params* params)
{
    host_application_info info{};
    const host_error appl = call<host_slot::env_request>(token, host_request::ApplicationInfo, &info, nullptr, nullptr);
    report("pick %u language %s appl 0x%08X before 0x%08X", unsigned{params->menu_id},
           info.language.ToCStr().c_str(), bits(appl), bits(register_appl));

    int runs = 0;
    const QZ::UniString title("Fake command", CC_UTF8);
    const host_error undoable = call<host_slot::call_undoable_command>(token, &title, &count_run, &runs);
    const host_error nested = call<host_slot::call_undoable_command>(token, &title, &nested_run, &runs);
    report("undoable %d nested 0x%08X runs %d", undoable, bits(nested), runs);

    host_attribute_control_record control{};
    control.kind = 18;
    control.dialog_id = 32502;
    control.item = 7;
    const host_error succ = call<host_slot::env_request>(token, host_request::SetupAttributeControl, &control, nullptr, nullptr);
    const host_error folder = call<host_slot::env_request>(token, host_request::SpecialFolder, nullptr, nullptr, nullptr);
    // The address of a local variable serves as a token the host never gave out; the rest of the
    // request equals the first one, so the token alone decides the answer.
    int stranger = 0;
    const host_error wrong = call<host_slot::env_request>(static_cast<void*>(&stranger),
                                                          host_request::ApplicationInfo, &info, nullptr, nullptr);
    report("succ 0x%08X folder 0x%08X wrong token 0x%08X", bits(succ), bits(folder), bits(wrong));

    void* block = QZ::MemoryManager::Allocate(64);
    // The block is freed after the report, which still looks at the pointer. 65001 is the code
    // page number of UTF-8.
    report("memory %s utf8 %s", block != nullptr ? "served" : "refused",
           sim::platform::code_page_valid(65001) ? "valid" : "invalid");
    QZ::MemoryManager::Free(block);
    return NoError;
}

// Runs before initialize, while the token is still null. The answer to the request is kept for the
// handler to report later and does not stop the menu from being registered. The table must already
// be filled, or both calls answer APIERR_NOTSUPPORTED.
host_error register_interface()
{
    host_application_info info{};
    register_appl = call<host_slot::env_request>(token, host_request::ApplicationInfo, &info, nullptr, nullptr);
    return call<host_slot::menu_register>(std::int16_t{32501}, std::int16_t{32511}, std::int32_t{0}, std::int32_t{3});
}

// The token is stored first because the installation already passes it, and so do the handler's
// later calls.
host_error initialize(void* host_token)
{
    token = host_token;
    return call<host_slot::menu_handler_install>(token, std::int16_t{32501}, &handler);
}

host_error free_data()
{
    token = nullptr;
    return NoError;
}

// Answers 0 when memory runs out, so that a failing memory manager shows.
std::int32_t check_environment(host_env_record* environment)
{
    try {
        environment->name = QZ::UniString("Fake", CC_UTF8);
        environment->description = QZ::UniString("A fake plug-in", CC_UTF8);
        return 1;
    } catch (...) {
        return 0;
    }
}

} // namespace

extern "C" {

// Clearing the record first leaves fields not set here at zero. The explicit visibility exports
// the symbol even when the library is built with hidden symbols.
__attribute__((visibility("default"))) void GetExportedFuncAddrs(host_export_record* record)
{
    *record = host_export_record{};
    record->version_word = host_build::version_word;
    record->check_environment = &check_environment;
    record->register_interface = &register_interface;
    record->initialize = &initialize;
    record->free_data = &free_data;
    record->host_version_number = host_build::host_version_number;
}

__attribute__((visibility("default"))) host_error SetImportedFuncAddrs(const void* host_table)
{
    // Copies the full size of the table, so the host must hand over at least
    // function_table_entries pointers.
    std::memcpy(table.data(), host_table, sizeof table);
    return NoError;
}

} // extern "C"
