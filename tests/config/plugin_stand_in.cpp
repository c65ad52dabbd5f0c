#include "plugin_stand_in.hpp"

#include "Quorvik.hpp"
#include "fake_host.hpp"
#include "host_table.hpp"
#include "host_calls.hpp"
#include "platform.hpp"
#include "resources.hpp"
#include "sim/control.hpp"
#include "uni_string.hpp"

// The table of the embedded resources, linked into the test.
extern "C" const QH::ModuleResourceTable* StrucoraModuleResources();

namespace {

struct state {
    std::string plugin_file;
    bool norwegian = false;
    std::vector<std::string> opened;
    QH::Module resources = QH::NoModule;
};

state& current()
{
    static state value;
    return value;
}

} // namespace

namespace stand_in {

void set_plugin_file(const std::string& path) { current().plugin_file = path; }
void set_norwegian(bool norwegian) { current().norwegian = norwegian; }

void load_resources()
{
    static int handle = 0;
    static const bool loaded = [] {
        sim::resources::register_module(&handle, StrucoraModuleResources());
        current().resources = QHInitModuleImageCache(&handle);
        return true;
    }();
    (void)loaded;
}

void install_host_table() { host_table::set(fake_host::reset_table()); }

const std::vector<std::string>& reports() { return fake_host::host().reports; }
const std::vector<std::string>& opened() { return current().opened; }

void clear_records()
{
    fake_host::host().reports.clear();
    current().opened.clear();
}

} // namespace stand_in

namespace platform {

std::string_view module_file_name() { return current().plugin_file; }

void open_with_system(std::u16string_view target)
{
    current().opened.emplace_back(QZ::UniString(target).ToCStr(CC_UTF8));
}

} // namespace platform

bool host_language_is_norwegian() { return current().norwegian; }
QH::Module host_resource_module_get() { return current().resources; }
