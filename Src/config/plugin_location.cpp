/*
 * Builds the location of a neighbour file in three steps on one location: the plug-in file's own,
 * its folder, then the name, as from "dir/plugin" over "dir" to "dir/url.txt". The first step that
 * fails ends the call and the location is then not the wanted file, so callers must check the
 * answer.
 */
#include "config/plugin_location.hpp"

#include "support/errors.hpp"
#include "support/host_calls.hpp"

bool location_next_to_plugin(const QZ::UniString& name, QF::Location& location, const next_to_plugin_texts& texts,
                             std::span<char> error_text)
{
    host_error code = host_own_location_get(&location);
    if (code != NoError) {
        format_host_error(error_text.data(), error_text.size(), texts.own_location, code);
        return false;
    }
    code = location.DeleteLastLocalName();
    if (code != NoError) {
        format_host_error(error_text.data(), error_text.size(), texts.own_folder, code);
        return false;
    }
    code = location.AppendToLocal(QF::Name(name));
    if (code != NoError) {
        format_host_error(error_text.data(), error_text.size(), texts.append, code);
        return false;
    }
    return true;
}
