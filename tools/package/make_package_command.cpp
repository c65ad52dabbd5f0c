#include "make_package_command.hpp"

#include <charconv>
#include <stdexcept>

#include "folder_writer.hpp"
#include "package_layout.hpp"
#include "package_scene.hpp"
#include "utf8_text.hpp"
#include "zip_writer.hpp"

namespace qpkg {

namespace {

// The number must fill the whole text: "12x", " 12" and "+12" are refused, as is a number too
// large for the type.
template <class Number>
bool parse_number(std::string_view text, Number& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

// "0,2,100": model categories 0 to 6 and the base map's 100.
bool parse_categories(std::string_view list, PackageOptions& options)
{
    // The list replaces the defaults instead of adding to them, so everything is switched off
    // first. With "0,2,100" models 0 and 2 and the base map come back on.
    options.models.fill(false);
    options.base_map = false;
    while (true) {
        // Without a further comma the rest of the list is the last item. An empty item, as in
        // "0,,2" or after a trailing comma, fails as a number.
        const std::size_t comma = list.find(',');
        std::uint32_t category = 0;
        if (!parse_number(list.substr(0, comma), category)) return false;
        if (category == base_map_category) {
            options.base_map = true;
        } else if (category < model_file_names.size()) {
            options.models[category] = true;
        } else {
            return false;
        }
        if (comma == std::string_view::npos) return true;
        list.remove_prefix(comma + 1);
    }
}

// A refusal carries no command, so settings made before the bad word are dropped with it.
ParsedCommand refused(std::string error) { return ParsedCommand{std::nullopt, std::move(error)}; }

} // namespace

std::string_view make_package_usage()
{
    return "usage: quorvik-make-package [options]\n"
           "Writes a sample map package as <output>/<name>.zip.\n"
           "  --output DIR        folder that receives the package (default .)\n"
           "  --name NAME         project and archive name (default Kartpakke)\n"
           "  --categories LIST   what to include, e.g. 0,2,100: models 0 to 6, base map 100 (default all)\n"
           "  --without-dxf       leave out the base map\n"
           "  --seed N            layout of buildings and trees (default 1)\n"
           "  --size N            terrain cells from west to east, 8 to 64 (default 16)\n"
           "  --unpacked          write the files below <output>/<name>/ instead of a zip archive\n"
           "  --evil              add the entries ../evil.txt and an absolute path (zip only)\n"
           "  --evil-path PATH    the absolute path of that entry (default /tmp/quorvik-evil-absolute.txt)\n"
           "  --help              this text\n";
}

namespace {

// One option: its word, whether a value follows it, and what it does with
// that value; answers the reason when the value cannot be used.
struct Option {
    std::string_view word;
    bool takes_value;
    // The answer is a view, so a reason must outlive the call; string literals do.
    std::string_view (*apply)(MakePackageCommand& command, std::string_view value);
};

// Empty means success, so every reason for a refusal must have text.
constexpr std::string_view accepted{};

constexpr Option options[] = {
    {"--help", false, [](MakePackageCommand& c, std::string_view) { c.help = true; return accepted; }},
    {"--unpacked", false, [](MakePackageCommand& c, std::string_view) { c.unpacked = true; return accepted; }},
    {"--evil", false, [](MakePackageCommand& c, std::string_view) { c.package.evil = true; return accepted; }},
    {"--without-dxf", false, [](MakePackageCommand&, std::string_view) { return accepted; }}, // applied last
    {"--output", true,
     [](MakePackageCommand& c, std::string_view v) {
         c.output = path_from_utf8(v);
         return v.empty() ? std::string_view("--output needs a folder") : accepted;
     }},
    {"--name", true,
     [](MakePackageCommand& c, std::string_view v) {
         if (!is_plain_relative_path(v) || v.find('/') != std::string_view::npos)
             return std::string_view("--name needs a plain file name");
         c.package.name = std::string(v);
         return accepted;
     }},
    {"--categories", true,
     [](MakePackageCommand& c, std::string_view v) {
         return parse_categories(v, c.package) ? accepted
                                               : "--categories takes numbers 0 to 6 and 100, separated by commas";
     }},
    {"--seed", true,
     [](MakePackageCommand& c, std::string_view v) {
         return parse_number(v, c.package.seed) ? accepted : "--seed takes a whole number";
     }},
    {"--size", true,
     [](MakePackageCommand& c, std::string_view v) {
         int size = 0;
         if (!parse_number(v, size) || size < min_scene_size || size > max_scene_size)
             return std::string_view("--size takes a whole number from 8 to 64");
         c.package.size = size;
         return accepted;
     }},
    {"--evil-path", true,
     [](MakePackageCommand& c, std::string_view v) {
         if (!is_absolute_path(v)) return std::string_view("--evil-path needs an absolute path");
         c.package.evil_absolute_path = std::string(v);
         return accepted;
     }},
};

} // namespace

// A repeated option overrides its earlier value: "--size 8 --size 20" gives 20. "--help" does not
// stop the parsing, so a wrong word after it is still refused.
ParsedCommand parse_make_package_command(std::span<const std::string_view> words)
{
    MakePackageCommand command;
    bool without_dxf = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Option* option = nullptr;
        for (const Option& o : options)
            if (o.word == words[i]) option = &o;
        if (option == nullptr) return refused("unknown option " + std::string(words[i]));
        std::string_view value;
        if (option->takes_value) {
            if (i + 1 >= words.size()) return refused(std::string(option->word) + " needs a value");
            // The next word is taken as the value whatever it looks like: "--name --evil" sets the
            // name to "--evil". The increment keeps it from being read as an option.
            value = words[++i];
        }
        const std::string_view error = option->apply(command, value);
        if (!error.empty()) return refused(std::string(error));
        without_dxf = without_dxf || option->word == "--without-dxf";
    }
    // The base map stays out whatever --categories says.
    if (without_dxf) command.package.base_map = false;
    // Checked here because either word may come first. The folder writer would refuse those
    // entries anyway, but only after the package had been built.
    if (command.unpacked && command.package.evil) return refused("--evil goes only with a zip archive");
    return ParsedCommand{command, {}};
}

std::filesystem::path run_make_package(const MakePackageCommand& command)
{
    const std::vector<PackageEntry> entries = build_package(command.package);
    std::filesystem::create_directories(command.output);
    if (command.unpacked) {
        const std::filesystem::path folder = command.output / path_from_utf8(command.package.name);
        write_folder(folder, entries);
        return folder;
    }
    const std::filesystem::path file = command.output / path_from_utf8(command.package.name + ".zip");
    write_zip_file(file, entries);
    return file;
}

} // namespace qpkg
