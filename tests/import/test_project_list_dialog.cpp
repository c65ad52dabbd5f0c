/*
 * The list tests write projects into a folder, play scripted clicks into the modal dialog, and
 * then check its answer, the recorded dialog items and the flags left in the scanned projects.
 * show() joins these steps and may run several times in one test; it scans again first, so toggles
 * and marks from an earlier showing do not count in the next. The delete dialogs and the help
 * lists are checked apart from show(), through their callbacks and resources.
 */
#include "import_fixture.hpp"

#include "import/folder_scan.hpp"
#include "import/project_list_dialog.hpp"

#include "support/dialog_user_data.hpp"
#include "support/host_calls.hpp"

#include "host/dialogs.hpp"
#include "host/resources.hpp"

namespace {

using namespace import_fixture;

constexpr std::int32_t on = icon_cell_on;
constexpr std::int32_t off = icon_cell_off;
// Absent is not the same as off: it stands in the cell of a category the project does not have,
// and a click leaves it as it is.
constexpr std::int32_t absent = icon_cell_absent;

class ProjectList : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // The scan keeps a pointer to the settings, so a test may still change settings() between
        // here and show().
        scan_.settings = &settings();
    }
    void TearDown() override
    {
        // Members are destroyed after TearDown() has run, so the scan is emptied here to let its
        // projects go before the base class takes down its part.
        scan_.clear();
        ImportTest::TearDown();
    }
    // Scans, then shows the list with the answers given; answers the answer.
    std::uint32_t show(const std::string& actions, std::int16_t dialog_id = project_list_dialog_id)
    {
        // The scan comes first because the dialog lists what it found, and the answers must be in
        // place before the modal call, which plays them before it returns.
        scan_.scan();
        answers("[{\"dialog\": " + std::to_string(dialog_id) + ", \"do\": " + actions + "}]");
        // Both members outlive a showing, so they are set back to 0; otherwise an earlier answer
        // could pass for this one.
        answer_ = 0;
        selected_ = 0;
        std::int16_t id = dialog_id;
        // The dialog receives addresses of locals and members. They stay valid because the modal
        // call returns before this function does.
        dialog_user_data data{&scan_, &id, &answer_, &selected_};
        const QH::Module module = host_resource_module_get();
        QKModalDialog(module, dialog_id, module, project_list_dialog_callback, reinterpret_cast<std::intptr_t>(&data));
        EXPECT_EQ(sim::dialogs::leftover_message(), "");
        return answer_;
    }
    static std::vector<std::int32_t> row_icons(std::size_t row)
    {
        // Scripts and callers count rows from 1, the icon table from 0. The first entry belongs to
        // the name column and is dropped, so index 0 of the result is category 0, index 7 is 2D
        // and index 8 the deletion mark.
        const auto& icons = item(14).icons.at(row - 1);
        return std::vector<std::int32_t>(icons.begin() + 1, icons.end());
    }

    import_folder_scan scan_;
    std::uint32_t answer_ = 0;
    std::int16_t selected_ = 0;
};

TEST_F(ProjectList, AnEmptyFolderShowsAnEmptyListWithOkAndDeleteDisabled)
{
    // Import archive (item 15) and Cancel (item 2) still answer with no project to select, while
    // OK (item 1) and Delete (item 16) have nothing to act on.
    EXPECT_EQ(show(R"([{"click": 15}])"), project_list_answer::import_archive);
    EXPECT_TRUE(item(14).cells.empty());
    EXPECT_FALSE(item(1).enabled);
    EXPECT_FALSE(item(16).enabled);
    EXPECT_EQ(show(R"([{"click": 2}])"), project_list_answer::cancel);
}

TEST_F(ProjectList, RowsShowTheNameAndAnIconPerCategoryAndTheMark)
{
    write_project("Bergen", {0, 2, 6}, true);
    write_project("Alta", {1}, false);
    // Switching category 2 off in the settings makes it start as off in Bergen, which has it. Alta
    // lacks it and still shows absent.
    settings().ini_import[2] = 0;
    EXPECT_EQ(show(R"([{"click": 2}])"), project_list_answer::cancel);

    const auto& list = item(14);
    ASSERT_EQ(list.cells.size(), 2u);
    // Bergen was written first, so Alta in the first row shows that the rows follow the names and
    // not the order of writing.
    EXPECT_EQ(list.cells[0][0], "Alta");
    EXPECT_EQ(list.cells[1][0], "Bergen");
    EXPECT_EQ(row_icons(1), (std::vector<std::int32_t>{absent, on, absent, absent, absent, absent, absent, absent, off}));
    EXPECT_EQ(row_icons(2), (std::vector<std::int32_t>{on, absent, off, absent, absent, absent, on, on, off}));

    // Ten fields: the name, seven categories, 2D and, after a wider gap, the mark. Clicks count
    // fields from 1, so category c is field c + 2 and the mark is field 10.
    const std::vector<std::vector<std::int32_t>> fields = {
        {1, 209, 0, 4096, 0, 1},     {210, 230, 256, 4096, 0, 1}, {250, 270, 256, 4096, 0, 1},
        {290, 310, 256, 4096, 0, 1}, {330, 350, 256, 4096, 0, 1}, {370, 390, 256, 4096, 0, 1},
        {410, 430, 256, 4096, 0, 1}, {450, 470, 256, 4096, 0, 1}, {490, 510, 256, 4096, 0, 1},
        {595, 615, 256, 4096, 0, 1},
    };
    EXPECT_EQ(list.tab_fields, fields);
}

TEST_F(ProjectList, CategoryCellsToggleOnlyPresentCategoriesAndSelectTheRow)
{
    write_project("Kart", {0}, false);
    // Field 2 is category 0, which Kart has, and goes from on to off. Field 3 is category 1, which
    // it lacks, so that click selects the row but changes no flag.
    show(R"([{"list": 14, "row": 1, "field": 2}, {"list": 14, "row": 1, "field": 3}, {"click": 15}])");
    EXPECT_EQ(row_icons(1).at(0), off);
    EXPECT_EQ(row_icons(1).at(1), absent);
    EXPECT_EQ(item(14).selected_row, 1);
    EXPECT_TRUE(item(1).enabled) << "a click in a cell selects its row";
    const project_node& project = *scan_.first_project;
    EXPECT_EQ(project.include[0], 0);
    EXPECT_EQ(project.include[1], 0);
    EXPECT_EQ(project.present[1], 0);

    // Two clicks give back the state they began with. Ending at 1 therefore also shows that this
    // showing began with 1, although the one before left 0.
    show(R"([{"list": 14, "row": 1, "field": 2}, {"list": 14, "row": 1, "field": 2}, {"click": 15}])");
    EXPECT_EQ(row_icons(1).at(0), on) << "two clicks switch back";
    EXPECT_EQ(scan_.first_project->include[0], 1);
}

TEST_F(ProjectList, MarksEnableDeleteAndOkOrCancelClearThem)
{
    write_project("A", {0}, false);
    write_project("B", {0}, false);
    // Row 1 is marked and unmarked again, row 2 stays marked. One remaining mark is enough to keep
    // Delete enabled.
    EXPECT_EQ(show(R"([{"list": 14, "row": 1, "field": 10}, {"list": 14, "row": 2, "field": 10},
                       {"list": 14, "row": 1, "field": 10}, {"click": 16}])"),
              project_list_answer::delete_marked);
    EXPECT_TRUE(item(16).enabled);
    EXPECT_EQ(row_icons(1).back(), off);
    EXPECT_EQ(row_icons(2).back(), on);
    EXPECT_EQ(scan_.project_at_row(1)->delete_mark, 0);
    EXPECT_EQ(scan_.project_at_row(2)->delete_mark, 1) << "Delete keeps the marks for the deletion";

    // Row 2 was left marked by the Delete above. Had that mark survived the new scan, two clicks
    // would end with it set and Delete enabled.
    show(R"([{"list": 14, "row": 2, "field": 10}, {"list": 14, "row": 2, "field": 10}, {"click": 2}])");
    EXPECT_FALSE(item(16).enabled) << "unmarking the last mark disables Delete";

    // Field 1 selects without toggling anything. OK turns the selected row 2 into the chosen
    // project and drops the mark on row 1.
    show(R"([{"list": 14, "row": 1, "field": 10}, {"list": 14, "row": 2, "field": 1}, {"click": 1}])");
    EXPECT_EQ(answer_, project_list_answer::ok);
    EXPECT_EQ(scan_.project_at_row(1)->chosen, 0);
    EXPECT_EQ(scan_.project_at_row(2)->chosen, 1);
    EXPECT_EQ(scan_.project_at_row(1)->delete_mark, 0);

    // Cancel chooses nothing even with row 1 selected, and the choice of row 2 from the showing
    // before is gone too.
    show(R"([{"list": 14, "row": 1, "field": 10}, {"list": 14, "row": 1, "field": 1}, {"click": 2}])");
    EXPECT_EQ(scan_.project_at_row(1)->chosen, 0);
    EXPECT_EQ(scan_.project_at_row(2)->chosen, 0) << "the opening clears every chosen flag";
    EXPECT_EQ(scan_.project_at_row(1)->delete_mark, 0);
}

TEST_F(ProjectList, ARowBeyondTheListChangesNoProject)
{
    write_project("A", {0}, false);
    // The list has one row, so row 5 has no project behind it. Both kinds of toggle, category and
    // mark, must ignore it.
    show(R"([{"list": 14, "row": 5, "field": 2}, {"list": 14, "row": 5, "field": 10}, {"click": 2}])");
    EXPECT_EQ(scan_.first_project->include[0], 1);
    EXPECT_EQ(scan_.first_project->delete_mark, 0);
}

TEST_F(ProjectList, TheNorwegianListWorksTheSame)
{
    write_project("A", {0}, false);
    EXPECT_EQ(show(R"([{"list": 14, "row": 1, "field": 1}, {"click": 1}])", 32521), project_list_answer::ok);
    EXPECT_EQ(scan_.first_project->chosen, 1);
}

TEST_F(ProjectList, TheDeleteDialogsAnswerAndShowTheCount)
{
    std::uint32_t answer = 0;
    // The two delete callbacks get by with the scan and the answer, so the dialog id and the
    // selected row are left null.
    dialog_user_data data{&scan_, nullptr, &answer, nullptr};
    const auto user = reinterpret_cast<std::intptr_t>(&data);
    EXPECT_EQ(delete_confirm_dialog_callback(QK_Click, 32505, 1, user, 0), 1);
    EXPECT_EQ(answer, 1u);
    // Item 3 is no button that answers: the callback returns 0 for it, but 1 for the buttons 1 and
    // 2, which store 1 and 0.
    EXPECT_EQ(delete_confirm_dialog_callback(QK_Click, 32505, 3, user, 0), 0);
    EXPECT_EQ(delete_confirm_dialog_callback(QK_Click, 32505, 2, user, 0), 1);
    EXPECT_EQ(answer, 0u);

    // In the error dialog the answer slot works as input: the 3 placed here before the showing
    // appears as the text of item 3.
    answer = 3;
    answers(R"([{"dialog": 32526, "do": [{"click": 1}]}])");
    const QH::Module module = host_resource_module_get();
    QKModalDialog(module, 32526, module, delete_error_dialog_callback, user);
    EXPECT_EQ(item(3).text, "3");
    EXPECT_EQ(item(2).text, "Slettingsprosessen oppdaget");
}

// The help lists of the column heads, byte for byte.
std::vector<unsigned char> help_list_bytes(const std::string& name, const std::vector<std::pair<int, std::string>>& entries)
{
    // The body is the name with a closing zero, the entry count in two bytes, low byte first, and
    // then the entries. {4, "Terrain"} becomes 4, 0, the text and its zero, "Item_4" and its zero:
    // 17 bytes. The high bytes are written as 0, so the count and the numbers must stay below 256.
    std::vector<unsigned char> body(name.begin(), name.end());
    body.push_back(0);
    body.push_back(static_cast<unsigned char>(entries.size()));
    body.push_back(0);
    for (const auto& [number, help] : entries) {
        body.push_back(static_cast<unsigned char>(number));
        body.push_back(0);
        body.insert(body.end(), help.begin(), help.end());
        body.push_back(0);
        const std::string anchor = "Item_" + std::to_string(number);
        body.insert(body.end(), anchor.begin(), anchor.end());
        body.push_back(0);
    }
    std::vector<unsigned char> bytes;
    // The length goes in front as four bytes, lowest first, and counts the body without these
    // four. That is why the body is built first.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(body.size() >> shift));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TEST(ProjectListHelp, TheHelpListsHoldTheColumnHeads)
{
    const auto english = help_list_bytes("DLG_def_resid_qk_importmap_projectlist_eng",
                                         {{4, "Terrain"}, {5, "House"}, {6, "Road"}, {7, "Fence"},
                                          {8, "Custom object"}, {9, "Water"}, {10, "Vegetation"}, {11, "2D"}});
    const auto norwegian = help_list_bytes("DLG_def_resid_qk_importmap_projectlist_nor",
                                           {{4, "Terreng"}, {5, "Hus"}, {6, "Vei"}, {7, "Gjerde"},
                                            {8, "Egendefinert objekt"}, {9, "Vann"}, {10, "Vegetasjon"}, {11, "2D"}});
    const QH::Module module = host_resource_module_get();
    const auto en = QH::GetResource(module, QH::HelpList, 32501);
    const auto no = QH::GetResource(module, QH::HelpList, 32521);
    EXPECT_EQ(std::vector<unsigned char>(en.begin(), en.end()), english);
    EXPECT_EQ(std::vector<unsigned char>(no.begin(), no.end()), norwegian);
}

} // namespace
