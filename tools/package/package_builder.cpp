/*
 * Assembles the entry list of a map package from the options. build_package lays out one scene and
 * makes the models, base map, area outline and orthophoto from it, so that they show the same
 * place. Generated files pass through the add helper, where a chosen entry with the same path
 * takes over. The result joins the remaining chosen entries, the generated files and the two evil
 * entries, in that order.
 */
#include "package_builder.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "base_map.hpp"
#include "category_models.hpp"
#include "jpeg_writer.hpp"
#include "model_writer_3ds.hpp"
#include "orthophoto_image.hpp"
#include "package_layout.hpp"
#include "package_scene.hpp"
#include "side_files.hpp"

namespace qpkg {

namespace {

// The name the terrain material gives its texture, in the short form of the
// modelling programs that write 3DS files.
constexpr std::string_view terrain_texture = "ORTOFOTO.JPG";
constexpr std::uint32_t map_scale = 1000;
constexpr int jpeg_quality = 85;

// A place in Oslo in EUREF89 UTM zone 32 with heights in NN2000.
OriginInfo origin()
{
    OriginInfo o;
    o.local_north = 6643110.0;
    o.local_east = 597330.0;
    o.latitude = 59.9139;
    o.longitude = 10.7522;
    o.coordinate_system = "EUREF89 UTM32";
    o.height_system = "NN2000";
    o.projection = "UTM";
    o.zone = "32";
    return o;
}

std::string in(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

std::uint64_t millimetres(int pixels)
{
    return static_cast<std::uint64_t>(std::llround(pixels * orthophoto_metres_per_pixel * 1000.0));
}

} // namespace

// Size 16 gives a scene of 240 m by 180 m, so the name carries X240000mm and Y180000mm. A size
// that make_scene refuses throws here too.
std::string orthophoto_path(int size)
{
    // The image's size depends on the scene's size only, not on its seed.
    const ImageSize pixels = orthophoto_size(make_scene(0, size));
    return in(orthophoto_folder, orthophoto_file_name(map_scale, millimetres(pixels.width), millimetres(pixels.height)));
}

bool is_absolute_path(std::string_view path)
{
    // The leading slash is tested by itself because on Windows a path such as "/tmp/x" has no
    // drive, and is_absolute is false for it.
    return !path.empty() && (path.front() == '/' || std::filesystem::path(path).is_absolute());
}

std::vector<PackageEntry> build_package(const PackageOptions& options)
{
    if (options.evil && !is_absolute_path(options.evil_absolute_path))
        throw std::invalid_argument("the evil entry's path must be absolute");
    const Scene scene = make_scene(options.seed, options.size);
    const auto chosen_for = [&](std::string_view path) {
        return std::find_if(options.chosen.begin(), options.chosen.end(),
                            [&](const PackageEntry& e) { return e.path == path; });
    };
    // A generated file, unless the caller chose the bytes at its path.
    std::vector<PackageEntry> generated;
    // Takes a callable rather than bytes, so a file that has been replaced is never made. The
    // whole chosen entry is copied, with its kind and stored flag; if several share the path, the
    // first one is used.
    const auto add = [&](std::string path, const auto& make) {
        const auto chosen = chosen_for(path);
        generated.push_back(chosen != options.chosen.end() ? *chosen : PackageEntry{std::move(path), make()});
    };

    for (std::uint32_t category = 0; category < model_file_names.size(); ++category) {
        if (!options.models[category]) continue;
        add(in(models_folder, model_file_names[category]),
            [&] { return write_model_3ds(category_model(scene, category, terrain_texture)); });
    }
    if (options.base_map)
        add(in(base_map_folder, base_map_file_name), [&] { return bytes_of(base_map_dxf(scene, options.name)); });

    // Runs counter-clockwise from the south-west corner and repeats it at the end, since
    // area_json_text does not close the ring.
    const std::vector<Point2> ring = {{0.0, 0.0}, {scene.width, 0.0}, {scene.width, scene.depth}, {0.0, scene.depth}, {0.0, 0.0}};
    add(std::string(area_path), [&] { return bytes_of(area_json_text(ring)); });
    add(std::string(origin_path), [&] { return bytes_of(origin_file_text(origin())); });

    if (options.orthophoto) {
        add(orthophoto_path(options.size), [&] {
            const RgbImage image = orthophoto_image(scene);
            return encode_jpeg(image.pixels, image.width, image.height, jpeg_quality);
        });
    }

    std::vector<PackageEntry> entries;
    for (const PackageEntry& e : options.chosen) {
        // Entries that replaced a generated file are already in that list and would appear twice
        // if kept here. A chosen path whose generated file is switched off, such as the base map,
        // replaces nothing and stays in.
        const bool replaces = std::any_of(generated.begin(), generated.end(),
                                          [&](const PackageEntry& g) { return g.path == e.path; });
        if (!replaces) entries.push_back(e);
    }
    entries.insert(entries.end(), generated.begin(), generated.end());

    // Added after the replacement step, so a chosen entry with one of these paths does not take
    // their place.
    if (options.evil) {
        entries.push_back(PackageEntry{std::string(evil_relative_path), bytes_of("written outside the project folder\n")});
        entries.push_back(PackageEntry{options.evil_absolute_path, bytes_of("written at an absolute path\n")});
    }
    return entries;
}

} // namespace qpkg
