#include "demo.hpp"

#include "sim/control.hpp"

#include <iostream>

namespace {

// The commands that run without a map package. The import of the sample map
// package joins here once the package generator writes it into Downloads/:
// its pick, and its answers (the project list, the import settings).
constexpr std::uint16_t demo_english_picks[] = {32501, 32505};
constexpr std::uint16_t norwegian_offset = 20;
constexpr std::string_view demo_answers = "[]";

} // namespace

demo_plan demo_run(bool norwegian)
{
    demo_plan plan;
    for (const std::uint16_t id : demo_english_picks)
        plan.picks.push_back(static_cast<std::uint16_t>(norwegian ? id + norwegian_offset : id));
    plan.answers = demo_answers;
    return plan;
}

void print_demo_summary(const HostSession& session)
{
    std::cerr << "demo: plug-in \"" << session.environment_name << "\" on host " << session.host_version()
              << ", language " << session.language() << '\n';
    std::cerr << "demo: " << session.menus.size() << " menu items registered\n";
    for (const registered_menu& menu : session.menus)
        std::cerr << "  " << menu.id << "  " << menu.title << " / " << menu.text << '\n';
    std::cerr << "demo: " << session.reports.size() << " reports, " << sim::platform::opened().size()
              << " links opened, " << sim::dialogs::shown().size() << " dialogs shown, "
              << session.model().elements().size() << " elements in the project\n";
}
