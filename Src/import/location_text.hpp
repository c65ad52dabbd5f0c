// The text that reports show for a file: its display text in the host's
// default 8-bit code, or a fallback when the location has none.
#pragma once

#include "host/file_system.hpp"
#include "host/memory.hpp"
#include "host/uni_string.hpp"

inline QZ::HostString location_display_text(const QF::Location& location, const char* fallback = "")
{
    QZ::UniString text;
    if (location.ToDisplayText(&text) != NoError || text.IsEmpty()) return QZ::HostString(fallback);
    return text.ToCStr(CC_Default);
}
