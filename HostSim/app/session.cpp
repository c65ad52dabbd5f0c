/*
 * Holds the session pointer that plain host functions use, and decides which tokens and menu picks
 * a session accepts. ActiveSessionScope sets the pointer and its destructor sets it to null, not
 * to an earlier session, so scopes must not be nested.
 */
#include "session.hpp"

#include <algorithm>

#include <utility>

namespace {

HostSession*& active() noexcept
{
    static HostSession* session = nullptr;
    return session;
}

} // namespace

HostSession::HostSession(int host_version, std::string language, FaultPlan faults, ProjectModel model)
    : host_version_(host_version), language_(std::move(language)), faults_(std::move(faults)), model_(std::move(model))
{
}

bool HostSession::token_accepted(const void* token) const noexcept
{
    // The token is the address of a member, so it is unique to this session object.
    return initialized_ ? token == &token_mark_ : token == nullptr || token == &token_mark_;
}

MenuCommandHandler_fn HostSession::handler_for(std::uint16_t menu_id) const
{
    // A menu whose registration failed is not offered, although its handler
    // may be installed; an id outside every menu reaches the first handler.
    if (const auto own = handlers.find(menu_id); own != handlers.end()) {
        const bool registered =
            std::any_of(menus.begin(), menus.end(), [menu_id](const registered_menu& menu) { return menu.id == menu_id; });
        return registered ? own->second : nullptr;
    }
    if (menus.empty()) return nullptr;
    // With menus 100 and 200 registered, a pick of 999 that has no handler gets that of 100, or
    // null if 100 has none.
    const auto first = handlers.find(menus.front().id);
    return first == handlers.end() ? nullptr : first->second;
}

HostSession* active_session() noexcept { return active(); }

ActiveSessionScope::ActiveSessionScope(HostSession& session) noexcept { active() = &session; }
ActiveSessionScope::~ActiveSessionScope() { active() = nullptr; }
