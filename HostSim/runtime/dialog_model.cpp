// Dialog resources and the item calls of the dialog library. A call that
// names an item the open dialog does not have does nothing (getters answer 0
// or an empty text), as the host's library does.
#include "dialog_model.hpp"

#include "host/dialogs.hpp"
#include "utf.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string_view>

namespace sim::dialog_model {
namespace {

// Turns JSON dialog descriptions into Dialog objects and lets callers read and change the items of
// open dialogs by dialog id and item number. Parsing checks each item on its own, then that its
// number is new, before the item joins the dialog. The item calls look their target up with
// find_item, the list calls with find_list and, for a single cell, find_cell; all of these search
// the one list that open_dialogs returns. The code that opens a dialog must put it on that list,
// since nothing here does. Rows and fields count from 1 in the calls and from 0 in the vectors.
struct KindName {
    std::string_view name;
    Kind kind;
};

// Read in both directions, by kind_of when parsing and by kind_name when printing. A kind added to
// the enum needs a row here, or its name is refused and it prints as "?".
constexpr KindName kind_names[] = {
    {"button", Kind::button},     {"text", Kind::text},       {"textfield", Kind::textfield},
    {"number", Kind::number},     {"checkbox", Kind::checkbox}, {"chooser", Kind::chooser},
    {"icon", Kind::icon},         {"picture", Kind::picture}, {"separator", Kind::separator},
    {"list", Kind::list},
};

// The match is exact, so "button" is found and "Button" is not. On false, kind keeps the value it
// had.
bool kind_of(std::string_view name, Kind& kind) noexcept
{
    for (const KindName& entry : kind_names) {
        if (entry.name == name) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

// The range is tested in 64 bits before the caller narrows the number, so 40000 is refused instead
// of wrapping to -25536. A number written as 1.0 is a float to the JSON library and is refused
// too.
bool is_int16(const nlohmann::json& value) noexcept
{
    return value.is_number_integer() && value.get<std::int64_t>() >= INT16_MIN && value.get<std::int64_t>() <= INT16_MAX;
}

bool is_int32(const nlohmann::json& value) noexcept
{
    return value.is_number_integer() && value.get<std::int64_t>() >= INT32_MIN && value.get<std::int64_t>() <= INT32_MAX;
}

// Stops at the first fault and puts the reason into error. The item may be partly filled by then,
// so the caller must drop it on false.
bool parse_item(const nlohmann::json& entry, Item& item, std::string& error)
{
    // The order of the tests matters: operator[] on a const JSON object requires the key to exist,
    // so contains has to come first.
    if (!entry.is_object() || !entry.contains("item") || !is_int16(entry["item"]) || entry["item"].get<int>() < 1) {
        error = "an item without a number from 1";
        return false;
    }
    item.number = entry["item"].get<std::int16_t>();
    const std::string where = "item " + std::to_string(item.number);
    if (!entry.contains("kind") || !entry["kind"].is_string() || !kind_of(entry["kind"].get<std::string>(), item.kind)) {
        error = where + " has no known kind";
        return false;
    }
    if (entry.contains("text")) {
        if (!entry["text"].is_string()) {
            error = where + ": text is not a text";
            return false;
        }
        item.text = sim::utf::to_utf16(entry["text"].get<std::string>());
    }
    // The value of a number field, and the image of an icon or picture.
    for (const char* key : {"value", "icon", "picture"}) {
        // Each of the three keys is optional. icon and picture share the image member and picture
        // is read last, so an entry with icon 128 and picture 200 ends with image 200.
        if (!entry.contains(key)) continue;
        if (!is_int32(entry[key])) {
            error = where + ": " + key + " is not a whole number";
            return false;
        }
        (std::string_view(key) == "value" ? item.value : item.image) = entry[key].get<std::int32_t>();
    }
    return true;
}

} // namespace

const char* kind_name(Kind kind) noexcept
{
    for (const KindName& entry : kind_names) {
        // data() serves as a C string only because the names in the table are whole string
        // literals, which end in a NUL and live as long as the program.
        if (entry.kind == kind) return entry.name.data();
    }
    return "?";
}

// The pointer leads into the items vector, so it holds only until that vector changes size or the
// dialog is destroyed.
Item* Dialog::find(std::int16_t number) noexcept
{
    const auto it = std::find_if(items.begin(), items.end(), [number](const Item& item) { return item.number == number; });
    return it == items.end() ? nullptr : &*it;
}

// Adds to dialog without clearing it, so pass an empty one. On false it may already hold the title
// and the items before the faulty one.
bool parse_dialog(std::span<const unsigned char> bytes, Dialog& dialog, std::string& error)
{
    // The final false turns off exceptions: malformed text comes back as a discarded value, which
    // the next test catches.
    const nlohmann::json root = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // The title is optional. One that is missing or not a text leaves dialog.title as it was and
    // is no error.
    if (root.contains("title") && root["title"].is_string()) dialog.title = root["title"].get<std::string>();
    if (!root.contains("items") || !root["items"].is_array()) {
        error = "no list of items";
        return false;
    }
    std::set<std::int16_t> numbers;
    for (const nlohmann::json& entry : root["items"]) {
        Item item;
        if (!parse_item(entry, item, error)) return false;
        // insert reports false for a number already seen. Dialog::find answers the first match, so
        // a second item 5 could never be reached.
        if (!numbers.insert(item.number).second) {
            error = "item " + std::to_string(item.number) + " is given twice";
            return false;
        }
        dialog.items.push_back(std::move(item));
    }
    return true;
}

// The list is built on the first call and shared from then on. It owns its dialogs, so removing an
// entry also ends every Item pointer into that dialog.
std::vector<std::unique_ptr<Dialog>>& open_dialogs() noexcept
{
    static std::vector<std::unique_ptr<Dialog>> open;
    return open;
}

Item* find_item(std::int16_t dialog_id, std::int16_t item) noexcept
{
    auto& open = open_dialogs();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        // The search ends at the innermost dialog with this id, even when that dialog lacks the
        // item; an outer one with the same id is not tried.
        if ((*it)->id == dialog_id) return (*it)->find(item);
    }
    return nullptr;
}

Item* find_list(std::int16_t dialog_id, std::int16_t item) noexcept
{
    Item* found = find_item(dialog_id, item);
    return found != nullptr && found->kind == Kind::list ? found : nullptr;
}

} // namespace sim::dialog_model

namespace {

using sim::dialog_model::find_item;
using sim::dialog_model::find_list;

// The cell at (row, field) of a list, both from 1, or nullptr. A field beyond
// the list's tab fields is refused; a list without tab fields has one.
sim::dialog_model::Cell* find_cell(std::int16_t dialog_id, std::int16_t item, std::int16_t row, std::int16_t field)
{
    sim::dialog_model::Item* list = find_list(dialog_id, item);
    if (list == nullptr || row < 1 || static_cast<std::size_t>(row) > list->rows.size()) return nullptr;
    const std::size_t fields = std::max<std::size_t>(list->fields.size(), 1);
    if (field < 1 || static_cast<std::size_t>(field) > fields) return nullptr;
    auto& cells = list->rows[static_cast<std::size_t>(row) - 1].cells;
    // A row starts without cells and grows when a field is first touched: asking for field 3 of a
    // new row makes cells 1 to 3. Growing may move the cells, so use the returned pointer before
    // the next lookup in that row.
    if (cells.size() < static_cast<std::size_t>(field)) cells.resize(static_cast<std::size_t>(field));
    return &cells[static_cast<std::size_t>(field) - 1];
}

} // namespace

void QKSetItemText(std::int16_t dialog_id, std::int16_t item, const QZ::UniString& text)
{
    if (auto* found = find_item(dialog_id, item)) found->text.assign(text.View());
}

QZ::UniString QKGetItemText(std::int16_t dialog_id, std::int16_t item)
{
    const auto* found = find_item(dialog_id, item);
    return found == nullptr ? QZ::UniString() : QZ::UniString(std::u16string_view(found->text));
}

void QKSetItemValLong(std::int16_t dialog_id, std::int16_t item, std::int32_t value)
{
    if (auto* found = find_item(dialog_id, item)) found->value = value;
}

// A stored value of 0 and a missing item give the same answer.
std::int32_t QKGetItemValLong(std::int16_t dialog_id, std::int16_t item)
{
    const auto* found = find_item(dialog_id, item);
    return found == nullptr ? 0 : found->value;
}

void QKEnableItem(std::int16_t dialog_id, std::int16_t item)
{
    if (auto* found = find_item(dialog_id, item)) found->enabled = true;
}

void QKDisableItem(std::int16_t dialog_id, std::int16_t item)
{
    if (auto* found = find_item(dialog_id, item)) found->enabled = false;
}

void QKHideItem(std::int16_t dialog_id, std::int16_t item)
{
    if (auto* found = find_item(dialog_id, item)) found->visible = false;
}

void QKShowItem(std::int16_t dialog_id, std::int16_t item)
{
    if (auto* found = find_item(dialog_id, item)) found->visible = true;
}

// Looks at the enabled flag alone, so an item that was hidden while enabled still answers true.
bool QKIsItemEnabled(std::int16_t dialog_id, std::int16_t item)
{
    const auto* found = find_item(dialog_id, item);
    return found != nullptr && found->enabled;
}

void QKSetItemImage(std::int16_t dialog_id, std::int16_t item, const QK::Image& image)
{
    if (auto* found = find_item(dialog_id, item)) found->image = image.GetId();
}

// Fields that remain keep their data, new ones start zeroed, and a negative count is ignored.
// Cells already in the rows stay even when the count shrinks, though find_cell then refuses their
// field numbers.
void QKListSetTabFieldCount(std::int16_t dialog_id, std::int16_t item, std::int16_t count)
{
    if (auto* list = find_list(dialog_id, item); list != nullptr && count >= 0) {
        list->fields.resize(static_cast<std::size_t>(count));
    }
}

void QKListSetTabFieldData(std::int16_t dialog_id, std::int16_t item, std::int16_t field, std::int16_t begin,
                           std::int16_t end, std::int16_t first_code, std::int16_t second_code, bool first_switch,
                           bool second_switch)
{
    auto* list = find_list(dialog_id, item);
    // The field must already exist through QKListSetTabFieldCount; the single implied field that
    // find_cell grants a plain list has no entry to fill here.
    if (list == nullptr || field < 1 || static_cast<std::size_t>(field) > list->fields.size()) return;
    list->fields[static_cast<std::size_t>(field) - 1] =
        sim::dialog_model::TabField{begin, end, first_code, second_code, first_switch, second_switch};
}

void QKListInsertItem(std::int16_t dialog_id, std::int16_t item, std::int16_t position)
{
    auto* list = find_list(dialog_id, item);
    if (list == nullptr) return;
    // Position p (from 1) makes the new row row p; -1 or beyond the end appends.
    const bool append = position < 1 || static_cast<std::size_t>(position) > list->rows.size();
    // With three rows, position 2 inserts before the old second row, while 0, -1 and 4 all append.
    // A selected row that moves down stays selected, because the flag is kept in the row.
    const auto at = append ? list->rows.end() : list->rows.begin() + (position - 1);
    list->rows.insert(at, sim::dialog_model::Row{});
}

std::int16_t QKListGetItemCount(std::int16_t dialog_id, std::int16_t item)
{
    const auto* list = find_list(dialog_id, item);
    return list == nullptr ? 0 : static_cast<std::int16_t>(list->rows.size());
}

void QKListSetTabItemText(std::int16_t dialog_id, std::int16_t item, std::int16_t row, std::int16_t field,
                          const QZ::UniString& text)
{
    if (auto* cell = find_cell(dialog_id, item, row, field)) cell->text.assign(text.View());
}

void QKListSetTabItemIcon(std::int16_t dialog_id, std::int16_t item, std::int16_t row, std::int16_t field,
                          const QK::Icon& icon)
{
    if (auto* cell = find_cell(dialog_id, item, row, field)) cell->icon = icon.GetId();
}

// The lists are single-selection: selecting a row deselects the others.
void QKListSelectItem(std::int16_t dialog_id, std::int16_t item, std::int16_t row)
{
    auto* list = find_list(dialog_id, item);
    if (list == nullptr || row < 1 || static_cast<std::size_t>(row) > list->rows.size()) return;
    // Clearing comes after the range check, so a call with a bad row number leaves the present
    // selection alone.
    for (auto& each : list->rows) each.selected = false;
    list->rows[static_cast<std::size_t>(row) - 1].selected = true;
}

void QKListDeselectItem(std::int16_t dialog_id, std::int16_t item, std::int16_t row)
{
    auto* list = find_list(dialog_id, item);
    if (list == nullptr || row < 1 || static_cast<std::size_t>(row) > list->rows.size()) return;
    list->rows[static_cast<std::size_t>(row) - 1].selected = false;
}

// Answers the row number from 1, which leaves 0 free to mean that no row is selected or that there
// is no such list.
std::int16_t QKListGetSelected(std::int16_t dialog_id, std::int16_t item)
{
    const auto* list = find_list(dialog_id, item);
    if (list == nullptr) return 0;
    for (std::size_t i = 0; i < list->rows.size(); ++i) {
        if (list->rows[i].selected) return static_cast<std::int16_t>(i + 1);
    }
    return 0;
}
