#include "run.hpp"

#include "demo.hpp"
#include "host_settings.hpp"
#include "host_versions.hpp"
#include "project_output.hpp"
#include "text_file.hpp"
#include "workspace.hpp"

#include "sim/control.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// Ties a host number to the code compiled for it: run points into that version's namespace, so a
// new host needs an entry here as well as its own compiled set.
struct host_version_entry {
    int major;
    const char* build;      // the delivery folder of the plug-in build for this host
    const char* language;   // the host's language unless told otherwise
    plugin_run_outcome (*run)(HostSession&, const PluginModule&, std::span<const std::uint16_t>);
};

// Every host speaks English unless told otherwise (--language, host.json).
constexpr std::array host_versions{
    host_version_entry{24, QUORVIK_BUILD_24, "ENG", &v24::run_plugin},
    host_version_entry{25, QUORVIK_BUILD_25, "ENG", &v25::run_plugin},
    host_version_entry{26, QUORVIK_BUILD_26, "ENG", &v26::run_plugin},
};

int refuse(const std::string& message)
{
    std::cerr << "strucora-sim: " << message << '\n';
    return exit_usage;
}

// The dialog driver calls this when the answers do not fit the dialogs shown.
// The plug-in is in the middle of a call then, so nothing of it is unwound.
[[noreturn]] void answers_do_not_fit(const std::string& message)
{
    std::cerr << "strucora-sim: " << message << '\n';
    // _Exit runs no destructors and need not flush streams, so buffered output is flushed by hand.
    // run_host gets no further either, so project.json stays as it was before the run.
    std::fflush(nullptr);
    std::_Exit(exit_usage);
}

// Rules from host.json and from the command line add up, the file's first. The first rule that is
// not accepted ends the building with its message in error.
bool build_fault_plan(const host_settings& settings, const sim_options& options, FaultPlan& plan, std::string& error)
{
    for (const std::string& rule : settings.fail_slots)
        if (!plan.add_slot_rule(rule, error)) return false;
    for (const std::string& rule : options.fail_slots)
        if (!plan.add_slot_rule(rule, error)) return false;
    for (const std::string& rule : settings.fail_requests)
        if (!plan.add_request_rule(rule, error)) return false;
    for (const std::string& rule : options.fail_requests)
        if (!plan.add_request_rule(rule, error)) return false;
    return true;
}

live_memory live_now()
{
    const sim::memory::Counts counts = sim::memory::counts();
    return {static_cast<std::int64_t>(counts.live_blocks), static_cast<std::int64_t>(counts.live_bytes),
            static_cast<std::int64_t>(counts.live_handles)};
}

} // namespace

int run_host(const sim_options& options)
{
    const host_version_entry* version = nullptr;
    for (const host_version_entry& entry : host_versions)
        if (entry.major == options.host) version = &entry;
    if (version == nullptr) return refuse("there is no host " + std::to_string(options.host));

    std::string error;
    const workspace_paths paths = workspace_layout(options.workspace);
    if (!prepare_workspace(paths, error)) return refuse(error);
    host_settings settings;
    if (!read_host_settings(paths.host_file, settings, error)) return refuse(error);
    FaultPlan faults;
    if (!build_fault_plan(settings, options, faults, error)) return refuse(error);

    // The project continues from the last run; demo starts a fresh one.
    ProjectModel model;
    model.set_workspace(paths.root, paths.libraries);
    std::error_code ec;
    if (!options.demo && std::filesystem::exists(paths.project_file, ec)) {
        nlohmann::json earlier;
        if (!read_json_file(paths.project_file, earlier, error) || !model.load(earlier, error)) return refuse(error);
    } else {
        if (!model.seed(settings, error)) return refuse(error);
    }

    const std::string language =
        !options.language.empty() ? options.language : !settings.language.empty() ? settings.language : version->language;
    const std::filesystem::path plugin_dir = options.plugin_dir.empty()
                                                ? std::filesystem::path(QUORVIK_DIST_DIR) / version->build
                                                : std::filesystem::absolute(options.plugin_dir);

    demo_plan demo;
    std::string answers;
    if (options.demo) {
        if (!demo_run(paths, language == "NOR", demo, error)) return refuse(error);
        answers = demo.answers;
    } else if (!options.answers.empty() && !read_text_file(options.answers, answers, error)) {
        return refuse(error);
    }
    const std::span<const std::uint16_t> picks = options.demo ? std::span<const std::uint16_t>(demo.picks)
                                                               : std::span<const std::uint16_t>(options.menu_picks);

    sim::record::clear();
    sim::dialogs::reset();
    sim::dialogs::set_fatal_handler(&answers_do_not_fit);
    sim::dialogs::set_interactive(options.interactive);
    sim::dialogs::set_base_folder(sim::paths::utf8(paths.root));   // relative answer paths
    if (!answers.empty() && !sim::dialogs::load_answers(answers, error)) return refuse("answers: " + error);
    sim::platform::set_utf8_code_page_valid(!(settings.utf8_invalid || options.utf8_invalid));
    for (const std::string& name : settings.fail_deletes) sim::fs::fail_delete_of(name);
    // The calendar time that the plug-in reads (and seeds its random numbers
    // with), held still when asked so that a run can be repeated exactly.
    if (options.clock) sim::clock::set_time(*options.clock);
    else sim::clock::use_system_time();
    // A test of an interrupted import: the process ends midway through an
    // unpack, as if it were killed.
    sim::archive::stop_after(options.stop_unpack_after);


    PluginModule module;
    if (!module.open(plugin_dir, options.host, error)) return refuse(error);

    HostSession session(options.host, language, std::move(faults), std::move(model));
    plugin_run_outcome outcome;
    memory_after_run memory;
    const live_memory at_load = live_now();
    {
        const ActiveSessionScope active(session);
        const std::size_t fail_memory = options.fail_memory != 0 ? options.fail_memory : settings.fail_memory;
        if (fail_memory != 0) sim::memory::fail_nth_request(fail_memory);
        outcome = version->run(session, module, picks);
        sim::memory::fail_nth_request(0);
    }
    const live_memory after_run = live_now();
    memory.left_by_run = {after_run.blocks - at_load.blocks, after_run.bytes - at_load.bytes,
                          after_run.handles - at_load.handles};
    memory.plugin_unloaded = module.close();
    memory.after_unload = live_now();

    if (!write_project_file(paths.project_file, session, memory, error)) return refuse(error);
    if (options.demo) print_demo_summary(session);
    if (!outcome.ok) return refuse(outcome.message);
    if (const std::string leftover = sim::dialogs::leftover_message(); !leftover.empty()) return refuse(leftover);
    return exit_ran;
}
