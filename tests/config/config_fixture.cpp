/*
 * Builds a throw-away folder tree for a test, points the simulated plug-in path and special
 * locations into it, and removes it afterwards with faults and platform state reset. SetUp creates
 * the folders first, then installs the fake host, and only then sets the path and language on it.
 * The free functions turn entries into pairs that compare easily and compose the error texts the
 * tests expect.
 */
#include "config_fixture.hpp"

#include "plugin_stand_in.hpp"

#include "support/errors.hpp"
#include "sim/control.hpp"
#include "scratch_path.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

void ConfigFixture::SetUp()
{
    root_ = make_scratch_folder("quorvik-config-");
    std::filesystem::create_directories(plugin_dir());
    std::filesystem::create_directories(documents_dir());
    std::filesystem::create_directories(import_parent_dir());
    stand_in::install_host_table();
    stand_in::clear_records();
    // Comes after clear_records(), because that call resets the simulated platform which holds
    // this path.
    stand_in::set_plugin_file((plugin_dir() / "QUORVIK_26_x64_nor.so").string());
    stand_in::set_norwegian(false);
    sim::fs::set_special_location(9, documents_dir().string());
    sim::fs::set_special_location(13, import_parent_dir().string());
}

void ConfigFixture::TearDown()
{
    sim::faults::reset();
    sim::platform::reset();
    // With an error code passed in, a failed removal does not throw out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void ConfigFixture::write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A fatal failure returns from this helper alone; the calling test runs on.
    ASSERT_TRUE(out.good()) << path;
}

std::string ConfigFixture::read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::pair<std::string, std::string>> used_entries(std::span<const MiniIniEntry> entries)
{
    std::vector<std::pair<std::string, std::string>> used;
    for (const MiniIniEntry& entry : entries) {
        // A gap hides what follows it: the keys a, empty, b give just a.
        if (entry.key[0] == '\0') break;
        used.emplace_back(entry.key, entry.value);
    }
    return used;
}

MiniIniEntry make_entry(const std::string& key, const std::string& value)
{
    MiniIniEntry entry{};
    // Copies at most one byte less than the field, so the zeroed entry keeps its closing NUL and a
    // longer key is cut silently.
    std::memcpy(entry.key, key.data(), std::min(key.size(), sizeof entry.key - 1));
    std::memcpy(entry.value, value.data(), std::min(value.size(), sizeof entry.value - 1));
    return entry;
}

std::string host_error_text(const std::string& prefix, int code)
{
    return prefix + " *" + std::to_string(code) + ":" + error_code_name(code) + ":" + error_description_text(code) +
           "*";
}
