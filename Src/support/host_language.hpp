// The host's language and the ids of the plug-in's menus and dialogs in it:
// each English resource has a Norwegian twin 20 ids above it.
#pragma once

#include <cstdint>

// True when the host's application information names the language "NOR".
bool host_language_is_norwegian();

// Menu ids: the English set, and the Norwegian set 20 above it.
constexpr std::int16_t menu_id_first = 32501;
constexpr std::int16_t norwegian_id_offset = 20;
// Resource ids of dialogs and their Norwegian twins.
constexpr std::int16_t localized_id(std::int16_t english_id, bool norwegian)
{
    return static_cast<std::int16_t>(norwegian ? english_id + norwegian_id_offset : english_id);
}
