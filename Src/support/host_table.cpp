// The plug-in's copy of the host function table.
#include "support/host_table.hpp"

#include <array>
#include <cstring>

namespace {

struct table_copy {
    std::array<void*, host_build::function_table_entries> entries{};
    bool is_set = false;   // the table-set flag: 0 at load, 1 once copied, never cleared
};

table_copy& copy()
{
    static table_copy table;
    return table;
}

} // namespace

namespace host_table {

void set(const void* table)
{
    std::memcpy(copy().entries.data(), table, sizeof(copy().entries));
    copy().is_set = true;
}

bool is_set() { return copy().is_set; }

void* slot(host_slot which)
{
    const auto index = static_cast<std::size_t>(which);
    if (!copy().is_set || index >= copy().entries.size()) return nullptr;
    return copy().entries[index];
}

} // namespace host_table
