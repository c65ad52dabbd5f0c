/*
 * Prepares a self-contained run and reports on it afterwards. The preparation empties the
 * workspace folders, writes a sample archive and fills a plan with menu picks and the scripted
 * answers to the dialogs that follow. The picks and the dialog ids shift together with the host
 * language, and the answers are listed in the order of the steps, so a change to the picks needs a
 * matching change to the answers. The report only reads the session and the simulator's records
 * once the run is over.
 */
#include "demo.hpp"

#include "package/package_builder.hpp"
#include "package/zip_writer.hpp"
#include "sim/control.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <map>
#include <string>

namespace {

constexpr std::uint16_t import_menu = 32502;
constexpr std::uint16_t about_menu = 32506;
constexpr std::uint16_t norwegian_offset = 20;
constexpr const char* package_name = "Kartpakke";

// The Norwegian ids lie a fixed distance above the English ones: 32502 becomes 32522 and 32506
// becomes 32526. The sum is an int, hence the cast back.
std::uint16_t localized(std::uint16_t id, bool norwegian)
{
    return static_cast<std::uint16_t>(norwegian ? id + norwegian_offset : id);
}

// The import with default answers: Import in the project list, the sample
// archive in the file dialog, the new project's row with every category
// switched on (the shipped settings include none), OK, then OK in the
// project-import-settings dialog; and the About box.
nlohmann::json demo_answers(const std::filesystem::path& archive, bool norwegian)
{
    const int list = localized(32501, norwegian);
    const int settings = localized(32508, norwegian);
    const int about = localized(32504, norwegian);
    nlohmann::json row_with_all_categories = nlohmann::json::array();
    // Eight steps, one for each of the fields 2 to 9 in row 1. The click is added after the loop
    // because it must follow the switches it confirms.
    for (int field = 2; field <= 9; ++field) row_with_all_categories.push_back({{"list", 14}, {"row", 1}, {"field", field}});
    row_with_all_categories.push_back({{"click", 1}});
    // json::array keeps the outer braces a list, while inner braces made of pairs that begin with
    // a text become objects.
    return nlohmann::json::array({
        {{"dialog", list}, {"do", {{{"click", 15}}}}},
        {{"file", sim::paths::utf8(archive)}},
        {{"dialog", list}, {"do", row_with_all_categories}},
        {{"dialog", settings}, {"do", {{{"click", 1}}}}},
        {{"dialog", about}, {"do", {{{"click", 1}}}}},
    });
}

// The result is whether the message is still empty at the end, so the caller must pass an empty
// one in.
bool write_sample_package(const std::filesystem::path& archive, std::string& error)
{
    try {
        qpkg::PackageOptions options;
        options.name = package_name;
        const std::vector<std::uint8_t> zip = qpkg::write_zip(qpkg::build_package(options));
        std::ofstream out(archive, std::ios::binary);
        out.write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
        // A file that could not be opened also shows up here: the stream is already in a failed
        // state, and the flush leaves it so.
        if (!out.flush()) error = "cannot write " + sim::paths::utf8(archive);
    } catch (const std::exception& failure) {
        error = std::string("cannot make the sample package: ") + failure.what();
    }
    return error.empty();
}

} // namespace

bool demo_run(const workspace_paths& paths, bool norwegian, demo_plan& plan, std::string& error)
{
    // A fresh workspace: nothing of an earlier run is left in its folders.
    for (const std::filesystem::path& folder : {paths.documents, paths.import, paths.libraries, paths.downloads}) {
        std::error_code ec;
        // The folder itself stays and only its entries go. A folder that cannot be opened gives an
        // empty range and is passed over.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry.path(), ec);
    }
    const std::filesystem::path archive = paths.downloads / (std::string(package_name) + ".zip");
    // Must come after the clearing above, since the archive lies in the downloads folder, which is
    // one of those emptied.
    if (!write_sample_package(archive, error)) return false;
    plan.picks = {localized(import_menu, norwegian), localized(about_menu, norwegian)};
    plan.answers = demo_answers(archive, norwegian).dump();
    return true;
}

void print_demo_summary(const HostSession& session)
{
    std::cerr << "demo: plug-in \"" << session.environment_name << "\" on host " << session.host_version()
              << ", language " << session.language() << '\n';
    std::cerr << "demo: " << session.menus.size() << " menu items registered\n";
    for (const registered_menu& menu : session.menus)
        std::cerr << "  " << menu.id << "  " << menu.title << " / " << menu.text << '\n';
    std::cerr << "demo: dialogs shown:";
    for (const std::int32_t id : sim::dialogs::shown()) std::cerr << ' ' << id;
    std::cerr << '\n';
    for (const std::string& report : session.reports) std::cerr << "demo: report: " << report << '\n';
    std::cerr << "demo: " << session.reports.size() << " reports, " << sim::platform::opened().size()
              << " links opened, " << session.model().element_count() << " elements in the project\n";
    std::map<std::string, std::size_t> kinds;
    // Elements without a kind are counted under "?". The map also puts the lines in alphabetical
    // order.
    for (const nlohmann::json& element : session.model().elements()) ++kinds[element.value("kind", std::string("?"))];
    for (const auto& [kind, count] : kinds) std::cerr << "  " << count << ' ' << kind << '\n';
    nlohmann::json libraries;
    session.model().libraries().write(libraries);
    // A list that is missing from the JSON is added by [] as null, which has size 0 and gives the
    // loops nothing to visit.
    std::cerr << "demo: " << libraries["library_parts"].size() << " library parts\n";
    for (const nlohmann::json& part : libraries["library_parts"])
        std::cerr << "  " << part["name"].get<std::string>() << "  " << part["file"].get<std::string>() << '\n';
    for (const nlohmann::json& file : libraries["registered_files"])
        std::cerr << "demo: registered file " << file["file"].get<std::string>() << '\n';
    std::cerr << "demo: the project, with everything above, is in project.json of the workspace\n";
}
