// Texts of the in-memory drawing and the map type of its named records.
#pragma once

#include "host/memory.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace SimpleDxf {

// A text field of a record: none until its group is read, then a copy of
// the group's value, bytes as they stand in the file (zero-terminated).
using OptionalText = std::optional<QZ::HostString>;

inline void setText(OptionalText& field, std::string_view value)
{
    field.emplace(value.data(), value.size());
}

// Orders names by their bytes taken as unsigned values; a name that begins
// a longer one comes first. Transparent, so lookups take a view.
struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a < b; }
};

template <class Record>
using NameMap = std::map<QZ::HostString, Record, NameLess,
                         QZ::HostAllocator<std::pair<const QZ::HostString, Record>>>;

// Enters a record under its name. The first record of a name stays: a later
// one of the same name, and a record without a name, are dropped (freed when
// the caller's record goes out of scope).
template <class Record>
void enterByName(NameMap<Record>& map, Record& record)
{
    if (!record.name) return;
    const std::string_view name = *record.name;
    if (map.find(name) != map.end()) return;
    map.emplace(QZ::HostString(name), std::move(record));
}

// One row of a dispatch table keyed by a group value.
template <class Handling>
struct NamedHandling {
    std::string_view name;
    Handling handling;
};

// The handling of `name` in `table`, or `fallback` when no row names it.
template <class Handling, std::size_t N>
constexpr Handling findByName(const NamedHandling<Handling> (&table)[N], std::string_view name,
                              Handling fallback) noexcept
{
    for (const NamedHandling<Handling>& row : table)
        if (row.name == name) return row.handling;
    return fallback;
}

} // namespace SimpleDxf
