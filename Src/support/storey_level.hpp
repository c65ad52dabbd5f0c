// The level of the project's current storey, from the host's storey list.
#pragma once

// 0 when the list cannot be read or does not hold the current storey, which
// is reported. The list's handle is released on every path.
double current_storey_level();
