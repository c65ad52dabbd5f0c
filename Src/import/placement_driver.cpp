#include "import/placement_driver.hpp"

#include "import/categories.hpp"
#include "import/geolocation_object.hpp"
#include "import/orthophoto.hpp"
#include "import/side_files.hpp"

#include "support/edge_guard.hpp"
#include "support/command_report.hpp"
#include "support/element_memo.hpp"
#include "support/errors.hpp"
#include "support/file_reading.hpp"
#include "generation/drawing_2d.hpp"
#include "generation/libpart_creator.hpp"
#include "generation/terrain_mesh_builder.hpp"
#include "support/host_calls.hpp"
#include "host/library_records.hpp"
#include "host/libpart_records.hpp"
#include "support/storey_level.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// The word that names a category's library part, and the height above the
// storey at which its object stands.
struct category_part {
    std::uint32_t category;
    const char* word;
    double z_offset;
};

// Categories without a row (the 2D base map, unknown numbers) get no part.
constexpr std::array<category_part, model_category_count> category_parts{{
    {import_category::terrain, "Terreng", 0.0},
    {import_category::buildings, "Bygning", 0.0},
    {import_category::roads, "Veg", 0.1},
    {import_category::fences, "Gjerder", 0.0},
    {import_category::custom_objects, "Objekter", 0.0},
    {import_category::water, "Vann", 0.1},
    {import_category::vegetation, "Vegetasjon", 0.0},
}};

const category_part* part_of_category(std::uint32_t category)
{
    for (const category_part& part : category_parts)
        if (part.category == category) return &part;
    return nullptr;
}

// The pen of the mesh's contour and level lines.
constexpr std::uint16_t terrain_contour_pen = 61;

QZ::UniString text(const char* utf8) { return QZ::UniString(utf8, CC_UTF8); }

// The package name as far as it fits before "_" and the category word in the
// record's 255 units, so that a long name keeps the word that tells the
// parts apart; a character of two units is kept whole or left out.
QZ::UniString part_name_start(const QZ::UniString& project_name, std::string_view word)
{
    const std::size_t room = host_libpart_name_units - 1 - 1 - word.size();
    const std::u16string_view name = project_name.View();
    if (name.size() <= room) return project_name;
    std::size_t kept = room;
    if (kept > 0 && name[kept - 1] >= 0xD800 && name[kept - 1] <= 0xDBFF) --kept;
    return QZ::UniString(name.substr(0, kept));
}

// Runs one step of the placement: what it throws is reported, and the
// placement goes on with the next step.
template <class Step>
void run_step(const char* doing, Step&& step) noexcept
{
    caught_failure failure;
    run_caught(step, failure);
    if (failure.code == APIERR_MEMFULL) {
        report_text("The import was not finished: out of memory while %s", doing);
    } else if (failure.code != NoError) {
        report_text("The import was not finished: %s while %s", failure.reason, doing);
    }
}

// The local origin and its texts, handed to the geolocation object. Its
// failures are its own to report. An origin file that went missing since the
// project was listed is said once, here; its values are then 0 and empty.
void place_origin_object(const import_entry& first, const import_locations& locations)
{
    if (!locations.local_origin_file.IsEmpty()) chosen_file_present(locations.local_origin_file, "origin file");
    double x = 0.0;
    double y = 0.0;
    read_local_origin_coordinates(locations.local_origin_file, &x, &y);
    QZ::UniString height_system;
    QZ::UniString projection;
    QZ::UniString zone;
    read_local_origin_metadata(locations.local_origin_file, &height_system, &projection, &zone);
    place_geolocation_object(&first, x, y, height_system, projection, zone);
}

// The library part of one model entry, recorded in the requests.
void create_entry_part(const import_entry& entry, const category_part& part, const QZ::UniString& project_name,
                       host_attribute_index material, MeshGenerationInfo& mesh,
                       QZ::Array<ObjectGenerationInfo>& objects)
{
    switch (entry.category) {
    case import_category::terrain:
        mesh.terrain = &entry;
        mesh.has_terrain = 1;
        mesh.layer = entry.layer;
        mesh.material = material;
        mesh.z_offset = 0.0;
        break;
    case import_category::roads: mesh.road = &entry; break;
    case import_category::water: mesh.water = &entry; break;
    default: break;
    }

    ObjectGenerationInfo object{};
    host_format_name(object.libpart.name, "%s_%s", part_name_start(project_name, part.word).ToCStr(CC_UTF8).c_str(),
                     part.word);
    const double box[6] = {entry.box_minimum.x,
                           entry.box_minimum.y,
                           entry.box_minimum.z,
                           entry.box_minimum.x + static_cast<double>(entry.sizes[0]),
                           entry.box_minimum.y + static_cast<double>(entry.sizes[1]),
                           entry.box_minimum.z + static_cast<double>(entry.sizes[2])};
    libpart_creator::instance().create_from_3ds(entry.location, object.libpart, box, entry.pen, entry.fill_pen,
                                                entry.background_pen, entry.fill, entry.surface);
    if (entry.category == import_category::terrain) return;   // saved, never placed
    object.layer = entry.layer;
    object.z_offset = part.z_offset;
    objects.Push(object);
}

} // namespace

host_error place_import_selection(import_selection entries, import_locations locations)
{
    if (entries.empty()) return APIERR_BADPARS;
    const import_entry& first = *entries.front();
    run_step("placing the geolocation object", [&] { place_origin_object(first, locations); });

    const selection_placement placement{first.position.x, first.position.y, first.angle};

    // The orthophoto goes into the last writable library when the list can
    // be read; the material is made on every path.
    QZ::Array<API_LibraryInfo> libraries;
    bool libraries_read = false;
    host_attribute_index material{};
    run_step("copying the orthophoto", [&] {
        libraries_read = throw_out_of_memory(host_env_get_libraries(&libraries, nullptr)) == NoError;
        const API_LibraryInfo* library = libraries_read ? orthophoto_library(libraries) : nullptr;
        const orthophoto_image image = place_orthophoto(locations.orthophoto_file, locations.package_name, library);
        material = create_orthophoto_material(image, locations.package_name, first.background_pen);
    });

    // Held here, not in host memory: nothing between the steps may fail.
    MeshGenerationInfo mesh{};
    QZ::Array<ObjectGenerationInfo> objects;
    for (const QZ::HostPtr<import_entry>& entry : entries) {
        if (const category_part* part = part_of_category(entry->category)) {
            run_step("creating the library parts",
                     [&] { create_entry_part(*entry, *part, locations.package_name, material, mesh, objects); });
        }
    }

    host_error result = NoError;
    run_step("placing the objects", [&] {
        const double storey_level = current_storey_level();
        const std::span<const ObjectGenerationInfo> placed(objects.begin(), objects.end());
        result = run_reported_command("Placing QUORVIK elements",
                                      [&] { return place_generated_objects(placed, placement, storey_level); });
    });

    // The list goes back as it was read; a list that could not be read is
    // not handed back, so the project keeps its own.
    if (libraries_read) {
        run_step("handing back the libraries", [&] {
            if (const host_error error = throw_out_of_memory(host_env_set_libraries(&libraries)); error != NoError)
                report_text("The project's libraries could not be handed back: %s", api_error_name(error));
        });
    }

    if (mesh.has_terrain != 0) {
        run_step("placing the terrain mesh", [&] {
            QZ::Array<API_Coord> area;
            read_area_polygon(locations.area_file, area);
            result = QLAPI_CallUndoableCommand(text("Placing QUORVIK mesh elements"),
                                               [&] { return place_terrain_mesh(mesh, placement, area); });
            if (result != NoError) report_message("Error creating mesh: Terrain");
        });
    }

    for (const QZ::HostPtr<import_entry>& entry : entries) {
        if (entry->category == import_category::base_map_2d) {
            run_step("placing the 2D drawing",
                     [&] { place_2d_drawing(entry->location, host_attribute_index_make(entry->layer)); });
        }
    }
    return result;
}

host_error place_generated_objects(std::span<const ObjectGenerationInfo> objects,
                                   const selection_placement& placement, double storey_level)
{
    for (const ObjectGenerationInfo& object : objects) {
        host_element_record element{};
        element_memo_owner owner;
        host_element_type_set(&element, host_element_type::Object);
        if (const host_error error = host_element_defaults_get(&element, &owner.memo); error != NoError) {
            report_text("Error while getting default settings of QUORVIK geometries: %d", static_cast<int>(error));
            continue;
        }
        std::int32_t count = 0;
        if (const host_error listed = memo_params_get(owner.memo, object.libpart.index, &count); listed != NoError) {
            report_text("Error while getting parameters of QUORVIK geometries: %d", static_cast<int>(listed));
            continue;
        }

        // The geometry keeps the model's own coordinates, so every object
        // stands at the placement; everything else keeps the host's default.
        element.object.position = {placement.x, placement.y};
        element.object.level = object.z_offset - storey_level;
        element.object.angle = placement.angle;
        element.object.libpart_index = object.libpart.index;
        element.header.layer = host_attribute_index_make(object.layer);
        element.object.settings[0] = 1;
        element.object.settings[1] = 1;
        if (const host_error error = QLAPI_Element_Create(&element, &owner.memo); error != NoError)
            report_text("Error while placing QUORVIK geometries: %d", static_cast<int>(error));
    }
    return NoError;
}

host_error place_terrain_mesh(const MeshGenerationInfo& mesh, const selection_placement& placement,
                              const QZ::Array<API_Coord>& area)
{
    // The builder reads the three models through these locations while it
    // runs; a category not chosen is an empty location.
    const auto file_of = [](const import_entry* entry) { return entry != nullptr ? entry->location : QF::Location(); };
    const QF::Location terrain = file_of(mesh.terrain);
    const QF::Location water = file_of(mesh.water);
    const QF::Location road = file_of(mesh.road);

    terrain_job job;
    job.terrain = &terrain;
    job.water = &water;
    job.road = &road;
    job.position = vec3{placement.x, placement.y, 0.0};
    job.angle = placement.angle;
    if (mesh.terrain != nullptr) {
        job.fill_pen = mesh.terrain->fill_pen;
        job.background_pen = mesh.terrain->background_pen;
        job.fill = static_cast<std::int16_t>(mesh.terrain->fill);
    }
    job.contour_pen = terrain_contour_pen;
    job.area = area;
    job.material = mesh.material;
    job.layer = static_cast<std::int16_t>(mesh.layer);
    return terrain_mesh_builder::instance().build(job);
}
