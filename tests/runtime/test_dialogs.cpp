/*
 * Runs modal dialogs without a user: JSON resources describe the dialogs, and a JSON list of
 * answers says what to do in each. A test loads the answers and calls show(), which passes its
 * Script through the dialog call as user data; the callback hands every message to that Script,
 * and its return value decides whether a click closes the dialog. Afterwards the tests look at the
 * driver's log, the dialogs shown, the state at closing and the answers left over. The driver's
 * state is global, so the fixture resets it, and the module must be registered before its handle
 * is opened.
 */
#include "host/dialogs.hpp"
#include "sim/control.hpp"

#include "scratch_folder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace {

constexpr std::string_view settings_dialog = R"({"id": 100, "title": "Settings", "size": [400, 300], "items": [
  {"item": 2, "kind": "button", "rect": [10, 270, 70, 23], "text": "Cancel"},
  {"item": 1, "kind": "button", "rect": [320, 270, 70, 23], "text": "OK"},
  {"item": 3, "kind": "button", "rect": [100, 270, 70, 23], "text": "Help"},
  {"item": 4, "kind": "icon", "rect": [5, 5, 32, 32], "icon": 32723},
  {"item": 5, "kind": "button", "rect": [180, 270, 70, 23], "text": "More"},
  {"item": 14, "kind": "list", "rect": [10, 40, 380, 200]},
  {"item": 25, "kind": "checkbox", "rect": [10, 245, 20, 20]},
  {"item": 32, "kind": "number", "rect": [40, 245, 60, 20], "value": 255},
  {"item": 60, "kind": "chooser", "rect": [110, 245, 60, 20]},
  {"item": 103, "kind": "textfield", "rect": [180, 245, 200, 20], "text": ""},
  {"item": 13, "kind": "separator", "rect": [0, 240, 400, 1]},
  {"item": 6, "kind": "text", "rect": [40, 5, 300, 17], "text": "Bl\u00e5b\u00e6r", "font": "small"}
]})";
// It has no title, size or rectangles and still opens, so these are optional in a resource.
constexpr std::string_view inner_dialog =
    R"({"id": 101, "items": [{"item": 1, "kind": "button", "text": "Yes"}, {"item": 2, "kind": "button"}]})";
// Dialog 101 opens with just as few fields, so the kind "slider" is what makes this one unusable.
constexpr std::string_view broken_dialog = R"({"id": 102, "items": [{"item": 1, "kind": "slider"}]})";

// The entries point into the string literals above without copying them. Sizes are given
// explicitly, so no terminating zero is counted.
const std::array<QH::ModuleResource, 3> resources = {{
    {QH::Dialog, 100, reinterpret_cast<const unsigned char*>(settings_dialog.data()),
     static_cast<std::uint32_t>(settings_dialog.size())},
    {QH::Dialog, 101, reinterpret_cast<const unsigned char*>(inner_dialog.data()),
     static_cast<std::uint32_t>(inner_dialog.size())},
    {QH::Dialog, 102, reinterpret_cast<const unsigned char*>(broken_dialog.data()),
     static_cast<std::uint32_t>(broken_dialog.size())},
}};
const QH::ModuleResourceTable table{static_cast<std::uint32_t>(resources.size()), resources.data()};

// What a test's callback does: `on` runs for every message; the answer to a
// click on item 1 (or, for dialog 101, any button) is 1, all others 0.
struct Script {
    // May be empty, in which case the callback only gives its fixed answer.
    std::function<void(std::int16_t message, std::int16_t dialog, std::int16_t item, std::intptr_t msg_data)> on;
    // Filled by the test's own `on`; the callback does not add to it.
    std::vector<std::string> seen;
};

// The user data is the address of the Script given to show(), so that Script must live until the
// dialog returns. `on` runs before the answer is worked out and cannot change it.
std::int16_t callback(std::int16_t message, std::int16_t dialog, std::int16_t item, std::intptr_t user_data,
                      std::intptr_t msg_data)
{
    auto& script = *reinterpret_cast<Script*>(user_data);
    if (script.on) script.on(message, dialog, item, msg_data);
    return message == QK_Click && (item == 1 || dialog == 101) ? 1 : 0;
}

struct DriverError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The exception leaves through the modal dialog call, so a test catches it around show() or
// Invoke().
[[noreturn]] void throwing_handler(const std::string& message) { throw DriverError(message); }

// The list outlives a single test, so a user has to clear it first.
std::vector<std::string>& recorded() noexcept
{
    static std::vector<std::string> messages;
    return messages;
}
void recording_handler(const std::string& message) { recorded().push_back(message); }

class DialogDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::dialogs::reset();
        sim::record::clear();
        sim::resources::register_module(&handle_, &table);
        module_ = QHInitModuleImageCache(&handle_);
        ASSERT_NE(module_, QH::NoModule);
        // Set after the reset at the top. A driver error then ends the test with an exception
        // unless the test installs another handler.
        sim::dialogs::set_fatal_handler(throwing_handler);
    }
    // The handle is given back while the module is still registered; only then is the registration
    // cleared with a null table.
    void TearDown() override
    {
        QHRemoveModuleImageCache(module_);
        sim::resources::register_module(&handle_, nullptr);
        sim::dialogs::reset();
        sim::record::clear();
    }
    // A failed assertion in a helper returns from the helper only: the test is marked as failed
    // but goes on running.
    void answers(const char* json)
    {
        std::string error;
        ASSERT_TRUE(sim::dialogs::load_answers(json, error)) << error;
    }
    std::int16_t show(std::int16_t id, Script& script)
    {
        return QKModalDialog(module_, id, module_, callback, reinterpret_cast<std::intptr_t>(&script));
    }

    // Only its address matters: it identifies the module to the simulator.
    int handle_ = 0;
    QH::Module module_ = QH::NoModule;
};

// Six actions give eight messages, because an init message (1) comes first and a close message (3)
// last. Changes arrive as 6 and clicks as 4, the list action included. The click on item 2 is
// answered 0 and leaves the dialog open; the click on item 1 is answered 1 and closes it.
TEST_F(DialogDriver, ActionsReachTheCallbackAndAClickAnsweredOneCloses)
{
    answers(R"([{"dialog": 100, "do": [{"set": 32, "value": 7}, {"text": 103, "value": "C:/Kart \u00f8st"},
                 {"check": 25, "value": 1}, {"list": 14, "row": 2, "field": 3}, {"click": 2}, {"click": 1}]}])");
    Script script;
    script.on = [&](std::int16_t message, std::int16_t dialog, std::int16_t item, std::intptr_t msg_data) {
        std::string line = std::to_string(message) + ":" + std::to_string(item);
        if (message == QK_Init) {
            QKListSetTabFieldCount(dialog, 14, 3);
            // Position -1 appends, so three calls give rows 1 to 3.
            for (int row = 0; row < 3; ++row) QKListInsertItem(dialog, 14, -1);
            QKListSetTabItemText(dialog, 14, 2, 1, QZ::UniString("Bergen", CC_UTF8));
            QKListSelectItem(dialog, 14, 2);
            QKSetItemImage(dialog, 4, QK::Image(module_, 32724));
        }
        // Reading the item inside the message shows that the new value is stored before the
        // callback runs: 7 and not 255.
        if (message == QK_Change && item == 32) line += "=" + std::to_string(QKGetItemValLong(dialog, 32));
        if (message == QK_Change && item == 25) line += "=" + std::to_string(QKGetItemValLong(dialog, 25));
        if (message == QK_Change && item == 103) line += "=" + std::string(QKGetItemText(dialog, 103).ToCStr().c_str());
        // Only a click in the list carries data, as a pointer to the row and field; for the other
        // messages here it is 0.
        if (message == QK_Click && item == 14) {
            const auto* where = reinterpret_cast<const QKListClickData*>(msg_data);
            line += " row " + std::to_string(where->row) + " field " + std::to_string(where->field);
        } else {
            EXPECT_EQ(msg_data, 0);
        }
        script.seen.push_back(line);
    };
    EXPECT_EQ(show(100, script), 1);

    const std::vector<std::string> expected = {"1:0",     "6:32=7",           "6:103=C:/Kart \xC3\xB8st",
                                               "6:25=1",  "4:14 row 2 field 3", "4:2",
                                               "4:1",     "3:1"};
    EXPECT_EQ(script.seen, expected);
    ASSERT_EQ(sim::dialogs::log().size(), expected.size());
    EXPECT_EQ(sim::dialogs::log().front(), "100 msg 1 item 0 -> 0");
    EXPECT_EQ(sim::dialogs::log()[4], "100 msg 4 item 14 row 2 field 3 -> 0");
    EXPECT_EQ(sim::dialogs::log()[6], "100 msg 4 item 1 -> 1");
    EXPECT_EQ(sim::dialogs::log().back(), "100 msg 3 item 1 -> 0");
    EXPECT_EQ(sim::dialogs::shown(), std::vector<std::int32_t>{100});
    EXPECT_EQ(sim::dialogs::leftover_message(), "");

    // The state the dialog closed with.
    EXPECT_EQ(sim::dialogs::last_closed_dialog(), 100);
    for (const sim::dialogs::ItemState& item : sim::dialogs::last_closed_items()) {
        if (item.item == 14) {
            EXPECT_EQ(item.selected_row, 2);
            ASSERT_EQ(item.cells.size(), 3u);
            // Rows and fields count from 1 in the calls but from 0 in the saved cells, so row 2,
            // field 1 is cells[1][0].
            EXPECT_EQ(item.cells[1][0], "Bergen");
        }
        if (item.item == 4) {
            EXPECT_EQ(item.image, 32724);
        }
        if (item.item == 6) {
            // The literal is split because a hex escape takes in every hex digit that follows, and
            // "b" is one.
            EXPECT_EQ(item.text, "Bl\xC3\xA5" "b\xC3\xA6r");
        }
    }
    // Once closed, its items are gone.
    EXPECT_EQ(QKGetItemValLong(100, 32), 0);
}

// Everything happens in the init message, while the dialog is open, and the single click then
// closes it. Reads of an unknown item give an empty text, 0 or false, and writes to it have no
// effect.
TEST_F(DialogDriver, ItemCallsOnItemsTheDialogLacksDoNothing)
{
    answers(R"([{"dialog": 100, "do": [{"click": 1}]}])");
    Script script;
    script.on = [&](std::int16_t message, std::int16_t dialog, std::int16_t, std::intptr_t) {
        if (message != QK_Init) return;
        QKSetItemText(dialog, 999, QZ::UniString("x", CC_UTF8));
        QKSetItemValLong(dialog, 999, 5);
        EXPECT_TRUE(QKGetItemText(dialog, 999).IsEmpty());
        EXPECT_EQ(QKGetItemValLong(dialog, 999), 0);
        EXPECT_FALSE(QKIsItemEnabled(dialog, 999));
        EXPECT_EQ(QKGetItemValLong(555, 32), 0) << "a dialog that is not open";
        EXPECT_EQ(QKGetItemValLong(dialog, 32), 255) << "the resource's value";
        QKListInsertItem(dialog, 32, -1);   // not a list
        EXPECT_EQ(QKListGetItemCount(dialog, 32), 0);

        // Rows: insertion positions, cells beyond the tab fields, selection.
        QKListSetTabFieldCount(dialog, 14, 2);
        QKListInsertItem(dialog, 14, -1);
        QKListInsertItem(dialog, 14, -1);
        QKListSetTabItemText(dialog, 14, 1, 1, QZ::UniString("first", CC_UTF8));
        // The row holding "first" moves from 1 to 2, which is why the text is found in cells[1][0]
        // at the end and the new row's cells are empty.
        QKListInsertItem(dialog, 14, 1);   // becomes row 1
        EXPECT_EQ(QKListGetItemCount(dialog, 14), 3);
        // Field 3 lies past the two tab fields and row 9 past the three rows, so both texts are
        // dropped.
        QKListSetTabItemText(dialog, 14, 1, 3, QZ::UniString("beyond", CC_UTF8));
        QKListSetTabItemText(dialog, 14, 9, 1, QZ::UniString("no row", CC_UTF8));
        QKListSetTabItemIcon(dialog, 14, 3, 2, QK::Icon(module_, 32728));
        EXPECT_EQ(QKListGetSelected(dialog, 14), 0);
        QKListSelectItem(dialog, 14, 3);
        QKListSelectItem(dialog, 14, 2);
        EXPECT_EQ(QKListGetSelected(dialog, 14), 2) << "one row selected at a time";
        QKListDeselectItem(dialog, 14, 2);
        EXPECT_EQ(QKListGetSelected(dialog, 14), 0);
        // There are only three rows, so selecting row 4 leaves nothing selected, which reads as 0.
        QKListSelectItem(dialog, 14, 4);
        EXPECT_EQ(QKListGetSelected(dialog, 14), 0);
        QKHideItem(dialog, 6);
    };
    EXPECT_EQ(show(100, script), 1);
    for (const sim::dialogs::ItemState& item : sim::dialogs::last_closed_items()) {
        if (item.item == 6) {
            EXPECT_FALSE(item.visible);
        }
        if (item.item != 14) continue;
        ASSERT_EQ(item.cells.size(), 3u);
        EXPECT_TRUE(item.cells[0].empty());
        EXPECT_EQ(item.cells[1][0], "first");
    }
}

// Each script breaks one rule. In the fourth the click on item 2 is answered 0 and the actions run
// out with the dialog still open; in the last the first click closes it with one action unused.
// Item 3 counts as disabled because the callback disables it at init.
TEST_F(DialogDriver, AnswersThatDoNotFitAreDriverErrors)
{
    struct Case {
        const char* answers;
        const char* message;
    };
    const Case cases[] = {
        {R"([{"dialog": 200, "do": [{"click": 1}]}])", "dialog 100 was shown, but the next answer is for dialog 200"},
        {R"([{"file": "a.zip"}])", "dialog 100 was shown, but the next answer is for a file dialog"},
        {R"([])", "no answer left for dialog 100"},
        {R"([{"dialog": 100, "do": [{"click": 2}]}])", "dialog 100 left open"},
        {R"([{"dialog": 100, "do": [{"click": 3}]}])", "item 3 of dialog 100 is disabled"},
        {R"([{"dialog": 100, "do": [{"click": 77}]}])", "dialog 100 has no item 77"},
        {R"([{"dialog": 100, "do": [{"text": 32, "value": "x"}]}])", "item 32 of dialog 100 is a number"},
        {R"([{"dialog": 100, "do": [{"click": 1}, {"click": 2}]}])", "dialog 100 closed with 1 action(s)"},
    };
    for (const Case& c : cases) {
        sim::dialogs::reset();
        // Set anew after each reset, so that the case does not depend on what a reset does to the
        // handler.
        sim::dialogs::set_fatal_handler(throwing_handler);
        answers(c.answers);
        Script script;
        script.on = [](std::int16_t message, std::int16_t dialog, std::int16_t, std::intptr_t) {
            if (message == QK_Init) QKDisableItem(dialog, 3);
        };
        try {
            show(100, script);
            ADD_FAILURE() << "no driver error for " << c.answers;
        } catch (const DriverError& error) {
            // A substring is enough, so the driver may say more around the expected words.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.answers << "\n  said: " << error.what();
        }
        // An open dialog would give 255 here, so 0 proves that it was closed even though an
        // exception passed through it.
        EXPECT_EQ(QKGetItemValLong(100, 32), 0) << "the dialog is closed after the error: " << c.answers;
    }
}

// The init message is sent before the answer is found not to fit, so the log holds that one line.
// The answer for dialog 200 is not used up and shows in the leftover message.
TEST_F(DialogDriver, AHandlerThatReturnsEndsTheDialogWithZero)
{
    sim::dialogs::set_fatal_handler(recording_handler);
    recorded().clear();
    answers(R"([{"dialog": 200, "do": [{"click": 1}]}])");
    Script script;
    EXPECT_EQ(show(100, script), 0);
    EXPECT_EQ(recorded().size(), 1u);
    EXPECT_EQ(sim::dialogs::log(), std::vector<std::string>{"100 msg 1 item 0 -> 0"}) << "no close message";
    EXPECT_NE(sim::dialogs::leftover_message().find("\"dialog\":200"), std::string::npos)
        << sim::dialogs::leftover_message();
}

// Answers are used in the order in which dialogs open, so 101 takes the second one while 100 is
// halfway through the first. Dialog 101 returns 2, the button clicked, because the callback
// answers 1 to any click there. Dialog 100 then goes on with its click on item 1 and is the last
// to close.
TEST_F(DialogDriver, DialogsOpenedFromACallbackTakeTheNextAnswer)
{
    answers(R"([{"dialog": 100, "do": [{"click": 5}, {"click": 1}]}, {"dialog": 101, "do": [{"click": 2}]}])");
    Script script;
    // A value no button gives, so a nested dialog that never ran would be noticed.
    std::int16_t inner = -1;
    script.on = [&](std::int16_t message, std::int16_t dialog, std::int16_t item, std::intptr_t) {
        if (dialog == 100 && message == QK_Click && item == 5) {
            Script nested;
            inner = show(101, nested);
            EXPECT_EQ(QKGetItemValLong(100, 32), 255) << "the outer dialog is still open";
        }
    };
    EXPECT_EQ(show(100, script), 1);
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{100, 101}));
    EXPECT_EQ(sim::dialogs::last_closed_dialog(), 100);
}

// The resource is checked before the answers are. Dialog 102 would otherwise meet the answer for
// 300 and raise a driver error; instead both calls return 0, send no message and leave one debug
// print each.
TEST_F(DialogDriver, MissingOrBrokenDialogResourcesAreNotShown)
{
    answers(R"([{"dialog": 300, "do": [{"click": 1}]}])");
    Script script;
    EXPECT_EQ(show(300, script), 0);
    EXPECT_EQ(show(102, script), 0);
    EXPECT_TRUE(sim::dialogs::shown().empty());
    EXPECT_TRUE(script.seen.empty());
    EXPECT_EQ(sim::record::debug_prints().size(), 2u);
}

TEST_F(DialogDriver, FileDialogsTakeAPathOrCancel)
{
    ScratchFolder base;
    sim::dialogs::set_base_folder(base.path().string());
#ifdef _WIN32
    // A path without a drive letter is not absolute on Windows, so each platform needs its own
    // example.
    const std::string absolute = "C:/data/Import";
#else
    const std::string absolute = "/data/Import";
#endif
    // Four answers for four calls, taken in turn by `open` and `folder`: a relative path, an
    // absolute one, and the two ways to cancel, a null file and "cancel".
    answers((R"([{"file": "Downloads/Kart.zip"}, {"file": ")" + absolute + R"("}, {"file": null}, {"cancel": true}])").c_str());
    QK::FileDialog open(QK::FileDialog::OpenFile);
    ASSERT_TRUE(open.Invoke());
    ASSERT_EQ(open.GetSelectionCount(), 1u);
    QZ::UniString path;
    open.GetSelectedFile(0).ToPath(&path);
    // A relative answer is resolved against the base folder set above; comparing as paths, not
    // strings, keeps the kind of separator out of it.
    EXPECT_EQ(std::filesystem::path(path.ToCStr().c_str()), base.path() / "Downloads" / "Kart.zip");
    EXPECT_TRUE(open.GetSelectedFolder().IsEmpty());

    QK::FileDialog folder(QK::FileDialog::OpenFolder);
    ASSERT_TRUE(folder.Invoke());
    EXPECT_EQ(folder.GetSelectionCount(), 0u);
    // The absolute answer ignores the base folder. make_preferred turns the slashes into
    // backslashes on Windows and changes nothing elsewhere.
    EXPECT_EQ(folder.GetSelectedFolder(), QF::Location(QZ::UniString(std::filesystem::path(absolute).make_preferred().string(), CC_UTF8)));

    EXPECT_FALSE(open.Invoke());
    EXPECT_EQ(open.GetSelectionCount(), 0u) << "a cancelled dialog selects nothing";
    EXPECT_FALSE(folder.Invoke());
    // File dialogs are noted as 0, the cancelled ones too.
    EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(sim::dialogs::leftover_message(), "");

    try {
        folder.Invoke();
        ADD_FAILURE() << "no driver error";
    } catch (const DriverError& error) {
        EXPECT_STREQ(error.what(), "no answer left for the file dialog");
    }
    // An answer is available this time, but it is meant for a dialog and not a file dialog, so it
    // does not fit either.
    answers(R"([{"dialog": 100, "do": []}])");
    EXPECT_THROW(folder.Invoke(), DriverError);
}

// Parsing needs no module and no open dialog, so the fixture is not used. Answers are numbered
// from 1: in the third case the first one is valid and the error must name "answer 2". The other
// cases include an unknown action, a missing value or field, a check value of 2 and a file that is
// not a string.
TEST(DialogAnswers, MalformedAnswersAreRefusedWithTheStep)
{
    const std::pair<const char*, const char*> cases[] = {
        {"{}", "not a JSON list"},
        {"[1, 2", "not a JSON list"},
        {R"([{"dialog": 1, "do": [{"click": 1}]}, {"dialog": "x"}])", "answer 2"},
        {R"([{"dialog": 1, "do": [{"press": 1}]}])", "answer 1"},
        {R"([{"dialog": 1, "do": [{"set": 4}]}])", "answer 1"},
        {R"([{"dialog": 1, "do": [{"check": 4, "value": 2}]}])", "answer 1"},
        {R"([{"dialog": 1, "do": [{"list": 4, "row": 1}]}])", "answer 1"},
        {R"([{"file": 5}])", "answer 1"},
        {R"([{"window": 5}])", "answer 1"},
    };
    for (const auto& [json, message] : cases) {
        std::string error;
        EXPECT_FALSE(sim::dialogs::load_answers(json, error)) << json;
        EXPECT_NE(error.find(message), std::string::npos) << json << " said: " << error;
    }
}

} // namespace
