// The three sets of host functions, one per host version, each compiled from
// host_functions.cpp with that version's records.
#pragma once

#include "plugin_module.hpp"
#include "session.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct plugin_run_outcome {
    bool ok = true;          // false: a usage error of the run (exit code 2)
    std::string message;
};

// Each hands the loaded plug-in the function table of its version, calls the
// entry points in the host's order and makes the menu picks between
// initialize and free_data. function_table is that table: every slot the
// host serves, the rest empty (the tests drive the slots through it).
namespace v24 {
plugin_run_outcome run_plugin(HostSession& session, const PluginModule& module, std::span<const std::uint16_t> picks);
std::vector<void*> function_table();
}
namespace v25 {
plugin_run_outcome run_plugin(HostSession& session, const PluginModule& module, std::span<const std::uint16_t> picks);
std::vector<void*> function_table();
}
namespace v26 {
plugin_run_outcome run_plugin(HostSession& session, const PluginModule& module, std::span<const std::uint16_t> picks);
std::vector<void*> function_table();
}
