/*
 * Gathers what a run left behind into one JSON object and writes it to a file. The model puts in
 * its keys first, then come the session's own lists, the records of the simulated host and the
 * memory counts. Those records are read through free functions and not through the session, so
 * they must still hold the run's data when the object is built. Building and writing are separate
 * steps, and only the second touches the disk.
 */
#include "project_output.hpp"

#include "sim/control.hpp"
#include "text_file.hpp"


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
            // Only lists get these three keys, so a reader has to look at "kind" before asking for
            // them.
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

} // namespace

nlohmann::json project_json(const HostSession& session, const memory_after_run& memory)
{
    nlohmann::json project = nlohmann::json::object();
    // The model writes into the still empty object. A key set below with the same name as one of
    // the model's would replace it.
    session.model().write(project, session.host_version());

    // "handler" tells whether the session holds a handler under the menu's id. A menu without one
    // is still listed, with false.
    nlohmann::json menus = nlohmann::json::array();
    for (const registered_menu& menu : session.menus) {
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

    // The answers stay in the order in which the session holds them.
    nlohmann::json entries = nlohmann::json::array();
    for (const entry_answer& entry : session.entry_answers)
        entries.push_back({{"entry", entry.entry}, {"answer", entry.answer}});
    project["entry_points"] = std::move(entries);

    project["environment"] = {{"name", session.environment_name}, {"description", session.environment_description}};
    // Gives both measurements the same three keys, so that they can be compared field by field.
    const auto live = [](const live_memory& memory) {
        return nlohmann::json{{"live_blocks", memory.blocks}, {"live_bytes", memory.bytes}, {"live_handles", memory.handles}};
    };
    // The counts left by the run stand at the top level. Those taken after the unload are nested
    // under "after_unload", together with whether the library really went: one that stayed loaded
    // has not run its unload hooks, which matters when reading the second counts.
    nlohmann::json memory_json = live(memory.left_by_run);
    memory_json["after_unload"] = live(memory.after_unload);
    memory_json["after_unload"]["plugin_unloaded"] = memory.plugin_unloaded;
    project["memory"] = std::move(memory_json);
    return project;
}

bool write_project_file(const std::filesystem::path& file, const nlohmann::json& project, std::string& error)
{
    // Texts from the plug-in may hold bytes that are not valid UTF-8. By default dump throws on
    // those and the whole file would be lost; with replace each becomes U+FFFD. The false leaves
    // other non-ASCII characters readable instead of escaping them.
    return write_text_file_replacing(
        file, project.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n', error);
}
