// The operating-system layer on Windows.
#ifdef _WIN32

#include "platform.hpp"

#include "memory.hpp"
#include "module_lifecycle.hpp"

#include <string>
#include <windows.h>
#include <shellapi.h>

namespace {

struct module_info {
    HMODULE handle = nullptr;
    QZ::HostString file;
};

module_info& module()
{
    static module_info info;
    return info;
}

} // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        module().handle = instance;
        wchar_t path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        module().file.resize(static_cast<std::size_t>(bytes));
        WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), module().file.data(), bytes, nullptr, nullptr);
        module_lifecycle::loaded(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        module_lifecycle::unloading();
    }
    return TRUE;
}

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

#endif
