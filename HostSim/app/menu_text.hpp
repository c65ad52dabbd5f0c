// The text of a menu item as a plug-in's string list gives it:
// "text^icon^marks", e.g. "Settings^32713^E3".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct menu_item_text {
    std::string text;
    std::int32_t icon = 0;   // 0 when the item names no icon
    std::string marks;       // what follows the icon id, without its "^"
};

// Untrusted text: an icon part that is not a number leaves icon 0 and is kept
// in the marks, so that nothing of the text is lost.
menu_item_text split_menu_item_text(std::string_view item);
