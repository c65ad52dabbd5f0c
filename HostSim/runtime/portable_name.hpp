// Names that every file system of the host's platforms keeps as given: what
// Windows would refuse, shorten or fold onto another entry is not one.
#pragma once

#include <string_view>

namespace sim::names {

// False for an empty name, "." and "..", a name with a control character or
// one of < > : " / \ | ? *, a name ending in "." or " " (Windows drops those,
// so "Kart." is "Kart"), and a device name (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, CONIN$, CONOUT$, in any letter case, with or without an
// extension). `name` is UTF-8.
bool is_portable_name(std::string_view name) noexcept;

} // namespace sim::names
