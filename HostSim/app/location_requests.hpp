// The project-location requests of the host version being compiled: 'GGEO'
// and 'SGEO' on the geolocation record (hosts 25, 26), 'GPLA' and 'CPLA' on
// the project-location record (host 24). The location lives in the project
// model as JSON, one key per record field; a missing key reads as 0 or an
// empty text. Included only by the per-version sources.
#pragma once

#include "session.hpp"

#include <cstdint>
#include <optional>

namespace QUORVIK_SIM_VERSION_NS {

// The answer to a location request, or nothing when `code` is not one.
std::optional<host_error> location_request(HostSession& session, std::uint32_t code, void* first);

} // namespace QUORVIK_SIM_VERSION_NS
