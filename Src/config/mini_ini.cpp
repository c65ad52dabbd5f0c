/*
 * Reads and writes whole configuration files through one caller-owned buffer. Reading takes the
 * bytes into the buffer, checks the length before and after, and then cuts them into entries with
 * scan_entries; writing goes the other way, building the text with build_text before the file is
 * opened. A step that fails puts its own message in the error text and ends the call. The order
 * matters: a reader's entries and a writer's file are touched only after the earlier steps
 * succeeded.
 */
#include "config/mini_ini.hpp"

#include "config/fixed_text.hpp"
#include "config/plugin_location.hpp"

#include "support/errors.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr next_to_plugin_texts reader_location_texts{
    "MiniIniConfigRead# query QF::FileSystem::ApplicationFilePath *%d:%s:%s*",
    "MiniIniConfigRead# query QF::FileSystem::ApplicationFolder *%d:%s:%s*",
    "MiniIniConfigRead# QF::FileSystem::ApplicationFolder + path3 *%d:%s:%s*",
};

constexpr next_to_plugin_texts writer_location_texts{
    "MiniIniConfigWrite# query QF::FileSystem::ApplicationFilePath *%d:%s:%s*",
    "MiniIniConfigWrite# query QF::FileSystem::ApplicationFolder *%d:%s:%s*",
    "MiniIniConfigWrite# QF::FileSystem::ApplicationFolder + path3 *%d:%s:%s*",
};

bool file_location(const QZ::UniString& name, bool full_path, QF::Location& location,
                   const next_to_plugin_texts& texts, std::span<char> error_text)
{
    // A full path is taken as it stands and succeeds here even if no such file exists; that shows
    // up when the file is used.
    if (full_path) {
        location = QF::Location(name);
        return true;
    }
    return location_next_to_plugin(name, location, texts, error_text);
}

void host_failure(std::span<char> error_text, const char* format, host_error code)
{
    format_host_error(error_text.data(), error_text.size(), format, code);
}

// Position of the first `c` at or after `from` in data, or data.size().
std::size_t find_byte(std::string_view data, std::size_t from, char c)
{
    const std::size_t found = data.find(c, from);
    return found == std::string_view::npos ? data.size() : found;
}

// The text must be shorter than the field, which is not checked here; scan_entries ensures it with
// the limits, at most 255 bytes into 256 and 1791 into 1792.
void copy_field(std::span<char> field, std::string_view text)
{
    std::memcpy(field.data(), text.data(), text.size());
    field[text.size()] = '\0';
}

// Collects the entries of `data` in order into `entries`; answers how many.
// A "[" without its "=" and "]" ends the scan; a text that lacks its key or
// value, or that is too long for an entry, is passed over.
std::size_t scan_entries(std::string_view data, std::span<MiniIniEntry> entries)
{
    std::size_t found = 0;
    std::size_t position = 0;
    // When the span is full the scan stops, and the rest of the text is left out.
    while (found < entries.size()) {
        const std::size_t open = find_byte(data, position, '[');
        if (open == data.size()) break;
        const std::size_t key_start = open + 1;
        if (key_start == data.size()) break;
        // The first "=" ends the key, so later ones belong to the value: "[a=b=c]" gives key "a"
        // and value "b=c".
        const std::size_t equals = find_byte(data, key_start, '=');
        if (equals == data.size()) break;
        const std::size_t value_start = equals + 1;
        if (value_start == data.size()) break;
        const std::size_t close = find_byte(data, value_start, ']');
        if (close == data.size()) break;
        // Moved on before the size checks, so an entry that is passed over is not found again by
        // the next round.
        position = close;

        const std::string_view key = data.substr(key_start, equals - key_start);
        const std::string_view value = data.substr(value_start, close - value_start);
        if (key.empty() || key.size() > MiniIniEntry::key_limit) continue;
        // build_text writes "[key=]" for an empty value, which is passed over here, so an empty
        // value reads back as no entry at all.
        if (value.empty() || value.size() > MiniIniEntry::value_limit) continue;
        copy_field(entries[found].key, key);
        copy_field(entries[found].value, value);
        ++found;
    }
    return found;
}

// Appends to the text being built in a buffer that must stay longer than it.
class text_builder {
public:
    explicit text_builder(std::span<char> buffer) : buffer_(buffer) {}

    bool put(std::string_view text)
    {
        // One byte always stays free: with 10 bytes and 6 used, a text of 3 fits and one of 4 is
        // refused. A refused text changes nothing.
        if (text.size() >= buffer_.size() - used_) return false;
        std::memcpy(buffer_.data() + used_, text.data(), text.size());
        used_ += text.size();
        return true;
    }
    std::size_t size() const noexcept { return used_; }

private:
    std::span<char> buffer_;
    std::size_t used_ = 0;
};

bool build_text(std::span<const MiniIniEntry> entries, text_builder& text)
{
    for (const MiniIniEntry& entry : entries) {
        const std::string_view key = fixed_text_view(entry.key).substr(0, MiniIniEntry::key_limit);
        // Free entries are skipped rather than ending the text, so there may be gaps between
        // entries.
        if (key.empty()) continue;
        const std::string_view value = fixed_text_view(entry.value).substr(0, MiniIniEntry::value_limit);
        // The parts are put in order and the first refusal ends the build; "[pen_roads=3]" takes
        // 15 bytes with its CR LF.
        if (!(text.put("[") && text.put(key) && text.put("=") && text.put(value) && text.put("]\r\n"))) return false;
    }
    return true;
}

} // namespace

bool MiniIniConfigRead(const QZ::UniString& name, bool full_path, std::span<MiniIniEntry> entries,
                       std::span<char> buffer, std::span<char> error_text)
{
    fixed_text_set(error_text, "");
    QF::Location location;
    if (!file_location(name, full_path, location, reader_location_texts, error_text)) return false;

    QF::File file(location, QF::File::Fail);
    std::uint64_t length = 0;
    host_error code = file.GetDataLength(&length);
    if (code != NoError) {
        host_failure(error_text, "MiniIniConfigRead# QF::File::GetDataLength *%d:%s:%s*", code);
        return false;
    }
    // The buffer may be filled to its last byte, since the scan works with the length and needs no
    // closing NUL. An empty file counts as a failure.
    if (length == 0 || length > buffer.size()) {
        std::snprintf(error_text.data(), error_text.size(),
                      "MiniIniConfigRead# QF::File::GetDataLength - Illegal file length (%lld bytes)",
                      static_cast<long long>(length));
        return false;
    }
    code = file.Open(QF::File::ReadMode, 2);
    if (code != NoError) {
        host_failure(error_text, "MiniIniConfigRead# QF::File::Open *%d:%s:%s*", code);
        return false;
    }
    std::uint64_t read = 0;
    code = file.ReadBin(buffer.data(), length, &read);
    if (code != NoError) {
        host_failure(error_text, "MiniIniConfigRead# QF::File::ReadBin *%d:%s:%s*", code);
        return false;
    }
    // A short read is a failure, so a half-read file never reaches the entries.
    if (read != length) {
        std::snprintf(error_text.data(), error_text.size(),
                      "MiniIniConfigRead# QF::File::ReadBin, file length: %d bytes, input data: %d bytes",
                      static_cast<int>(length), static_cast<int>(read));
        return false;
    }
    file.Close();

    // The last check is passed, so the old entries can go; clearing them all marks those the scan
    // does not fill as free.
    for (MiniIniEntry& entry : entries) entry = MiniIniEntry{};
    scan_entries(std::string_view(buffer.data(), static_cast<std::size_t>(length)), entries);
    return true;
}

bool MiniIniConfigWrite(const QZ::UniString& name, bool full_path, std::span<const MiniIniEntry> entries,
                        std::span<char> buffer, std::span<char> error_text)
{
    fixed_text_set(error_text, "");
    if (buffer.empty()) {
        fixed_text_set(error_text, "MiniIniConfigWrite# output buffer has zero length");
        return false;
    }
    // The whole text is built before the location or file is touched, so too small a buffer cannot
    // cost the file its content.
    text_builder text(buffer);
    if (!build_text(entries, text)) {
        fixed_text_set(error_text, "MiniIniConfigWrite# output buffer is not large enough to process data");
        return false;
    }
    QF::Location location;
    if (!file_location(name, full_path, location, writer_location_texts, error_text)) return false;

    QF::File file(location, QF::File::Create);
    host_error code = file.Open(QF::File::WriteMode, 0);
    if (code != NoError) {
        host_failure(error_text, "MiniIniConfigWrite# QF::File::Open *%d:%s:%s*", code);
        return false;
    }
    std::uint64_t written = 0;
    code = file.WriteBin(buffer.data(), text.size(), &written);
    if (code != NoError) {
        host_failure(error_text, "MiniIniConfigWrite# QF::File::WriteBin *%d:%s:%s*", code);
        return false;
    }
    if (written != text.size()) {
        std::snprintf(error_text.data(), error_text.size(),
                      "MiniIniConfigWrite# QF::File::WriteBin, file length: %d bytes, output data: %d bytes",
                      static_cast<int>(written), static_cast<int>(text.size()));
        return false;
    }
    // The bytes are only safe once the file is closed.
    code = file.Close();
    if (code != NoError) {
        host_failure(error_text, "MiniIniConfigWrite# QF::File::Close *%d:%s:%s*", code);
        return false;
    }
    return true;
}
