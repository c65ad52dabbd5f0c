/*
 * Turns the finished session into project.json. project_json gathers the model's keys, the
 * session's records and the memory counts into one JSON object without the elements. write_project
 * prints that object key by key and has write_elements stream the elements at their sorted place,
 * through one buffer that both share. write_project_file joins the two inside
 * write_file_replacing.
 */
#include "project_output.hpp"

#include "pretty_json.hpp"
#include "sim/control.hpp"
#include "text_file.hpp"

#include <string_view>

namespace {

// Every dialog that closed with its items as they were then; lists with their
// selected row and their cells' texts and icons.
nlohmann::json closed_dialogs_json()
{
    nlohmann::json dialogs = nlohmann::json::array();
    for (const sim::dialogs::ClosedDialog& dialog : sim::dialogs::closed_dialogs()) {
        nlohmann::json items = nlohmann::json::array();
        for (const sim::dialogs::ItemState& item : dialog.items) {
            nlohmann::json entry{{"item", item.item}, {"kind", item.kind},       {"text", item.text},
                                 {"value", item.value}, {"enabled", item.enabled}, {"visible", item.visible}};
            // The row, cells and icons are added for lists only, so readers of other kinds must
            // not expect these keys.
            if (item.kind == "list") {
                entry["selected_row"] = item.selected_row;
                entry["cells"] = item.cells;
                entry["icons"] = item.icons;
            }
            items.push_back(std::move(entry));
        }
        dialogs.push_back({{"id", dialog.id}, {"items", std::move(items)}});
    }
    return dialogs;
}

// The elements as a list that stands at two spaces, each written and handed
// on before the next.
void write_elements(std::ostream& out, const ProjectModel& model, std::string& buffer)
{
    // The list's own brackets stand at two spaces, so its entries stand one level deeper.
    constexpr std::size_t element_indent = 4;
    constexpr std::size_t flush_size = std::size_t{1} << 20;
    // Gives the same text as append_pretty_json does for an empty list, with no line break inside.
    if (model.element_count() == 0) {
        buffer += "[]";
        return;
    }
    buffer += '[';
    std::string text;
    for (std::size_t k = 0; k < model.element_count(); ++k) {
        buffer += k == 0 ? "\n" : ",\n";
        buffer.append(element_indent, ' ');
        text.clear();
        model.append_element_text(k, text);
        append_pretty_json(buffer, text, element_indent);
        // Writing at about a megabyte bounds the memory used: the buffer exceeds that by at most
        // the last element's text.
        if (buffer.size() >= flush_size) {
            out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            buffer.clear();
        }
    }
    buffer += "\n  ]";
}

// The project object in the pretty form, its keys in order, with "elements"
// where it sorts among them.
void write_project(std::ostream& out, const nlohmann::json& keys, const ProjectModel& model)
{
    constexpr std::string_view elements_key = "elements";
    std::string buffer;
    bool first = true;
    // The first key opens the object and later ones end the line before them, so no comma trails
    // the last value.
    const auto key_line = [&](std::string_view key) {
        buffer += first ? "{\n  " : ",\n  ";
        buffer += compact_json(nlohmann::json(key));
        buffer += ": ";
        first = false;
    };
    bool elements_written = false;
    const auto elements = [&] {
        key_line(elements_key);
        write_elements(out, model, buffer);
        elements_written = true;
    };
    for (const auto& [key, value] : keys.items()) {
        // The JSON object iterates in key order, so the elements go before the first key that
        // sorts after them. Among the keys set in project_json that is between "dialogs" and
        // "entry_points".
        if (!elements_written && std::string_view(key) > elements_key) elements();
        key_line(key);
        append_pretty_json(buffer, compact_json(value), 2);
    }
    // Covers the case where no key sorts after "elements". As the elements are written either way,
    // the opening brace is out before the closing one below, even with no keys.
    if (!elements_written) elements();
    buffer += "\n}\n";
    // Writes what is left since the last flush, which for a small project is the whole file.
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

} // namespace

nlohmann::json project_json(const HostSession& session, const memory_after_run& memory)
{
    nlohmann::json project = nlohmann::json::object();
    // The model writes first; a key set below under the same name would replace its value.
    session.model().write(project, session.host_version());

    nlohmann::json menus = nlohmann::json::array();
    for (const registered_menu& menu : session.menus) {
        // "handler" tells whether a handler was registered under the menu's id, not what it
        // answered.
        menus.push_back({{"id", menu.id},
                         {"title", menu.title},
                         {"text", menu.text},
                         {"icon", menu.icon},
                         {"marks", menu.marks},
                         {"prompt_id", menu.prompt_id},
                         {"prompt", menu.prompt},
                         {"value", menu.value},
                         {"flags", menu.flags},
                         {"handler", session.handlers.count(menu.id) != 0}});
    }
    project["menu"] = std::move(menus);
    project["reports"] = session.reports;
    project["debug"] = sim::record::debug_prints();
    project["beeps"] = sim::record::beeps();
    project["opened"] = sim::platform::opened();
    project["dialogs"] = sim::dialogs::shown();
    project["closed_dialogs"] = closed_dialogs_json();

    nlohmann::json controls = nlohmann::json::array();
    for (const attribute_control& control : session.attribute_controls)
        controls.push_back({{"kind", control.kind}, {"dialog", control.dialog_id}, {"item", control.item}});
    project["attribute_controls"] = std::move(controls);

    nlohmann::json entries = nlohmann::json::array();
    for (const entry_answer& entry : session.entry_answers)
        entries.push_back({{"entry", entry.entry}, {"answer", entry.answer}});
    project["entry_points"] = std::move(entries);

    project["environment"] = {{"name", session.environment_name}, {"description", session.environment_description}};
    const auto live = [](const live_memory& memory) {
        return nlohmann::json{{"live_blocks", memory.blocks}, {"live_bytes", memory.bytes}, {"live_handles", memory.handles}};
    };
    // The run's counts stand directly under "memory" and those after unloading in a nested object:
    // memory.live_blocks beside memory.after_unload.live_blocks.
    nlohmann::json memory_json = live(memory.left_by_run);
    memory_json["after_unload"] = live(memory.after_unload);
    // Stored beside the counts because they only mean something when this is true.
    memory_json["after_unload"]["plugin_unloaded"] = memory.plugin_unloaded;
    project["memory"] = std::move(memory_json);
    return project;
}

bool write_project_file(const std::filesystem::path& file, const HostSession& session, const memory_after_run& memory,
                        std::string& error)
{
    // The keys are gathered before the writing starts; the elements are read from the model while
    // the stream is being written, so the session has to stay unchanged until this returns.
    const nlohmann::json keys = project_json(session, memory);
    return write_file_replacing(file, [&](std::ostream& out) { write_project(out, keys, session.model()); }, error);
}
