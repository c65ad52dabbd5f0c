// The host functions on the project (elements, library parts, attributes,
// polygons) and its environment requests, compiled once per host version like
// host_functions.cpp, each set in the namespace of its version.
#pragma once

#include "versioned_records.hpp"

#include "common_slots.hpp"
#include "libpart_file.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace QUORVIK_SIM_VERSION_NS {

// Puts a host function into its slot; the slot's signature must match.
template <host_slot S>
void put(std::vector<void*>& table, typename host_slot_signature<S>::type function)
{
    table.at(static_cast<std::size_t>(S)) = reinterpret_cast<void*>(function);
}

void put_element_slots(std::vector<void*>& table);
void put_libpart_slots(std::vector<void*>& table);
void put_attribute_slots(std::vector<void*>& table);
// The geometry requests ('REPO', 'DRPL').
void put_geometry_slots(std::vector<void*>& table);

// 'GLIB', 'SLIB', 'ALIB', 'OWLP', 'CFIL' and the storeys; none for any other code.
std::optional<host_error> project_request(HostSession& session, std::uint32_t code, void* first, void* second,
                                          void* third);

// A parameter record of the plug-in as the host keeps it; false when the
// record is malformed (unknown type, unterminated texts, an array whose
// handle does not hold its dimensions).
bool stored_from_record(const host_parameter_record& record, stored_parameter& parameter);
// Fills a zero-filled record; an array gets a new handle. False when memory
// runs out (nothing is left allocated then).
bool record_from_stored(const stored_parameter& parameter, host_parameter_record& record);
// Kills the array handles of the records.
void kill_parameter_handles(std::span<host_parameter_record> records);

} // namespace QUORVIK_SIM_VERSION_NS
