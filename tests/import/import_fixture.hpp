// Shared pieces of the import tests: a scratch import folder with small
// packages written by the test, a fake host table, the dialog driver's
// answers, and a check that a test leaves no host memory behind.
#pragma once

#include "fake_host.hpp"
#include "support/host_table.hpp"
#include "map_package.hpp"
#include "sim/control.hpp"

#include "runtime/scratch_folder.hpp"

#include "config/terrain_import_ini.hpp"
#include "import/categories.hpp"

#include "host/file_system.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace import_fixture {

using map_package::model_3ds_bytes;

inline QF::Location location_of(const std::filesystem::path& path)
{
    return QF::Location(QZ::UniString(path.string().c_str(), CC_UTF8));
}

inline std::string text_of(const QZ::UniString& text) { return std::string(text.ToCStr(CC_UTF8).c_str()); }

inline std::string path_of(const QF::Location& location)
{
    QZ::UniString text;
    location.ToPath(&text);
    return text_of(text);
}

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_table::set(fake_host::reset_table());
        sim::dialogs::reset();
        sim::dialogs::set_fatal_handler([](const std::string& message) { ADD_FAILURE() << message; });
        sim::fs::reset();
        sim::record::clear();
        import_folder_ = scratch_.path() / "Import" / "Quorvik";
        std::filesystem::create_directories(import_folder_);
        live_before_ = sim::memory::counts().live_blocks;
    }
    void TearDown() override
    {
        settings_.reset();
#if QUORVIK_HOST_VERSION >= 25
        fake_host::host().geolocation = host_geolocation_record{};
#endif
        sim::memory::fail_nth_request(0);
        EXPECT_EQ(sim::memory::counts().live_blocks, live_before_) << "host memory left live";
        sim::dialogs::reset();
        sim::fs::reset();
    }

    // Writes a file below the scratch folder, making its folders.
    void write(const std::filesystem::path& relative, const std::string& content) const
    {
        const std::filesystem::path path = scratch_.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        scratch_.write(relative.string(), content);
    }

    // Writes a file directly in the scratch folder and answers its location.
    QF::Location written(const std::string& name, const std::string& content) const
    {
        write(name, content);
        return location_of(scratch_.path() / name);
    }

    std::filesystem::path project_path(const std::string& project) const { return import_folder_ / project; }
    std::filesystem::path package_path(const std::string& project) const
    {
        return project_path(project) / std::string(package_folder_name);
    }
    std::string relative(const std::filesystem::path& path) const
    {
        return std::filesystem::relative(path, scratch_.path()).string();
    }
    // A project with the given model categories (a trivial model each) and,
    // when asked, the base map.
    void write_project(const std::string& project, std::initializer_list<std::size_t> categories, bool base_map) const
    {
        for (const std::size_t c : categories) {
            write(relative(package_path(project) / "3ds" / std::string(category_file_names[c])),
                  model_3ds_bytes({{0, 0, 1}, {1, 1, 2}}));
        }
        if (base_map) write(relative(package_path(project) / "Basiskart" / "Alle data.dxf"), "0\nEOF\n");
    }

    // Settings with every category included and the import folder set.
    terrain_import_ini& settings()
    {
        if (!settings_) {
            settings_ = QZ::make_host<terrain_import_ini>();
            settings_->set_defaults();
            for (auto& flag : settings_->ini_import) flag = 1;
            settings_->include_customs_2d = 1;
            settings_->user_import_folder = QZ::UniString(import_folder_.string().c_str(), CC_UTF8);
        }
        return *settings_;
    }

    // Loads the dialog driver's answers (a JSON list of steps).
    static void answers(const std::string& json)
    {
        std::string error;
        ASSERT_TRUE(sim::dialogs::load_answers(json, error)) << error;
    }
    // An item of the dialog that closed last, as it was when it closed.
    static const sim::dialogs::ItemState& item(std::int16_t number)
    {
        for (const auto& each : sim::dialogs::last_closed_items()) {
            if (each.item == number) return each;
        }
        static const sim::dialogs::ItemState none;
        ADD_FAILURE() << "no item " << number;
        return none;
    }

    const std::vector<std::string>& reports() const { return fake_host::host().reports; }

    ScratchFolder scratch_;
    std::filesystem::path import_folder_;
    QZ::HostPtr<terrain_import_ini> settings_;

private:
    std::size_t live_before_ = 0;
};

} // namespace import_fixture
