// Reading whole input files in blocks, and splitting a text into lines.
#include "support/file_reading.hpp"

#include "support/errors.hpp"

#include <cstring>

namespace {

constexpr std::uint64_t block_size = 256;
constexpr host_error short_file = -39;

} // namespace

// Appends each block before reading the next, so after a failed read bytes keeps what came in
// before it, and the caller must not take that for the whole file.
host_error read_file_bytes(byte_vector& bytes, QF::Location location)
{
    QF::File file(location, QF::File::Fail);
    std::uint64_t length = 0;
    if (const host_error error = file.GetDataLength(&length); error != NoError) return error;

    QZ::UniString display;
    location.ToDisplayText(&display);
    const QZ::HostString name = display.ToCStr(CC_Default);
    // %d takes an int, so the 64-bit counts are narrowed for the messages only; the comparisons
    // use the full values.
    const auto as_int = [](std::uint64_t count) { return static_cast<int>(count); };

    if (const host_error error = file.Open(QF::File::ReadMode, 2); error != NoError) {
        report_text("3ds (%s) file error: %d", name.c_str(), error);
        return error;
    }

    char block[block_size];
    std::uint64_t last_read = 0;
    host_error error = file.ReadBin(block, block_size, &last_read);
    if (error != NoError) {
        report_text("3ds (%s) file pre-read error: %d, read: %d, totalRead: %d out of %d", name.c_str(), error,
                    as_int(last_read), 0, as_int(length));
        file.Close();
        return error;
    }
    std::uint64_t total = last_read;
    // The file system's own length: the blocks then go in without regrowing.
    if (length <= bytes.max_size() - bytes.size()) bytes.reserve(bytes.size() + static_cast<std::size_t>(length));

    // A 600-byte file can arrive as 256, 256 and 88 bytes, after which a read of 0 ends the loop.
    // Only such an empty read leads to success, and only when total equals the length.
    for (;;) {
        if (last_read == 0) {
            file.Close();
            if (total == length) return NoError;
            report_text("3ds (%s) file read error totalRead: %d out of %d", name.c_str(), as_int(total), as_int(length));
            return short_file;
        }
        bytes.insert(bytes.end(), block, block + last_read);
        error = file.ReadBin(block, block_size, &last_read);
        total += last_read;
        // A read that fails once the whole length is in does not count.
        if (total != length && error != NoError) {
            report_text("3ds (%s) file read error: %d, read: %d, totalRead: %d out of %d", name.c_str(), error,
                        as_int(last_read), as_int(total), as_int(length));
            file.Close();
            return error;
        }
    }
}

bool chosen_file_present(const QF::Location& location, const char* what)
{
    QF::File file(location, QF::File::Fail);
    std::uint64_t length = 0;
    const host_error error = file.GetDataLength(&length);
    if (error == NoError) return true;
    QZ::UniString display;
    location.ToDisplayText(&display);
    report_text("The %s (%s) could not be read: %s", what, display.ToCStr(CC_Default).c_str(), error_code_name(error));
    return false;
}

char* bytes_to_cstring(const byte_vector& bytes)
{
    auto* text = static_cast<char*>(QZ::MemoryManager::Allocate(bytes.size() + 1));
    if (text == nullptr) return nullptr;
    // An empty vector may have a null data pointer, which memcpy must not get even for zero bytes;
    // the result is then an empty string.
    if (!bytes.empty()) std::memcpy(text, bytes.data(), bytes.size());
    text[bytes.size()] = '\0';
    return text;
}

// A line longer than capacity - 1 comes out in pieces: with capacity 4, "abcde\n" gives "abc",
// then "de\n". The result points at the terminator, so result - dest is the copied length. When
// nullptr is returned, *cursor has not moved.
char* read_line_from_buffer(char* dest, std::int32_t capacity, const char** cursor)
{
    if (capacity < 2) return nullptr;
    const char* source = *cursor;
    std::int32_t copied = 0;
    while (copied < capacity - 1 && source[copied] != '\0') {
        dest[copied] = source[copied];
        ++copied;
        if (dest[copied - 1] == '\n') break;
    }
    if (copied == 0) return nullptr;
    dest[copied] = '\0';
    *cursor = source + copied;
    return dest + copied;
}
