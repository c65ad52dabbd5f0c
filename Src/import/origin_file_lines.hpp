// The origin file "Lokalt nullpunkt.txt" read line by line, as both of its
// readers (the package metadata and the project location) take it: lines of
// at most 99 bytes, decoded from UTF-8 and trimmed, keys matched at the start
// of a line. The file is untrusted text.
#pragma once

#include "support/file_reading.hpp"

#include "host/memory.hpp"
#include "host/uni_string.hpp"

#include <memory>
#include <optional>
#include <string_view>

class origin_file_text {
public:
    origin_file_text() = default;
    origin_file_text(const origin_file_text&) = delete;
    origin_file_text& operator=(const origin_file_text&) = delete;

    // Reads the whole file (read_file_bytes reports open and read failures;
    // a missing file is not reported). Answers that call's result.
    host_error read(QF::Location location);
    // The next line, decoded and trimmed of line ends and white space; false
    // when no line is left. With skip_bom, a first line of at least 4 bytes
    // loses a leading UTF-8 byte-order mark.
    bool next_line(QZ::UniString& line, bool skip_bom);

private:
    struct free_text {
        void operator()(char* text) const noexcept { QZ::MemoryManager::Free(text); }
    };
    byte_vector bytes_;
    std::unique_ptr<char, free_text> text_;
    const char* cursor_ = nullptr;
    bool first_ = true;
};

// The value after `key` when the line begins with it (exact text) and is at
// least min_length units long: the rest of the line, trimmed.
std::optional<QZ::UniString> origin_key_value(const QZ::UniString& line, std::u16string_view key,
                                              std::size_t min_length);

// The standard text-to-double conversion, independent of the locale: leading
// white space, an optional sign, the longest decimal number (an exponent
// allowed); what follows is ignored. Nothing when the text does not begin with
// a number or the number lies outside the range of a double.
std::optional<double> leading_number(std::string_view text);
