// Reading whole input files into memory, and taking lines from a text.
#pragma once

#include "host/file_system.hpp"
#include "host/memory.hpp"

#include <cstdint>

using byte_vector = QZ::HostVector<std::uint8_t>;

// Reads the whole file, appending to bytes, in blocks of 256 bytes. Answers 0,
// -39 when the file ended before its length, or the failing host call's code.
// Open and read failures are reported; a missing file is not.
host_error read_file_bytes(byte_vector& bytes, QF::Location location);

// Whether a file that the user chose for the import (listed, then read later)
// is still there. One that is not, deleted since it was listed, say, is
// reported as "The <what> (<file>) could not be read: <error name>", since
// read_file_bytes says nothing of a missing file.
bool chosen_file_present(const QF::Location& location, const char* what);

// A NUL-terminated copy of the bytes in host memory; the caller frees it with
// QZ::MemoryManager::Free. nullptr when memory runs out.
char* bytes_to_cstring(const byte_vector& bytes);

// Copies the next line (with its line end) of the text at *cursor into dest
// and advances the cursor; nullptr when no line is left or capacity < 2.
char* read_line_from_buffer(char* dest, std::int32_t capacity, const char** cursor);
