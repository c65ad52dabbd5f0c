/*
 * Passes the tests' settings and queries on to the fake host and the simulated platform, which
 * hold all the state. Reports live in the host and opened links in the platform, so
 * clear_records() has to reach both.
 */
#include "plugin_stand_in.hpp"

#include "fake_host.hpp"
#include "sim/control.hpp"
#include "support/host_table.hpp"

namespace stand_in {

void set_plugin_file(const std::string& path) { sim::platform::set_module_file(path); }
void set_norwegian(bool norwegian) { fake_host::host().language = norwegian ? "NOR" : "ENG"; }

void install_host_table() { host_table::set(fake_host::reset_table()); }

const std::vector<std::string>& reports() { return fake_host::host().reports; }
const std::vector<std::string>& opened() { return sim::platform::opened(); }

void clear_records()
{
    fake_host::host().reports.clear();
    sim::platform::reset();
}

} // namespace stand_in
