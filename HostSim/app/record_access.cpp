#include "record_access.hpp"

#include "sim/control.hpp"
#include "host/uni_string.hpp"

#include <algorithm>

std::optional<std::string> field_text(const char* field, std::size_t size)
{
    const char* end = std::find(field, field + size, '\0');
    // Text that fills the field without a zero is refused, not cut: in a field of 4, "doo" plus
    // zero is read and "door" gives none.
    if (end == field + size) return std::nullopt;
    return std::string(field, end);
}

std::optional<std::string> field_text(const char16_t* field, std::size_t units)
{
    const char16_t* end = std::find(field, field + units, u'\0');
    if (end == field + units) return std::nullopt;
    return utf8_of_units(std::u16string_view(field, static_cast<std::size_t>(end - field)));
}

std::string utf8_of_units(std::u16string_view units)
{
    const QZ::HostString utf8 = QZ::UniString(units).ToCStr(CC_UTF8);
    return std::string(utf8.data(), utf8.size());
}

void set_field_text(char* field, std::size_t size, std::string_view utf8)
{
    if (size == 0) return;
    // One place is kept for the zero: a field of 8 takes at most 7 bytes.
    const std::size_t length = std::min(utf8.size(), size - 1);
    std::copy_n(utf8.data(), length, field);
    field[length] = '\0';
}

void set_field_text(char16_t* field, std::size_t units, std::string_view utf8)
{
    if (units == 0) return;
    const QZ::UniString text(utf8, CC_UTF8);
    const std::u16string_view view = text.View();
    const std::size_t length = std::min(view.size(), units - 1);
    std::copy_n(view.data(), length, field);
    field[length] = u'\0';
}

std::optional<std::filesystem::path> location_path(const QF::Location* location)
{
    if (location == nullptr || location->IsEmpty()) return std::nullopt;
    QZ::UniString path;
    if (location->ToPath(&path) != NoError) return std::nullopt;
    const QZ::HostString utf8 = path.ToCStr(CC_UTF8);
    return sim::paths::from_utf8(std::string_view(utf8.data(), utf8.size()));
}

handle_state handle_bytes(QWHandle handle, std::size_t entry_size, std::size_t& count)
{
    count = 0;
    if (handle == nullptr) return handle_state::absent;
    if (!sim::memory::handle_is_live(handle)) return handle_state::bad;
    const std::int64_t size = QWGetHandleSize(handle);
    // The sign is tested before the cast, which would turn a negative size into a huge one. With
    // entries of 16 bytes, 48 bytes give a count of 3, 40 are bad, and 0 is ok with no entries.
    if (size < 0 || static_cast<std::uint64_t>(size) % entry_size != 0) return handle_state::bad;
    count = static_cast<std::size_t>(size) / entry_size;
    return handle_state::ok;
}

void kill_handle(QWHandle& handle)
{
    // A handle that is no longer live is only set to null, so a second kill does no harm.
    if (handle != nullptr && sim::memory::handle_is_live(handle)) QWKillHandle(handle);
    handle = nullptr;
}
