// The plug-in's configuration files: bracketed key-value entries
// "[key=value]" in 8-bit text, read wherever they stand and written one per
// line with CR LF. Both functions work only on storage the caller provides.
#pragma once

#include "host/uni_string.hpp"

#include <cstddef>
#include <span>

// One entry of a configuration file; an empty key marks a free entry.
struct MiniIniEntry {
    static constexpr std::size_t key_limit = 255;
    static constexpr std::size_t value_limit = 1791;
    char key[key_limit + 1];
    char value[value_limit + 1];
};

// The storage the configuration objects give both functions: a file buffer
// that holds a whole file, and the size of their failure texts.
inline constexpr std::size_t mini_ini_file_buffer_size = 0x4000000;
inline constexpr std::size_t mini_ini_text_size = 8192;

// Reads the file `name` (a full path when `full_path` is set, else a file next
// to the plug-in file) into `entries`, in file order; the rest become free.
// The file's whole content must fit into `buffer`. On failure answers false
// with the message in `error_text` and leaves `entries` untouched.
bool MiniIniConfigRead(const QZ::UniString& name, bool full_path, std::span<MiniIniEntry> entries,
                       std::span<char> buffer, std::span<char> error_text);

// Writes every entry with a key as one line "[key=value]" CR LF into the file,
// which afterwards holds exactly that text. The text is built in `buffer`,
// which must be longer than the text. On failure answers false with the
// message in `error_text`; a failure before the file is opened leaves it as it was.
bool MiniIniConfigWrite(const QZ::UniString& name, bool full_path, std::span<const MiniIniEntry> entries,
                        std::span<char> buffer, std::span<char> error_text);
