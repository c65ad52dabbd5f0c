// The operating-system layer on Windows.
#include "support/platform.hpp"

#include <string>
#include <windows.h>
#include <shellapi.h>

namespace {

HMODULE own_module()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&own_module), &module);
    return module;
}

// The module's path in UTF-8, read with a buffer that grows until the whole
// path fits (install paths may be longer than MAX_PATH).
std::string own_file_name(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
    const int size = static_cast<int>(path.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
    std::string file(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, path.data(), size, file.data(), bytes, nullptr, nullptr);
    return file;
}

struct module_info {
    HMODULE handle = own_module();
    std::string file = own_file_name(handle);
};

const module_info& module()
{
    static const module_info info;
    return info;
}

} // namespace

namespace platform {

std::uint32_t console_input_code_page() { return GetConsoleCP(); }
std::uint32_t console_output_code_page() { return GetConsoleOutputCP(); }

void set_console_code_pages(std::uint32_t input, std::uint32_t output)
{
    SetConsoleCP(input);
    SetConsoleOutputCP(output);
}

bool code_page_is_valid(std::uint32_t code_page) { return IsValidCodePage(code_page) != 0; }

void* module_handle() { return module().handle; }
std::string_view module_file_name() { return module().file; }

void open_with_system(std::u16string_view target)
{
    // ShellExecuteW runs no command interpreter; the target is one argument.
    std::wstring wide(target.begin(), target.end());
    ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace platform
