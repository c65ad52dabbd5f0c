// Project names: the folder names of the import folder that the archive
// import may create, and the hidden sibling folder it unpacks into.
#pragma once

#include "host/uni_string.hpp"

#include <string_view>

// Folders of the import folder whose names begin with this are unpacks in
// progress (or left by an interrupted one), never projects.
inline constexpr std::u16string_view unpacking_folder_prefix = u".quorvik-unpacking-";

// A name that Windows keeps as given and that names no folder but a new one:
// not empty, "." or "..", no control character or < > : " / \ | ? *, no
// trailing "." or " " (Windows drops them, so "Kart." would be "Kart"), no
// device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, with or
// without an extension, in any letter case), and not an unpacking folder's.
bool is_project_name(std::u16string_view name) noexcept;

// The unpacking folder of a project: the prefix and the project's name.
QZ::UniString unpacking_folder_name(const QZ::UniString& project);
bool is_unpacking_folder_name(std::u16string_view name) noexcept;
