// Test and driver controls of the stand-in runtime (never seen by the
// plug-in, which reaches only sim/platform.hpp): counters of live memory,
// failure injection, and the recorded side effects of the runtime calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace sim::memory {

struct Counts {
    std::size_t live_blocks = 0;
    std::size_t live_bytes = 0;
    std::size_t live_handles = 0;
    std::size_t requests = 0;   // memory-manager requests since the last reset
    std::size_t handle_requests = 0;   // handle allocations and copies so far
};

Counts counts() noexcept;
// Makes the n-th memory-manager request from now answer nullptr (1 = the next
// one); 0 switches the failure off. Handle requests count separately.
void fail_nth_request(std::size_t n) noexcept;
// Makes the n-th handle allocation or copy from now answer nullptr (and
// QWError APIERR_MEMFULL); 0 switches the failure off.
void fail_nth_handle(std::size_t n) noexcept;
// True when the handle is one the runtime made and has not killed, so that the
// host can refuse a record whose handle is not (the handle calls abort on one).
bool handle_is_live(char** handle) noexcept;

} // namespace sim::memory

#include "sim/platform.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The operating system as the stand-in plays it: what tests read and set.
namespace sim::platform {

// Every pair handed to set_code_pages, in order.
const std::vector<CodePages>& code_page_sets() noexcept;
// When false, 65001 is reported as an invalid code page.
void set_utf8_code_page_valid(bool valid) noexcept;
// Every target handed to the system opener, in UTF-8, in order.
const std::vector<std::string>& opened() noexcept;
// When set, the opener really runs xdg-open (without a shell) as well.
void set_run_opener(bool run) noexcept;
// Makes module_of answer this file (empty: no file known) instead of the
// loader's; std::nullopt gives the loader's answer again.
void set_module_file(std::optional<std::string> file);
// Code pages back to 850/850, 65001 valid, nothing opened, the loader's file.
void reset() noexcept;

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
// Makes the next deletion of an entry with this name (its last name, UTF-8)
// fail with QF_FolderDeleteFailed, leaving the entry in place.
void fail_delete_of(const std::string& name);
// QF::Init calls minus QF::End calls.
int init_depth() noexcept;
// The free space that the archive reader sees on every disk; unset, it asks
// the disk.
void set_free_space(std::optional<std::uint64_t> bytes) noexcept;
std::optional<std::uint64_t> free_space() noexcept;
// Special locations unset, no deletion failing, the disks' own free space,
// depth 0.
void reset() noexcept;

} // namespace sim::fs

// The archive reader interrupted, as a process killed while it unpacks.
namespace sim::archive {

inline constexpr int stopped_exit_code = 3;
// Once `files` files of an extraction are written whole, the process ends at
// once with stopped_exit_code, taking nothing back; 0 switches it off.
void stop_after(std::size_t files) noexcept;

} // namespace sim::archive

// Failure injection for library calls that have no other way to fail here.
namespace sim::faults {

// From its from_call-th call on (1 = the next call), QF::Init (or QF::End)
// answers `code` without doing anything; code 0 switches the failure off.
void fail_fs_init(std::int32_t code, std::size_t from_call = 1) noexcept;
void fail_fs_end(std::int32_t code, std::size_t from_call = 1) noexcept;
// The same for the file calls QF::File::Open, ReadBin and WriteBin, counted
// over all files. A failing Open opens nothing; a failing ReadBin or WriteBin
// still moves its bytes and gives their count, then answers `code`.
void fail_file_open(std::int32_t code, std::size_t from_call = 1) noexcept;
void fail_file_read(std::int32_t code, std::size_t from_call = 1) noexcept;
void fail_file_write(std::int32_t code, std::size_t from_call = 1) noexcept;
// From its from_call-th call on, QF::FileSystem::Move throws std::bad_alloc
// without moving anything, as running out of memory inside it would.
void throw_in_move(std::size_t from_call = 1) noexcept;
void reset() noexcept;

} // namespace sim::faults

namespace QH { struct ModuleResourceTable; }

// Resource tables handed to the runtime without a loaded module (tests).
namespace sim::resources {

// QHInitModuleImageCache(handle) then answers a module over this table
// instead of looking the table up in a loaded module. The table must outlive
// its use; nullptr removes the registration.
void register_module(void* handle, const QH::ModuleResourceTable* table);
// Image caches opened and not yet removed.
std::size_t open_modules() noexcept;

} // namespace sim::resources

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
// Relative paths of file-dialog answers are taken from this folder.
void set_base_folder(const std::string& path);
// Every message sent to a callback, e.g. "32502 msg 4 item 1 -> 1"; a list
// click reads "32501 msg 4 item 14 row 2 field 1 -> 0".
const std::vector<std::string>& log() noexcept;

// The items of the dialog that closed last, as they were when it closed.
struct ItemState {
    std::int16_t item = 0;
    std::string kind;
    std::string text;   // UTF-8
    std::int32_t value = 0;
    bool enabled = true;
    bool visible = true;
    std::int32_t image = 0;
    std::int16_t selected_row = 0;   // lists: first selected row, 0 none
    std::vector<std::vector<std::string>> cells;   // lists: row by row, field by field
    std::vector<std::vector<std::int32_t>> icons;  // lists: the cells' icon ids (0 none), likewise
    // Lists: per tab field its begin, end, two codes and two switches (0/1).
    std::vector<std::vector<std::int32_t>> tab_fields;
};
std::int32_t last_closed_dialog() noexcept;
const std::vector<ItemState>& last_closed_items() noexcept;
// Every dialog that closed, in order, with its items as they were then.
struct ClosedDialog {
    std::int32_t id = 0;
    std::vector<ItemState> items;
};
const std::vector<ClosedDialog>& closed_dialogs() noexcept;

// Answers dropped, log and shown cleared, fatal handler, base folder and
// interactive mode back to their defaults.
void reset() noexcept;

} // namespace sim::dialogs

// The calendar clock behind crt::time_seconds.
namespace sim::clock {

// Holds the clock at `seconds` until use_system_time.
void set_time(std::int64_t seconds) noexcept;
void use_system_time() noexcept;

} // namespace sim::clock

// Paths of the system from UTF-8 text and back: wide on Windows, so that
// names with letters beyond ASCII (æ, ø, å) survive, where std::string paths
// would go through the ANSI code page.
namespace sim::paths {

std::filesystem::path from_utf8(std::string_view text);
std::string utf8(const std::filesystem::path& path);

} // namespace sim::paths
