// Test and driver controls of the stand-in runtime: counters of live memory,
// failure injection, and the recorded side effects of the runtime calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim::memory {

struct Counts {
    std::size_t live_blocks = 0;
    std::size_t live_bytes = 0;
    std::size_t live_handles = 0;
    std::size_t requests = 0;   // memory-manager requests since the last reset
};

Counts counts() noexcept;
// Makes the n-th memory-manager request from now answer nullptr (1 = the next
// one); 0 switches the failure off. Handle requests count separately.
void fail_nth_request(std::size_t n) noexcept;
void fail_nth_handle(std::size_t n) noexcept;

} // namespace sim::memory

#include <string>
#include <vector>

// The operating system as the stand-in plays it.
namespace sim::platform {

struct CodePages {
    std::uint32_t input = 850;
    std::uint32_t output = 850;
};
CodePages code_pages() noexcept;
void set_code_pages(CodePages pages) noexcept;
// When false, 65001 is reported as an invalid code page.
void set_utf8_code_page_valid(bool valid) noexcept;
bool code_page_valid(std::uint32_t codePage) noexcept;
// Every target handed to the system opener, in UTF-8, in order.
const std::vector<std::string>& opened() noexcept;
void record_open(std::string target);
// When set, the opener really runs xdg-open (without a shell) as well.
void set_run_opener(bool run) noexcept;

} // namespace sim::platform

// What the runtime recorded of the plug-in's diagnostics.
namespace sim::record {

const std::vector<std::string>& debug_prints() noexcept;
std::size_t beeps() noexcept;
void clear() noexcept;

} // namespace sim::record

// The file system's special locations (9, 13) as folders of the workspace.
namespace sim::fs {

void set_special_location(std::int32_t which, const std::string& path);
// Makes the next deletion of an entry with this name fail (for tests).
void fail_delete_of(const std::string& name);

} // namespace sim::fs

// The dialog driver: runs modal dialogs and file dialogs from a list of answers.
namespace sim::dialogs {

// Answers as the JSON list of steps the stand-in host reads from its answers file.
// Answers false and sets error when the text is not such a list.
bool load_answers(const std::string& json, std::string& error);
void set_interactive(bool interactive) noexcept;
// Called with a message when the answers do not fit the dialogs shown (an
// unexpected dialog, a dialog left open); the default prints it and exits 2.
void set_fatal_handler(void (*handler)(const std::string& message)) noexcept;
// Empty when every answer was used, else a message naming what is left.
std::string leftover_message();
// Dialog ids in the order they were shown (file dialogs as 0).
const std::vector<std::int32_t>& shown() noexcept;
void reset() noexcept;

} // namespace sim::dialogs
