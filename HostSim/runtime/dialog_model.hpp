// The item model of the stand-in dialogs: what a dialog resource describes
// and what the callbacks change while it is open. Internal to the runtime.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sim::dialog_model {

enum class Kind { button, text, textfield, number, checkbox, chooser, icon, picture, separator, list };

const char* kind_name(Kind kind) noexcept;

struct Cell {
    std::u16string text;
    std::int32_t icon = 0;
};

struct Row {
    std::vector<Cell> cells;
    bool selected = false;
};

struct TabField {
    std::int16_t begin = 0;
    std::int16_t end = 0;
    std::int16_t first_code = 0;
    std::int16_t second_code = 0;
    bool first_switch = false;
    bool second_switch = false;
};

struct Item {
    std::int16_t number = 0;
    Kind kind = Kind::button;
    std::u16string text;
    std::int32_t value = 0;   // number, checkbox (0/1), chooser
    bool enabled = true;
    bool visible = true;
    std::int32_t image = 0;   // icon or picture resource id
    std::vector<TabField> fields;
    std::vector<Row> rows;
};

struct Dialog {
    std::int16_t id = 0;
    std::string title;
    std::vector<Item> items;

    Item* find(std::int16_t number) noexcept;
};

// Reads a dialog resource (JSON text, untrusted): false with a reason when it
// is not a dialog of known item kinds with distinct item numbers from 1.
bool parse_dialog(std::span<const unsigned char> bytes, Dialog& dialog, std::string& error);

// The dialogs open now, innermost last. Item calls go to the innermost open
// dialog of the id they name.
std::vector<std::unique_ptr<Dialog>>& open_dialogs() noexcept;
Item* find_item(std::int16_t dialog_id, std::int16_t item) noexcept;
// The list item, or nullptr when the dialog has no such list.
Item* find_list(std::int16_t dialog_id, std::int16_t item) noexcept;

} // namespace sim::dialog_model
