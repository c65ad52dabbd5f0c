// Hostile archives for tests of the unpacking: a zip cut short, bytes changed
// in place (a stored entry's content, so that its checksum no longer holds,
// an entry name, or a field of an entry's headers), and a chain of links that
// together lead outside.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "package_entry.hpp"

namespace qpkg {

// The first `share` (0 to 1) of the bytes.
inline std::vector<std::uint8_t> cut_short(std::vector<std::uint8_t> bytes, double share)
{
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * share));
    return bytes;
}

// Every occurrence of `from` overwritten by `to`, of the same length.
inline std::vector<std::uint8_t> replaced(std::vector<std::uint8_t> bytes, std::string_view from, std::string_view to)
{
    const auto size = static_cast<std::ptrdiff_t>(std::min(from.size(), to.size()));
    for (auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end()); at != bytes.end();
         at = std::search(at + size, bytes.end(), from.begin(), from.end())) {
        std::copy(to.begin(), to.begin() + size, at);
    }
    return bytes;
}

// The entry `name` with one field of its headers changed: the little-endian
// field of `width` bytes at `local_offset` in its local header and at
// `central_offset` in its central directory record (a negative offset: not in
// that header) becomes change(old value).
template <class Change>
std::vector<std::uint8_t> patched_headers(std::vector<std::uint8_t> bytes, std::string_view name, int local_offset,
                                          int central_offset, int width, Change change)
{
    const auto field = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
        value = change(value);
        for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    const auto u16 = [&](std::size_t at) { return static_cast<std::size_t>(bytes[at] | (bytes[at + 1] << 8)); };
    struct header_kind {
        std::string_view signature;
        std::size_t name_length_at;
        std::size_t name_at;
        int offset;
    };
    const header_kind kinds[] = {{"PK\x03\x04", 26, 30, local_offset}, {"PK\x01\x02", 28, 46, central_offset}};
    for (const header_kind& kind : kinds) {
        if (kind.offset < 0) continue;
        for (auto at = std::search(bytes.begin(), bytes.end(), kind.signature.begin(), kind.signature.end()); at != bytes.end();
             at = std::search(at + 4, bytes.end(), kind.signature.begin(), kind.signature.end())) {
            const auto start = static_cast<std::size_t>(at - bytes.begin());
            if (start + kind.name_at > bytes.size()) break;
            const std::size_t length = u16(start + kind.name_length_at);
            if (start + kind.name_at + length > bytes.size()) break;
            const std::string_view here(reinterpret_cast<const char*>(bytes.data()) + start + kind.name_at, length);
            if (here == name) field(start + static_cast<std::size_t>(kind.offset));
        }
    }
    return bytes;
}

// The entry compressed, by its headers, with another method (12 bzip2, 14 LZMA).
inline std::vector<std::uint8_t> with_method(std::vector<std::uint8_t> bytes, std::string_view name, std::uint16_t method)
{
    return patched_headers(std::move(bytes), name, 8, 10, 2, [&](std::uint32_t) { return method; });
}

// The entry marked as encrypted.
inline std::vector<std::uint8_t> marked_encrypted(std::vector<std::uint8_t> bytes, std::string_view name)
{
    return patched_headers(std::move(bytes), name, 6, 8, 2, [](std::uint32_t flags) { return flags | 1u; });
}

// The entry's Unix mode in the central directory set to a character device.
inline std::vector<std::uint8_t> as_device(std::vector<std::uint8_t> bytes, std::string_view name)
{
    return patched_headers(std::move(bytes), name, -1, 38, 4, [](std::uint32_t) { return std::uint32_t{020644} << 16; });
}

// Each link's target read as text stays inside; followed one after the
// other, they lead out of the folder.
inline std::vector<PackageEntry> link_chain()
{
    return {link_entry("p/q/r/s", "../../.."), link_entry("z", "p/q/r/s/../../../.."),
            link_entry("3D-modell", "z/outside/3D-modell")};
}

} // namespace qpkg
