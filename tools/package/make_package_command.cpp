#include "make_package_command.hpp"

#include <charconv>
#include <fstream>
#include <stdexcept>

#include "folder_writer.hpp"
#include "package_layout.hpp"
#include "package_scene.hpp"
#include "zip_writer.hpp"

namespace qpkg {

namespace {

template <class Number>
bool parse_number(std::string_view text, Number& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

// "0,2,100": model categories 0 to 6 and the base map's 100.
bool parse_categories(std::string_view list, PackageOptions& options)
{
    options.models.fill(false);
    options.base_map = false;
    while (true) {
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

ParsedCommand parse_make_package_command(std::span<const std::string_view> words)
{
    MakePackageCommand command;
    bool without_dxf = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= words.size()) return std::nullopt;
            return words[++i];
        };
        if (word == "--help") {
            command.help = true;
        } else if (word == "--unpacked") {
            command.unpacked = true;
        } else if (word == "--evil") {
            command.package.evil = true;
        } else if (word == "--without-dxf") {
            without_dxf = true;
        } else if (word == "--output" || word == "--name" || word == "--categories" || word == "--seed" ||
                   word == "--size" || word == "--evil-path") {
            const std::optional<std::string_view> v = value();
            if (!v) return refused(std::string(word) + " needs a value");
            if (word == "--output") {
                command.output = std::filesystem::path(std::string(*v));
            } else if (word == "--name") {
                if (!is_plain_relative_path(*v) || v->find('/') != std::string_view::npos)
                    return refused("--name needs a plain file name");
                command.package.name = std::string(*v);
            } else if (word == "--categories") {
                if (!parse_categories(*v, command.package))
                    return refused("--categories takes numbers 0 to 6 and 100, separated by commas");
            } else if (word == "--seed") {
                if (!parse_number(*v, command.package.seed)) return refused("--seed takes a whole number");
            } else if (word == "--size") {
                int size = 0;
                if (!parse_number(*v, size) || size < min_scene_size || size > max_scene_size)
                    return refused("--size takes a whole number from 8 to 64");
                command.package.size = size;
            } else {
                if (v->empty() || v->front() != '/') return refused("--evil-path needs an absolute path");
                command.package.evil_absolute_path = std::string(*v);
            }
        } else {
            return refused("unknown option " + std::string(word));
        }
    }
    if (without_dxf) command.package.base_map = false;
    if (command.unpacked && command.package.evil) return refused("--evil goes only with a zip archive");
    return ParsedCommand{command, {}};
}

std::filesystem::path run_make_package(const MakePackageCommand& command)
{
    const std::vector<PackageEntry> entries = build_package(command.package);
    std::filesystem::create_directories(command.output);
    if (command.unpacked) {
        const std::filesystem::path folder = command.output / command.package.name;
        write_folder(folder, entries);
        return folder;
    }
    const std::vector<std::uint8_t> zip = write_zip(entries);
    const std::filesystem::path file = command.output / (command.package.name + ".zip");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

} // namespace qpkg
