#include "portable_name.hpp"

#include <algorithm>
#include <array>

namespace sim::names {
namespace {

constexpr std::string_view forbidden = "<>:\"/\\|?*";

// The names Windows keeps for its devices; "COM\xc2\xb9" is COM with a
// superscript one, which Windows takes as COM1.
constexpr std::array<std::string_view, 30> device_names{
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6",
    "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7",
    "LPT8", "LPT9", "CONIN$", "CONOUT$", "COM\xc2\xb9", "COM\xc2\xb2", "COM\xc2\xb3",
    "LPT\xc2\xb9", "LPT\xc2\xb2", "LPT\xc2\xb3",
};

bool same_letters(std::string_view a, std::string_view b) noexcept
{
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

// "con", "Con.txt" and "NUL .tar.zip" all name a device.
bool is_device_name(std::string_view name) noexcept
{
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    return std::any_of(device_names.begin(), device_names.end(), [&](std::string_view d) { return same_letters(stem, d); });
}

} // namespace

bool is_portable_name(std::string_view name) noexcept
{
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || forbidden.find(c) != std::string_view::npos) return false;
    }
    if (name.back() == '.' || name.back() == ' ') return false;
    return !is_device_name(name);
}

} // namespace sim::names
