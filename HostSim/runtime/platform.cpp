// The operating system as the stand-in plays it: console code pages as plain
// state, and the system opener recorded (and run only when asked).
#include "sim/control.hpp"

#include "utf.hpp"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace sim::platform {
namespace {

struct PlatformState {
    CodePages pages{};
    std::vector<CodePages> set_calls;
    bool utf8_valid = true;
    bool run_opener = false;
    std::vector<std::string> opened;
    std::optional<std::string> module_file;
    Module module;
};

PlatformState& state() noexcept
{
    static PlatformState s;
    return s;
}

#ifdef _WIN32

// Hands the target to the shell's opener (no command interpreter); its
// outcome is not reported.
void run_opener(const std::string& target) noexcept
{
    try {
        ShellExecuteW(nullptr, L"open", utf::native_path(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    } catch (...) {
    }
}

// The loaded file that holds the address, its path read with a buffer that
// grows until the whole path fits.
void find_module(const void* address, Module& module)
{
    HMODULE handle = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(address), &handle) == 0)
        return;
    module.handle = handle;
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(handle, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    module.file = utf::utf8_of(std::filesystem::path(path));
}

#else

// Starts xdg-open on the target directly (no shell, so the target is never
// interpreted) and waits for it; its outcome is not reported.
void run_opener(const std::string& target) noexcept
{
    std::string program = "xdg-open";
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

void find_module(const void* address, Module& module)
{
    Dl_info info{};
    if (dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
        module.file = info.dli_fname;
        // Opening an already loaded library again only yields its handle.
        module.handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        // Linked into a program rather than loaded (the unit tests): the program's own handle.
        if (module.handle == nullptr) module.handle = dlopen(nullptr, RTLD_NOW);
        if (module.handle != nullptr) dlclose(module.handle);
    }
}

#endif

} // namespace

CodePages code_pages() noexcept { return state().pages; }

void set_code_pages(CodePages pages) noexcept
{
    state().pages = pages;
    try {
        state().set_calls.push_back(pages);
    } catch (...) {
    }
}

const std::vector<CodePages>& code_page_sets() noexcept { return state().set_calls; }

void set_utf8_code_page_valid(bool valid) noexcept { state().utf8_valid = valid; }

bool code_page_valid(std::uint32_t code_page) noexcept
{
    if (code_page == 65001) return state().utf8_valid;
    return code_page != 0 && code_page <= 65535;
}

const std::vector<std::string>& opened() noexcept { return state().opened; }

void record_open(std::string target)
{
    if (state().run_opener) run_opener(target);
    state().opened.push_back(std::move(target));
}

void set_run_opener(bool run) noexcept { state().run_opener = run; }

const Module& module_of(const void* address)
{
    Module& module = state().module;
    module = Module{};
    find_module(address, module);
    if (state().module_file) module.file = *state().module_file;
    return module;
}

void set_module_file(std::optional<std::string> file) { state().module_file = std::move(file); }

void reset() noexcept
{
    PlatformState& s = state();
    s.pages = CodePages{};
    s.set_calls.clear();
    s.utf8_valid = true;
    s.run_opener = false;
    s.module_file.reset();
    s.opened.clear();
}

} // namespace sim::platform
