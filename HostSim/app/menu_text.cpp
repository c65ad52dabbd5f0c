/*
 * Cuts a menu item at its first two carets and reads the part between them as a decimal icon id.
 */
#include "menu_text.hpp"

#include <charconv>

menu_item_text split_menu_item_text(std::string_view item)
{
    menu_item_text parts;
    const std::size_t first = item.find('^');
    parts.text = std::string(item.substr(0, first));
    if (first == std::string_view::npos) return parts;
    std::string_view rest = item.substr(first + 1);
    const std::size_t second = rest.find('^');
    const std::string_view icon = rest.substr(0, second);
    std::int32_t id = 0;
    const auto [end, ec] = std::from_chars(icon.data(), icon.data() + icon.size(), id);
    // from_chars stops at the first character it cannot use, so the end check refuses "12a".
    // "Save^E3" gives icon 0 and marks "E3".
    if (icon.empty() || ec != std::errc() || end != icon.data() + icon.size()) {
        parts.marks = std::string(rest);
        return parts;
    }
    parts.icon = id;
    if (second != std::string_view::npos) parts.marks = std::string(rest.substr(second + 1));
    return parts;
}
