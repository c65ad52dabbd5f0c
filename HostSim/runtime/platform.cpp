// The operating system as the stand-in plays it: console code pages as plain
// state, and the system opener recorded (and run only when asked).
#include "sim/control.hpp"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace sim::platform {
namespace {

struct PlatformState {
    CodePages pages{};
    std::vector<CodePages> set_calls;
    bool utf8_valid = true;
    bool run_opener = false;
    std::vector<std::string> opened;
};

PlatformState& state() noexcept
{
    static PlatformState s;
    return s;
}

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

void reset() noexcept
{
    PlatformState& s = state();
    s.pages = CodePages{};
    s.set_calls.clear();
    s.utf8_valid = true;
    s.run_opener = false;
    s.opened.clear();
}

} // namespace sim::platform
