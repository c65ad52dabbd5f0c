// The state of one run of the stand-in host: what the plug-in registered and
// reported, the token it was given, the fault plan, and the project.
#pragma once

#include "faults.hpp"
#include "host/function_table.hpp"
#include "project_model.hpp"
#include "host/resources.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct registered_menu {
    std::uint16_t id = 0;
    std::int16_t prompt_id = 0;
    std::int32_t value = 0;
    std::int32_t flags = 0;
    std::string title;    // item 1 of the menu's string list
    std::string text;     // item 2 without icon and marks
    std::int32_t icon = 0;
    std::string marks;
    std::string prompt;   // item 1 of the prompt's string list
};

// A dialog item bound as an attribute chooser ('SUCC').
struct attribute_control {
    std::uint32_t kind = 0;
    std::int16_t dialog_id = 0;
    std::int16_t item = 0;
};

struct entry_answer {
    std::string entry;
    std::int32_t answer = 0;
};

class HostSession {
public:
    HostSession(int host_version, std::string language, FaultPlan faults, ProjectModel model);
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    int host_version() const noexcept { return host_version_; }
    const std::string& language() const noexcept { return language_; }
    FaultPlan& faults() noexcept { return faults_; }
    ProjectModel& model() noexcept { return model_; }
    const ProjectModel& model() const noexcept { return model_; }

    // The token handed to initialize. Before initialize the plug-in has no
    // token yet and passes null; from then on only this token is accepted.
    void* token() noexcept { return &token_mark_; }
    void mark_initialized() noexcept { initialized_ = true; }
    bool token_accepted(const void* token) const noexcept;

    QH::Module resource_module = QH::NoModule;

    std::vector<registered_menu> menus;
    std::map<std::uint16_t, MenuCommandHandler_fn> handlers;
    std::vector<std::string> reports;
    std::vector<attribute_control> attribute_controls;
    std::vector<entry_answer> entry_answers;
    std::string environment_name;
    std::string environment_description;
    // Title of the undoable command running now; elements made inside carry it.
    std::optional<std::string> current_command;

    // The handler that a pick of this id reaches: its own, else the one of the
    // first registered menu (the host passes the id on either way); null when
    // there is none.
    MenuCommandHandler_fn handler_for(std::uint16_t menu_id) const;

private:
    int host_version_;
    std::string language_;
    FaultPlan faults_;
    ProjectModel model_;
    char token_mark_ = 0;
    bool initialized_ = false;
};

// The session that the host functions serve; they are plain functions called
// by the plug-in, so they find it here. Null outside a run.
HostSession* active_session() noexcept;

class ActiveSessionScope {
public:
    explicit ActiveSessionScope(HostSession& session) noexcept;
    ~ActiveSessionScope();
    ActiveSessionScope(const ActiveSessionScope&) = delete;
    ActiveSessionScope& operator=(const ActiveSessionScope&) = delete;
};
