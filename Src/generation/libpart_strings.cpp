/*
 * Reads a string-list item into a temporary Unicode string, converting it only when the read
 * succeeds.
 */
#include "generation/libpart_strings.hpp"

#include "support/host_calls.hpp"

QZ::HostString libpart_string(std::int32_t list, std::int32_t item)
{
    QZ::UniString text;
    if (host_resource_string_get(&text, list, item) != NoError) return {};
    return text.ToCStr(CC_Default);
}
