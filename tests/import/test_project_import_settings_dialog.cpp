// The project-import-settings dialog on its own: the order in which its
// attribute choosers are bound and filled, and what "Reset to default
// values" and the closing do to the working copy.
#include "import_fixture.hpp"

#include "import/folder_scan.hpp"
#include "import/project_import_settings_dialog.hpp"

#include "support/dialog_user_data.hpp"
#include "support/host_calls.hpp"

#include "host/dialogs.hpp"

#include <utility>

namespace {

using namespace import_fixture;

class ProjectImportSettings : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        scan_.settings = &settings();
        working_ = QZ::make_host<terrain_import_ini>();
        terrain_import_ini::copy_values(*working_, settings(), true);
    }
    void TearDown() override
    {
        working_.reset();
        scan_.clear();
        ImportTest::TearDown();
    }
    // Shows the dialog on the working copy with the given actions; answers
    // the dialog's answer.
    std::uint32_t show(const std::string& actions)
    {
        answers(R"([{"dialog": 32508, "do": )" + actions + "}]");
        std::int16_t id = project_import_settings_dialog_id;
        std::uint32_t answer = 0;
        dialog_user_data data{&scan_, &id, &answer, working_.get()};
        const QH::Module module = host_resource_module_get();
        QKModalDialog(module, id, module, project_import_settings_dialog_callback, reinterpret_cast<std::intptr_t>(&data));
        EXPECT_EQ(sim::dialogs::leftover_message(), "");
        return answer;
    }

    import_folder_scan scan_;
    QZ::HostPtr<terrain_import_ini> working_;
};

TEST_F(ProjectImportSettings, ChoosersAreBoundRowByRowThenThe2DPenAndLayer)
{
    EXPECT_EQ(show(R"([{"click": 2}])"), 0u);
    // Per category: pen, fill, fill pen, background pen, surface, layer.
    std::vector<std::pair<std::uint32_t, std::int16_t>> expected;
    for (std::int16_t c = 0; c < 7; ++c) {
        for (const auto& [kind, first] : std::vector<std::pair<std::uint32_t, std::int16_t>>{
                 {0, 60}, {2, 67}, {0, 74}, {1, 81}, {17, 88}, {18, 95}}) {
            expected.emplace_back(kind, static_cast<std::int16_t>(first + c));
        }
    }
    expected.emplace_back(0, 109);
    expected.emplace_back(18, 110);

    std::vector<std::pair<std::uint32_t, std::int16_t>> bound;
    for (const host_attribute_control_record& control : fake_host::host().attribute_controls) {
        EXPECT_EQ(control.dialog_id, project_import_settings_dialog_id);
        bound.emplace_back(control.kind, control.item);
    }
    EXPECT_EQ(bound, expected);
}

struct ResetCase {
    const char* name;
    bool include_2d;
};

TEST_F(ProjectImportSettings, ResetTakesTheDefaultsOfTheIncludedCategoriesOnly)
{
    const std::vector<ResetCase> cases = {
        {"2D included", true},
        {"2D not included", false},
    };
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(c.name);
        terrain_import_ini::copy_values(*working_, settings(), true);
        // Fences are not included, and their values differ from the defaults.
        working_->ini_import[import_category::fences] = 0;
        working_->pen[import_category::fences] = 77;
        working_->layer[import_category::fences] = 76;
        working_->include_customs_2d = c.include_2d ? 1 : 0;
        working_->customs_2d_pen = 98;
        const std::string change2d = c.include_2d ? R"({"set": 108, "value": 98}, )" : "";
        EXPECT_EQ(show(R"([{"set": 34, "value": 99}, )" + change2d + R"({"click": 4}, {"click": 1}])"), 1u);

        EXPECT_EQ(item(34).value, settings().pen[import_category::roads]) << "an included category is reset";
        EXPECT_EQ(item(62).value, settings().pen[import_category::roads]);
        EXPECT_EQ(item(35).value, 77) << "a category not included keeps its values";
        EXPECT_EQ(item(98).value, 76);
        EXPECT_EQ(item(108).value, c.include_2d ? settings().customs_2d_pen : 98);
        // The closing writes the shown values back into the working copy.
        EXPECT_EQ(working_->pen[import_category::roads], settings().pen[import_category::roads]);
        EXPECT_EQ(working_->pen[import_category::fences], 77);
        EXPECT_EQ(working_->layer[import_category::fences], 76);
    }
}

} // namespace
