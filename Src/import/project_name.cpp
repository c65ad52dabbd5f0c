/*
 * Decides whether a text may serve as a project's folder name, and builds and recognises the names
 * of the unpacking folders. Both uses share one prefix, so a name built here is refused as a
 * project name.
 */
#include "import/project_name.hpp"

#include <algorithm>
#include <array>

namespace {

constexpr std::u16string_view forbidden = u"<>:\"/\\|?*";

// Windows keeps these names for its devices; the superscript digits count as
// digits there.
constexpr std::array<std::u16string_view, 30> device_names{
    u"CON",  u"PRN",  u"AUX",  u"NUL",  u"COM1", u"COM2", u"COM3", u"COM4", u"COM5",   u"COM6",
    u"COM7", u"COM8", u"COM9", u"LPT1", u"LPT2", u"LPT3", u"LPT4", u"LPT5", u"LPT6",   u"LPT7",
    u"LPT8", u"LPT9", u"CONIN$", u"CONOUT$", u"COM\u00b9", u"COM\u00b2", u"COM\u00b3",
    u"LPT\u00b9", u"LPT\u00b2", u"LPT\u00b3",
};

// Changes only a to z; the superscript digits pass through and are compared as they stand.
char16_t ascii_upper(char16_t c) noexcept { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// "con", "Con.txt" and "NUL .tar" all name a device.
bool is_device_name(std::u16string_view name) noexcept
{
    // Cuts at the first point, so "con.tar.gz" gives "con"; without a point the whole name is
    // taken.
    std::u16string_view stem = name.substr(0, name.find(u'.'));
    while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
    return std::any_of(device_names.begin(), device_names.end(), [&](std::u16string_view device) {
        // Only the name's characters are raised, so the table must stay in capitals. Lengths must
        // agree too: "COM10" is not "COM1".
        return std::equal(stem.begin(), stem.end(), device.begin(), device.end(),
                          [](char16_t a, char16_t b) { return ascii_upper(a) == b; });
    });
}

} // namespace

bool is_project_name(std::u16string_view name) noexcept
{
    // The test for an empty name has to come first, since back() below needs a character.
    if (name.empty() || is_unpacking_folder_name(name)) return false;
    if (std::any_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || forbidden.find(c) != forbidden.npos; })) {
        return false;
    }
    // "." and ".." end in a point as well.
    if (name.back() == u'.' || name.back() == u' ') return false;
    return !is_device_name(name);
}

QZ::UniString unpacking_folder_name(const QZ::UniString& project)
{
    QZ::UniString name(unpacking_folder_prefix);
    name += project;
    return name;
}

bool is_unpacking_folder_name(std::u16string_view name) noexcept { return name.starts_with(unpacking_folder_prefix); }
