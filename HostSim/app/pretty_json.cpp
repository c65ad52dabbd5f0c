/*
 * Lays out JSON by a single pass over its compact text, without parsing it again: brackets and
 * commas set the line breaks, and strings are copied whole. The input must be valid and free of
 * white space, as compact_json gives it.
 */
#include "pretty_json.hpp"

namespace {

void new_line(std::string& out, std::size_t indent)
{
    out.push_back('\n');
    out.append(indent, ' ');
}

} // namespace

std::string compact_json(const nlohmann::json& value)
{
    // An indent of -1 puts everything on one line; with the strict handler dump would throw on bad
    // UTF-8.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void append_pretty_json(std::string& out, std::string_view compact, std::size_t indent)
{
    constexpr std::size_t step = 2;
    for (std::size_t k = 0; k < compact.size(); ++k) {
        const char c = compact[k];
        switch (c) {
        // Brackets, commas and colons inside a string must not change the layout. A backslash
        // skips two characters, so an escaped quote does not end the string.
        case '"': {
            // A string as it stands, up to its closing quote.
            std::size_t end = k + 1;
            while (end < compact.size() && compact[end] != '"') end += compact[end] == '\\' ? 2 : 1;
            out.append(compact.substr(k, end + 1 - k));
            k = end;
            break;
        }
        case '{':
        case '[':
            out.push_back(c);
            // An empty list or object stays on its line.
            if (k + 1 < compact.size() && (compact[k + 1] == '}' || compact[k + 1] == ']')) {
                // Taking the closing bracket here keeps it from lowering an indent that was never
                // raised.
                out.push_back(compact[++k]);
            } else {
                indent += step;
                new_line(out, indent);
            }
            break;
        case '}':
        case ']':
            // The indent drops before the line break, so the bracket lines up with the line that
            // opened it.
            indent = indent >= step ? indent - step : 0;
            new_line(out, indent);
            out.push_back(c);
            break;
        case ',':
            out.push_back(',');
            new_line(out, indent);
            break;
        case ':':
            out.append(": ");
            break;
        default:
            out.push_back(c);
            break;
        }
    }
}
