// The dialog driver: runs modal dialogs and file dialogs from a list of
// answer steps (or, in interactive mode, from lines typed in the terminal).
// Every message sent to a callback is logged. When the answers do not fit the
// dialogs shown, the fatal handler is told; when it returns, the dialog ends
// at once with answer 0 and without its close message.
#include "dialog_model.hpp"
#include "host/dialogs.hpp"
#include "host/diagnostics.hpp"
#include "sim/control.hpp"
#include "utf.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

using sim::dialog_model::Dialog;
using sim::dialog_model::Item;
using sim::dialog_model::Kind;

// Both the JSON reader and the terminal reader fill this. Which fields count depends on type:
// value for set and check, typed for text, row and field for list; a click needs the item alone.
struct Action {
    enum Type { click, set, text, check, list } type = click;
    std::int16_t item = 0;
    std::int32_t value = 0;
    std::string typed;   // UTF-8, for a text action
    std::int16_t row = 0;
    std::int16_t field = 0;
};

// A cancel step is a file dialog's answer without a path, so it does not match a modal dialog.
// dialog_id and actions matter for dialog steps only.
struct Step {
    enum Type { dialog, file, cancel } type = dialog;
    std::int32_t dialog_id = 0;
    std::vector<Action> actions;
    std::string path;   // file steps
    std::string source; // the step as written, for messages
};

// With this handler a mismatch ends the process, so the code after a fatal() call runs only when a
// replaced handler returns.
void default_fatal(const std::string& message)
{
    std::fprintf(stderr, "strucora-sim: %s\n", message.c_str());
    std::exit(2);
}

struct DriverState {
    std::vector<Step> steps;
    // Index of the first unused step. Modal and file dialogs share it, so their answers must stand
    // in one list in the order the dialogs appear.
    std::size_t next = 0;
    bool interactive = false;
    void (*fatal)(const std::string&) = default_fatal;
    std::vector<std::int32_t> shown;
    std::vector<std::string> log;
    std::string base_folder;
    std::int32_t last_closed = 0;
    std::vector<sim::dialogs::ItemState> last_items;
    std::vector<sim::dialogs::ClosedDialog> closed;
};

DriverState& state() noexcept
{
    static DriverState s;
    return s;
}

// This may return, so callers must follow it with their own way out, such as answer 0,
// Outcome::failed or nullopt.
void fatal(const std::string& message) { state().fatal(message); }

std::string dialog_name(std::int32_t id) { return "dialog " + std::to_string(id); }

// ---- Reading the answers ----

bool is_int(const nlohmann::json& value, std::int64_t low, std::int64_t high)
{
    // The type test comes first, so get() runs on integers only. 2.0 and true are not integers to
    // the JSON library and are refused.
    return value.is_number_integer() && value.get<std::int64_t>() >= low && value.get<std::int64_t>() <= high;
}

// The first key found decides the kind, in the order click, set or check, text, list. A branch
// whose values do not fit falls through to the common message at the end, and action may then be
// partly filled.
bool parse_action(const nlohmann::json& entry, Action& action, std::string& error)
{
    // Call this only after contains(key): indexing a const JSON object with a missing key is
    // undefined. The range 1 to 32767 makes the narrowing to 16 bits lossless.
    const auto item_of = [&](const char* key) {
        if (!is_int(entry[key], 1, INT16_MAX)) return false;
        action.item = entry[key].get<std::int16_t>();
        return true;
    };
    if (!entry.is_object()) {
        error = "an action is not an object";
        return false;
    }
    if (entry.contains("click")) {
        action.type = Action::click;
        if (item_of("click")) return true;
    } else if (entry.contains("set") || entry.contains("check")) {
        // When an entry holds both keys, check wins and the item number is read from "check".
        const bool check = entry.contains("check");
        action.type = check ? Action::check : Action::set;
        // A missing value becomes JSON null, which is neither a boolean nor an integer, so the
        // entry ends in the error below.
        const nlohmann::json& value = entry.contains("value") ? entry["value"] : nlohmann::json();
        if (item_of(check ? "check" : "set")) {
            // A check may be written as true or false or as 1 or 0. For a set, a boolean is
            // refused, since only the integer test below applies to it.
            if (check && value.is_boolean()) {
                action.value = value.get<bool>() ? 1 : 0;
                return true;
            }
            if (check ? is_int(value, 0, 1) : is_int(value, INT32_MIN, INT32_MAX)) {
                action.value = value.get<std::int32_t>();
                return true;
            }
        }
    } else if (entry.contains("text")) {
        action.type = Action::text;
        if (item_of("text") && entry.contains("value") && entry["value"].is_string()) {
            action.typed = entry["value"].get<std::string>();
            return true;
        }
    } else if (entry.contains("list")) {
        action.type = Action::list;
        // contains() stands before each lookup for the same reason as in item_of. Row and field
        // may be 0, unlike the item number.
        if (item_of("list") && entry.contains("row") && is_int(entry["row"], 0, INT16_MAX) && entry.contains("field") &&
            is_int(entry["field"], 0, INT16_MAX)) {
            action.row = entry["row"].get<std::int16_t>();
            action.field = entry["field"].get<std::int16_t>();
            return true;
        }
    }
    error = "action " + entry.dump() + " is not a click, set, check, text or list action";
    return false;
}

// "dialog" is looked for before "file", and "file" before "cancel"; the first one present settles
// the step and the later ones are ignored.
bool parse_step(const nlohmann::json& entry, Step& step, std::string& error)
{
    if (!entry.is_object()) {
        error = "not an object";
        return false;
    }
    // Kept before the kind is known, because run_scripted, file_answer and leftover_message quote
    // it when the step does not fit or is left over.
    step.source = entry.dump();
    if (entry.contains("dialog")) {
        // The range is that of the 16-bit id QKModalDialog takes; a larger number could not match
        // a dialog.
        if (!is_int(entry["dialog"], INT16_MIN, INT16_MAX)) {
            error = "\"dialog\" is not a dialog id";
            return false;
        }
        step.type = Step::dialog;
        step.dialog_id = entry["dialog"].get<std::int32_t>();
        // A step without "do" is valid and matches its dialog, but with no action to close it
        // run_scripted reports the dialog as left open.
        if (!entry.contains("do")) return true;
        if (!entry["do"].is_array()) {
            error = "\"do\" is not a list";
            return false;
        }
        for (const nlohmann::json& each : entry["do"]) {
            Action action;
            if (!parse_action(each, action, error)) return false;
            step.actions.push_back(std::move(action));
        }
        return true;
    }
    if (entry.contains("file")) {
        // {"file": null} and {"cancel": true} give the same step.
        if (entry["file"].is_null()) {
            step.type = Step::cancel;
            return true;
        }
        if (entry["file"].is_string()) {
            step.type = Step::file;
            step.path = entry["file"].get<std::string>();
            return true;
        }
        error = "\"file\" is neither a path nor null";
        return false;
    }
    if (entry.contains("cancel") && entry["cancel"] == true) {
        step.type = Step::cancel;
        return true;
    }
    error = "neither a dialog step nor a file step";
    return false;
}

// ---- Running one dialog ----

enum class Outcome { open, closed, failed };

// The state of one modal call, kept on the stack of QKModalDialog so that nested dialogs each have
// their own. closed_by has a meaning only after Outcome::closed.
struct Run {
    Dialog& dialog;
    QKCallback callback;
    std::intptr_t user_data;
    std::int16_t closed_by = 0;
};

// Without a callback a click is answered 1 and other messages 0, so the first click closes the
// dialog.
std::int16_t send(Run& run, std::int16_t message, std::int16_t item, std::intptr_t msg_data, const std::string& extra)
{
    const std::int16_t answer =
        run.callback == nullptr ? std::int16_t(message == QK_Click ? 1 : 0)
                                : run.callback(message, run.dialog.id, item, run.user_data, msg_data);
    // The entry needs the answer, so it is written after the callback returns. If the callback
    // opens another dialog, that dialog's entries come before the message that opened it.
    state().log.push_back(std::to_string(run.dialog.id) + " msg " + std::to_string(message) + " item " +
                          std::to_string(item) + extra + " -> " + std::to_string(answer));
    return answer;
}

// Copies the dialog's items into plain values, since the Dialog itself is gone once QKModalDialog
// returns. It must run before QK_Close is sent: what the callback changes during that message is
// not in the record.
void keep_final_state(const Dialog& dialog)
{
    DriverState& s = state();
    s.last_closed = dialog.id;
    s.last_items.clear();
    for (const Item& item : dialog.items) {
        sim::dialogs::ItemState kept;
        kept.item = item.number;
        kept.kind = sim::dialog_model::kind_name(item.kind);
        kept.text = sim::utf::to_utf8(item.text);
        kept.value = item.value;
        kept.enabled = item.enabled;
        kept.visible = item.visible;
        kept.image = item.image;
        for (const auto& field : item.fields) {
            kept.tab_fields.push_back({field.begin, field.end, field.first_code, field.second_code,
                                       field.first_switch ? 1 : 0, field.second_switch ? 1 : 0});
        }
        for (std::size_t r = 0; r < item.rows.size(); ++r) {
            // Rows are numbered from 1, so that 0 can mean none. With the second and fourth rows
            // selected, r = 1 stores 2, and the test for 0 keeps the fourth from replacing it.
            if (item.rows[r].selected && kept.selected_row == 0) kept.selected_row = static_cast<std::int16_t>(r + 1);
            std::vector<std::string> cells;
            std::vector<std::int32_t> icons;
            for (const auto& cell : item.rows[r].cells) {
                cells.push_back(sim::utf::to_utf8(cell.text));
                icons.push_back(cell.icon);
            }
            kept.cells.push_back(std::move(cells));
            kept.icons.push_back(std::move(icons));
        }
        s.last_items.push_back(std::move(kept));
    }
    s.closed.push_back({dialog.id, s.last_items});
}

// The item an action works on, or nullptr after telling the fatal handler why
// a user could not do it.
Item* usable_item(Run& run, std::int16_t number)
{
    const std::string where = "item " + std::to_string(number) + " of " + dialog_name(run.dialog.id);
    // Looked up afresh for each action, because the callback may have shown, hidden, enabled or
    // disabled items since the last one. A hidden item is reported as hidden even if it is
    // disabled too.
    Item* item = run.dialog.find(number);
    if (item == nullptr) {
        fatal(dialog_name(run.dialog.id) + " has no item " + std::to_string(number));
    } else if (!item->visible) {
        fatal(where + " is hidden");
    } else if (!item->enabled) {
        fatal(where + " is disabled");
    } else {
        return item;
    }
    return nullptr;
}

// A click fits every kind, a list included. On a list it carries no row or field, and an answer of
// 1 closes the dialog, unlike a list action.
bool takes(const Action& action, Kind kind)
{
    switch (action.type) {
    case Action::set: return kind == Kind::number || kind == Kind::checkbox || kind == Kind::chooser;
    case Action::check: return kind == Kind::checkbox;
    case Action::text: return kind == Kind::textfield;
    case Action::list: return kind == Kind::list;
    case Action::click: return true;
    }
    return false;
}

// Gives failed only after the fatal handler has been told, so callers need no message of their
// own. open means the dialog waits for the next action.
Outcome run_action(Run& run, const Action& action)
{
    Item* item = usable_item(run, action.item);
    if (item == nullptr) return Outcome::failed;
    if (!takes(action, item->kind)) {
        fatal("item " + std::to_string(action.item) + " of " + dialog_name(run.dialog.id) + " is a " +
              sim::dialog_model::kind_name(item->kind) + ", which that action does not fit");
        return Outcome::failed;
    }
    switch (action.type) {
    case Action::set:
    case Action::check:
        // The new value is stored before the message goes out, so a callback that reads the item
        // during QK_Change finds the new one.
        item->value = action.value;
        send(run, QK_Change, action.item, 0, "");
        return Outcome::open;
    case Action::text:
        item->text = sim::utf::to_utf16(action.typed);
        send(run, QK_Change, action.item, 0, "");
        return Outcome::open;
    case Action::list: {
        // The callback gets the address of this local through msg_data, so the data is valid only
        // until the callback returns.
        QKListClickData where{action.row, action.field};
        send(run, QK_Click, action.item, reinterpret_cast<std::intptr_t>(&where),
             " row " + std::to_string(action.row) + " field " + std::to_string(action.field));
        // A click in a list does not close the dialog, whatever the answer.
        return Outcome::open;
    }
    case Action::click:
        // Only the answer 1 closes the dialog; 0 or another number leaves it open.
        if (send(run, QK_Click, action.item, 0, "") != 1) return Outcome::open;
        run.closed_by = action.item;
        keep_final_state(run.dialog);
        // Sent while the dialog is still on the open stack, which it leaves when QKModalDialog
        // returns. The answer to this message is logged but cannot keep the dialog open.
        send(run, QK_Close, action.item, 0, "");
        return Outcome::closed;
    }
    return Outcome::failed;
}

// ---- The terminal driver ----
// It talks on standard error: standard output belongs to the plug-in.

void print_dialog(const Dialog& dialog)
{
    std::cerr << "== dialog " << dialog.id << ": " << dialog.title << '\n';
    for (const Item& item : dialog.items) {
        std::cerr << "  " << item.number << ' ' << sim::dialog_model::kind_name(item.kind);
        if (!item.text.empty()) std::cerr << " \"" << sim::utf::to_utf8(item.text) << '"';
        if (item.kind == Kind::number || item.kind == Kind::checkbox || item.kind == Kind::chooser) {
            std::cerr << " = " << item.value;
        }
        if (!item.enabled) std::cerr << " (disabled)";
        if (!item.visible) std::cerr << " (hidden)";
        std::cerr << '\n';
        for (std::size_t r = 0; r < item.rows.size(); ++r) {
            // Counted from 1, with a star before selected rows.
            std::cerr << "    " << (item.rows[r].selected ? '*' : ' ') << (r + 1) << ':';
            for (const auto& cell : item.rows[r].cells) {
                // A cell with an icon and no text is shown by its icon id, such as [#128], so that
                // it does not look empty.
                std::cerr << " [" << (cell.text.empty() && cell.icon != 0 ? "#" + std::to_string(cell.icon)
                                                                          : sim::utf::to_utf8(cell.text))
                          << ']';
            }
            std::cerr << '\n';
        }
    }
    std::cerr << "click N | set N V | check N V | text N TEXT | list N ROW FIELD\n> " << std::flush;
}

// The whole word must be a number: "12x" stops at the x and is refused, as is a number too large
// for 64 bits. "-5" is read, but "+5" is not, since from_chars takes no plus sign.
bool read_number(std::istringstream& words, std::int64_t& number)
{
    std::string word;
    if (!(words >> word)) return false;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    return error == std::errc() && end == word.data() + word.size();
}

// One action read from a terminal line; nullopt when the line is not one.
std::optional<Action> parse_line(const std::string& line)
{
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    Action action;
    std::int64_t item = 0;
    std::int64_t a = 0;
    std::int64_t b = 0;
    // The item number is the second word of every verb, so it is checked before the verb itself.
    // The range makes the cast below lossless.
    if (!read_number(words, item) || item < 1 || item > INT16_MAX) return std::nullopt;
    action.item = static_cast<std::int16_t>(item);
    if (verb == "click") {
        action.type = Action::click;
    } else if ((verb == "set" || verb == "check") && read_number(words, a) && a >= INT32_MIN && a <= INT32_MAX) {
        action.type = verb == "set" ? Action::set : Action::check;
        action.value = static_cast<std::int32_t>(a);
    } else if (verb == "text") {
        action.type = Action::text;
        // Blanks before the text are skipped and the rest of the line is kept, inner spaces
        // included. "text 5" alone gives an empty text, which clears the field.
        std::getline(words >> std::ws, action.typed);
    } else if (verb == "list" && read_number(words, a) && read_number(words, b) && a >= 0 && a <= INT16_MAX &&
               b >= 0 && b <= INT16_MAX) {
        action.type = Action::list;
        action.row = static_cast<std::int16_t>(a);
        action.field = static_cast<std::int16_t>(b);
    } else {
        return std::nullopt;
    }
    return action;
}

// Asks again after an open or failed action, and leaves only when a click closes the dialog or the
// input ends.
std::int16_t run_interactive(Run& run)
{
    for (;;) {
        print_dialog(run.dialog);
        std::string line;
        if (!std::getline(std::cin, line)) {
            fatal("no answer left for " + dialog_name(run.dialog.id));
            return 0;
        }
        const std::optional<Action> action = parse_line(line);
        if (!action) {
            std::cerr << "?\n";
            continue;
        }
        // In the terminal a mistaken action is told and the dialog goes on.
        const auto keep = state().fatal;
        // The handler is swapped for the length of one action. A dialog opened by the callback
        // meanwhile reports through the printing handler too.
        state().fatal = [](const std::string& message) { std::cerr << message << '\n'; };
        const Outcome outcome = run_action(run, *action);
        state().fatal = keep;
        if (outcome == Outcome::closed) return run.closed_by;
    }
}

// Uses up one step for the dialog. When the step does not match, next stays where it is, so
// leftover_message still counts that step.
std::int16_t run_scripted(Run& run)
{
    DriverState& s = state();
    if (s.next >= s.steps.size()) {
        fatal("no answer left for " + dialog_name(run.dialog.id));
        return 0;
    }
    const Step& step = s.steps[s.next];
    if (step.type != Step::dialog || step.dialog_id != run.dialog.id) {
        fatal(dialog_name(run.dialog.id) + " was shown, but the next answer is for " +
              (step.type == Step::dialog ? dialog_name(step.dialog_id) : std::string("a file dialog")) + ": " +
              step.source);
        return 0;
    }
    // Moved on before the actions run, so that a dialog opened from a callback takes the step
    // after this one.
    ++s.next;
    // The step is copied: a nested dialog's answers do not move it.
    const std::vector<Action> actions = step.actions;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const Outcome outcome = run_action(run, actions[i]);
        // run_action has already told the fatal handler, so a second message would only repeat the
        // fault.
        if (outcome == Outcome::failed) return 0;
        if (outcome == Outcome::closed) {
            // If the second of four actions closes the dialog, i is 1 and 4 - 1 - 1 = 2 actions
            // are reported. The dialog did close, so its item is still the answer when the handler
            // returns.
            if (i + 1 < actions.size()) {
                fatal(dialog_name(run.dialog.id) + " closed with " + std::to_string(actions.size() - i - 1) +
                      " action(s) of its answer left");
            }
            return run.closed_by;
        }
    }
    // Reached when the actions ran out without a closing click. No final state is kept for this
    // dialog.
    fatal(dialog_name(run.dialog.id) + " left open");
    return 0;
}

// Takes the open dialog off the stack on every way out, a throwing fatal
// handler included.
struct OpenDialog {
    Dialog& dialog;
    // The member refers to the Dialog itself and not to its place on the stack, so it stays good
    // when nested dialogs are pushed.
    explicit OpenDialog(std::unique_ptr<Dialog> made)
        : dialog(*sim::dialog_model::open_dialogs().emplace_back(std::move(made)))
    {
    }
    // Removes the last entry whichever it is, so dialogs must end in the reverse order of opening.
    // Nested calls of QKModalDialog keep that order.
    ~OpenDialog() { sim::dialog_model::open_dialogs().pop_back(); }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;
};

// A relative path is joined to the base folder, or to the current directory when none is set. The
// tidying works on the text alone and follows no links: with base folder /w, "a/../b.txt" becomes
// /w/b.txt. The file need not exist.
std::string resolve(const std::string& path)
{
    std::filesystem::path chosen = sim::utf::native_path(path);
    if (chosen.is_relative() && !state().base_folder.empty())
        chosen = sim::utf::native_path(state().base_folder) / chosen;
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(chosen, ignored);
    // absolute() gives an empty path on failure; the path as chosen is then used instead.
    return sim::utf::utf8_of((absolute.empty() ? chosen : absolute).lexically_normal());
}

// The path a file dialog answers, or nullopt when it is cancelled.
std::optional<std::string> file_answer()
{
    DriverState& s = state();
    if (s.interactive) {
        std::cerr << "== file dialog\nfile PATH | cancel\n> " << std::flush;
        std::string line;
        if (!std::getline(std::cin, line)) {
            fatal("no answer left for the file dialog");
            return std::nullopt;
        }
        // Everything after the first space is the path, so names with spaces need no quotes. A
        // line that does not begin with "file " counts as cancel.
        if (line.rfind("file ", 0) == 0) return line.substr(5);
        return std::nullopt;
    }
    if (s.next >= s.steps.size()) {
        fatal("no answer left for the file dialog");
        return std::nullopt;
    }
    const Step& step = s.steps[s.next];
    // The step is not used up here, so it stays available to the dialog it names.
    if (step.type == Step::dialog) {
        fatal("a file dialog was shown, but the next answer is for " + dialog_name(step.dialog_id) + ": " + step.source);
        return std::nullopt;
    }
    ++s.next;
    if (step.type == Step::cancel) return std::nullopt;
    return step.path;
}

} // namespace

// Answers the number of the item that closed the dialog. Actions take item numbers from 1 up, so 0
// cannot be mistaken for a click; it means the dialog was not shown or did not end by one.
std::int16_t QKModalDialog(QH::Module module, std::int16_t dialog_id, QH::Module /*help_module*/, QKCallback callback,
                           std::intptr_t user_data)
{
    auto made = std::make_unique<Dialog>();
    made->id = dialog_id;
    const std::span<const unsigned char> resource = QH::GetResource(module, QH::Dialog, dialog_id);
    // Stands for the case of an empty resource, where parse_dialog is not called and sets no
    // message.
    std::string error = "the module has no such dialog";
    if (resource.empty() || !sim::dialog_model::parse_dialog(resource, *made, error)) {
        QJPrintf("QKModalDialog: dialog %d cannot be shown: %s", static_cast<int>(dialog_id), error.c_str());
        return 0;
    }
    // On the stack before the first message, so that the dialog is already the open one when the
    // callback handles QK_Init.
    OpenDialog open(std::move(made));
    state().shown.push_back(dialog_id);
    Run run{open.dialog, callback, user_data};
    // The answer to QK_Init is logged and otherwise ignored.
    send(run, QK_Init, 0, 0, "");
    return state().interactive ? run_interactive(run) : run_scripted(run);
}

namespace QK {

FileDialog::FileDialog(std::int32_t type) : type_(type) {}

// The filters are stored but not applied: Invoke takes an answer whatever its file type.
void FileDialog::AddFilter(QM::FileTypeId type, std::int32_t /*extension_option*/) { filters_.Push(type); }

void FileDialog::SetTitle(const QZ::UniString& title) { title_ = title; }

bool FileDialog::Invoke()
{
    // Results of an earlier call are dropped first, so a cancelled dialog leaves no old choice
    // behind.
    selection_.Clear();
    folder_.Clear();
    state().shown.push_back(0);
    const std::optional<std::string> answer = file_answer();
    if (!answer) {
        state().log.push_back("file dialog -> cancel");
        return false;
    }
    const std::string path = resolve(*answer);
    state().log.push_back("file dialog -> " + path);
    const QF::Location chosen(QZ::UniString(path, CC_UTF8));
    // The choice goes to one place only: folder_ when a folder was asked for, else a single entry
    // in selection_.
    if (type_ == OpenFolder) {
        folder_ = chosen;
    } else {
        selection_.Push(chosen);
    }
    return true;
}

} // namespace QK

namespace sim::dialogs {

// All or nothing: the steps are built in a local list and put in place only when every entry is
// good, so a faulty text leaves the earlier answers and their position as they were.
bool load_answers(const std::string& json, std::string& error)
{
    // The last argument turns exceptions off; bad JSON comes back as a discarded value, tested
    // next.
    const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_array()) {
        error = "the answers are not a JSON list";
        return false;
    }
    std::vector<Step> steps;
    for (std::size_t i = 0; i < root.size(); ++i) {
        Step step;
        if (!parse_step(root[i], step, error)) {
            // Entries are counted from 1 in the message: a bare number as third entry gives
            // "answer 3: not an object".
            error = "answer " + std::to_string(i + 1) + ": " + error;
            return false;
        }
        steps.push_back(std::move(step));
    }
    state().steps = std::move(steps);
    state().next = 0;
    return true;
}

// Read anew by each dialog when it runs. Scripted steps already loaded stay unused while this is
// on.
void set_interactive(bool interactive) noexcept { state().interactive = interactive; }

void set_fatal_handler(void (*handler)(const std::string& message)) noexcept
{
    // A null handler brings the default back, so the pointer can be called without a test.
    state().fatal = handler == nullptr ? default_fatal : handler;
}

std::string leftover_message()
{
    const DriverState& s = state();
    if (s.next >= s.steps.size()) return {};
    // With five steps and next at 3, two are left and the fourth step is quoted.
    return std::to_string(s.steps.size() - s.next) + " answer(s) left over, the next: " + s.steps[s.next].source;
}

// This and the other getters that return references give the live records: later dialogs add to or
// replace them and reset empties them, so copy what must last.
const std::vector<std::int32_t>& shown() noexcept { return state().shown; }
void set_base_folder(const std::string& path) { state().base_folder = path; }
const std::vector<std::string>& log() noexcept { return state().log; }
// Stays 0 until a click closes a dialog. One that ended through the fatal handler leaves the
// earlier id and items in place.
std::int32_t last_closed_dialog() noexcept { return state().last_closed; }
const std::vector<ItemState>& last_closed_items() noexcept { return state().last_items; }
const std::vector<ClosedDialog>& closed_dialogs() noexcept { return state().closed; }

// The stack of open dialogs is left alone, since each OpenDialog takes its own entry off.
void reset() noexcept
{
    DriverState& s = state();
    s.steps.clear();
    s.next = 0;
    s.interactive = false;
    s.fatal = default_fatal;
    s.shown.clear();
    s.log.clear();
    s.base_folder.clear();
    s.last_closed = 0;
    s.last_items.clear();
    s.closed.clear();
}

} // namespace sim::dialogs
