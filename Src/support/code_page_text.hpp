// Text of UTF-8 sources (drawings of newer DXF versions) in the host's 8-bit
// code page, Windows-1252.
#pragma once

#include "host/memory.hpp"

#include <string_view>

// Replaces `out` with `utf8` in the host's code page: each character the code
// page holds becomes its byte, any other becomes "?", as the host shows a
// character its code page lacks. A byte that begins no well-formed UTF-8
// character is kept as it stands: such text was most likely written in the
// code page already. The result is never longer than `utf8`.
void host_text_from_utf8(std::string_view utf8, QZ::HostString& out);

// Whether `text` is plain ASCII, the same in UTF-8 and in the code page.
bool is_ascii(std::string_view text) noexcept;
