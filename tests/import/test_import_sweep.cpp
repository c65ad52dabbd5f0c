// Every failure the import of the sample package (every category and the 2D
// drawing) can meet ends in a complete import or a report the user sees: the
// import runs through the menu handler once per memory request it makes with
// that request failing, and once per host slot and library request it uses
// with that one failing. Each run must end with nothing left live and the
// file system ended; a run whose failure came before a step of the placement
// still runs that step (the 2D drawing, the project location).
#include "import_fixture.hpp"

#include "Quorvik.hpp"
#include "host/function_table.hpp"
#include "host/host_version.hpp"
#include "host/library_records.hpp"
#include "package/folder_writer.hpp"
#include "package/package_builder.hpp"
#include "quiet_output.hpp"
#include "sweep_stride.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace import_fixture;

constexpr std::uint16_t import_menu_id = 32502;
const std::string drawing_command = "Placing QUORVIK elements";   // also the objects' title; the drawing's is last

void ignore_driver_message(const std::string&) {}

// The memory requests are shared among this many tests, each taking every
// slice_count-th request, so that the test runner can run them side by side.
constexpr std::size_t slice_count = 8;
// Under the address sanitizer each slice takes every fifth of its requests.
constexpr std::size_t sanitizer_stride = sweep_stride(5);

// Where in a run's memory requests the placement's steps lie, taken from the
// undoable commands and the first library part as the host sees them.
struct request_marks {
    std::size_t first_part = 0;            // the geolocation object's part is made
    std::vector<std::size_t> command_ends; // each undoable command returns
    std::size_t requests = 0;              // the whole run
};

request_marks* marking = nullptr;
std::size_t marks_base = 0;
host_slot_signature<host_slot::call_undoable_command>::type fake_command = nullptr;
host_slot_signature<host_slot::libpart_create>::type fake_part_create = nullptr;

std::size_t requests_so_far() { return sim::memory::counts().requests - marks_base; }

host_error marked_command(void* token, const QZ::UniString* title, host_undoable_body_fn body, void* context)
{
    const host_error answer = fake_command(token, title, body, context);
    if (marking != nullptr) marking->command_ends.push_back(requests_so_far());
    return answer;
}

host_error marked_part_create(void* token, host_libpart_record* part)
{
    if (marking != nullptr && marking->first_part == 0) marking->first_part = requests_so_far();
    return fake_part_create(token, part);
}

// What a run leaves in the project.
struct outcome {
    std::vector<std::string> commands;
    std::vector<std::string> parts;
    std::size_t objects = 0;
    std::size_t meshes = 0;
    std::size_t drawing_elements = 0;
    std::size_t materials = 0;
    int location_sets = 0;
    // Everything that was saved, one line per part, element, material,
    // registered file, library list and location, numbers exact.
    std::vector<std::string> saved;
    bool operator==(const outcome&) const = default;
};

// Writes values in one line: numbers exact (doubles in hex), texts as they are.
class line_writer {
public:
    explicit line_writer(const std::string& kind) { out_ << std::hexfloat << kind; }
    template <class T>
    line_writer& operator<<(const T& value)
    {
        out_ << ' ' << value;
        return *this;
    }
    line_writer& operator<<(const API_Coord& point) { return *this << point.x << point.y; }
    line_writer& operator<<(std::uint8_t value) { return *this << int(value); }
    template <class T>
    line_writer& operator<<(const std::vector<T>& values)
    {
        out_ << " [";
        for (const T& value : values) *this << value;
        out_ << " ]";
        return *this;
    }
    std::string str() const { return out_.str(); }

private:
    std::ostringstream out_;
};

line_writer& operator<<(line_writer& line, const host_mesh_level_coord& point)
{
    return line << point.x << point.y << point.z << point.number;
}

std::string units_text(std::span<const char16_t> units)
{
    const auto end = std::find(units.begin(), units.end(), u'\0');
    return QZ::UniString(std::u16string_view(units.data(), std::size_t(end - units.begin()))).ToCStr(CC_UTF8).c_str();
}

std::string bytes_text(std::span<const char> bytes)
{
    std::string text;
    for (const char byte : bytes) text += std::to_string(int(static_cast<unsigned char>(byte))) + ",";
    return text;
}

std::string parameter_line(const fake_host::recorded_parameter& parameter)
{
    const host_parameter_record& r = parameter.record;
    line_writer line("  parameter");
    line << std::string(r.name) << units_text(r.description) << r.type << r.flags << r.array_marker;
    if (r.array_marker == host_parameter_array::Array)
        line << r.first_dimension << r.second_dimension << bytes_text(parameter.array);
    else if (r.type == host_parameter_type::Text)
        line << units_text(r.value.text);
    else
        line << r.value.number;
    return line.str();
}

void describe_part(const fake_host::libpart_made& part, std::vector<std::string>& lines)
{
    lines.push_back((line_writer("part") << part.name << part.folder << part.kind << part.setting
                                         << part.overwrite_on_create << part.saved)
                        .str());
    for (const auto& section : part.sections) {
        std::string text;
        for (const std::string& write : section.writes) text += write;
        lines.push_back((line_writer("  section") << section.code << section.ended << section.writes.size()).str() +
                        "\n" + text);
    }
    for (const fake_host::params_build_call& build : part.builds) {
        lines.push_back((line_writer("  build") << build.a << build.b << build.parameters.size()).str());
        for (const auto& parameter : build.parameters) lines.push_back(parameter_line(parameter));
    }
    for (const host_libpart_details_record& details : part.details)
        lines.push_back((line_writer("  details") << bytes_text({reinterpret_cast<const char*>(&details), sizeof details}))
                            .str());
    for (const fake_host::added_section& added : part.added)
        lines.push_back((line_writer("  added") << added.code << added.content_size).str());
}

void describe_element(const fake_host::element_made& element, std::vector<std::string>& lines)
{
    const host_element_record& r = element.record;
    line_writer line("element");
    line << r.header.type_id << std::uint32_t(r.header.layer) << element.command << element.answer;
    switch (r.header.type_id) {
    case host_element_type::Object:
        line << r.object.libpart_index << r.object.position << r.object.level << r.object.angle
             << r.object.settings[0] << r.object.settings[1] << r.object.pen << element.params.size();
        break;
    case host_element_type::Mesh:
        line << r.mesh.contour_pen << r.mesh.level_pen << r.mesh.surface_material << r.mesh.level << r.mesh.fill_pen
             << r.mesh.background_pen << std::uint32_t(r.mesh.fill) << r.mesh.coordinate_count << r.mesh.contour_count
             << r.mesh.level_coordinate_count << r.mesh.level_line_count << element.mesh_z << element.level_coords
             << element.level_ends;
        break;
    case host_element_type::Text: line << r.text.position << r.text.setting_byte << r.text.setting_word; break;
    case host_element_type::Line: line << r.line.begin << r.line.end; break;
    case host_element_type::Polyline: line << r.polyline.point_count << r.polyline.part_count << r.polyline.arc_count; break;
    case host_element_type::Arc: line << r.arc.centre << r.arc.radius << r.arc.begin_angle << r.arc.end_angle; break;
    case host_element_type::Circle: line << r.circle.centre << r.circle.radius; break;
    default: break;
    }
    line << element.coords << element.contour_ends << element.arcs_bytes << element.text;
    lines.push_back(line.str());
}

std::vector<std::string> describe_project()
{
    std::vector<std::string> lines;
    const fake_host::project& p = fake_host::made();
    for (const fake_host::libpart_made& part : p.libparts) describe_part(part, lines);
    for (const fake_host::element_made& element : p.elements) describe_element(element, lines);
    for (const fake_host::layer_made& layer : p.layers_created)
        lines.push_back((line_writer("layer") << layer.name << std::uint32_t(layer.index) << layer.command).str());
    for (const fake_host::material_made& material : p.materials) {
        const host_material_attribute& m = material.record.material;
        lines.push_back((line_writer("material") << std::string(material.record.header.name) << material.image
                                                 << m.surface_colour.red << m.surface_colour.green
                                                 << m.surface_colour.blue << m.texture.x_size << m.texture.y_size
                                                 << units_text(m.texture.name) << material.with_defs)
                            .str());
    }
    for (const fake_host::file_registered& file : p.registered)
        lines.push_back((line_writer("registered") << file.kind << file.path).str());
    for (const std::string& library : p.libraries_added) lines.push_back((line_writer("library added") << library).str());
    for (const auto& list : p.libraries_set) {
        line_writer line("libraries set");
        for (const fake_host::library_set& library : list) line << library.path << library.kind;
        lines.push_back(line.str());
    }
#if QUORVIK_HOST_VERSION >= 25
    const host_geolocation_record& g = fake_host::host().geolocation;
    lines.push_back((line_writer("location") << g.longitude << g.latitude).str());
#endif
    return lines;
}

// The first line in which two descriptions differ, for the failure message.
std::string first_difference(const std::vector<std::string>& clean, const std::vector<std::string>& failed)
{
    for (std::size_t i = 0; i < std::max(clean.size(), failed.size()); ++i) {
        const std::string a = i < clean.size() ? clean[i] : "(none)";
        const std::string b = i < failed.size() ? failed[i] : "(none)";
        if (a != b) return "line " + std::to_string(i) + "\n  clean:  " + a.substr(0, 300) + "\n  failed: " + b.substr(0, 300);
    }
    return "none";
}

class ImportSweep : public ImportTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // The terrain's ray test is seeded from the clock: held, every run
        // makes the same requests, so the complete run's marks hold for all.
        sim::clock::set_time(1'700'000'000);
        for (const char* folder : {"Builtin", "Project/QUORVIK Library", "Downloads"})
            std::filesystem::create_directories(scratch_.path() / folder);
        qpkg::write_folder(import_folder_ / "Kartpakke", qpkg::build_package(qpkg::PackageOptions{}));
    }

    void TearDown() override
    {
        sim::clock::use_system_time();
        ImportTest::TearDown();
    }

    // The host as a fresh project sees it, its table with the marking slots.
    void fresh_host()
    {
        const auto* fake = static_cast<void* const*>(fake_host::reset_table());
        std::copy(fake, fake + table_.size(), table_.begin());
        fake_command = reinterpret_cast<decltype(fake_command)>(table_[std::size_t(host_slot::call_undoable_command)]);
        fake_part_create = reinterpret_cast<decltype(fake_part_create)>(table_[std::size_t(host_slot::libpart_create)]);
        table_[std::size_t(host_slot::call_undoable_command)] = reinterpret_cast<void*>(&marked_command);
        table_[std::size_t(host_slot::libpart_create)] = reinterpret_cast<void*>(&marked_part_create);
        host_table::set(table_.data());

        fake_host::project& made = fake_host::made();
        made.libraries = {(scratch_.path() / "Builtin").string(), (scratch_.path() / "Project").string()};
        made.library_kinds = {host_library_kind::BuiltIn, host_library_kind::Local};
        made.library_index = 1;
        made.copy_files_really = true;
        made.known_libparts["Quorvik_Geocoordinate"] = 900;
        made.libpart_params[900] = {};
        made.storey_levels = {0.0, 3.0};
        made.current_storey = 1;
    }

    // One import of the whole package with whatever failure `arm` sets up;
    // its reports are kept in reports_.
    outcome run(const std::function<void()>& arm, request_marks* marks = nullptr)
    {
        fresh_host();
        // Every run starts from the project's library folder as the clean
        // run found it, not with the files an earlier run left there.
        std::filesystem::remove_all(scratch_.path() / "Project");
        std::filesystem::create_directories(scratch_.path() / "Project/QUORVIK Library");
        sim::dialogs::reset();
        sim::dialogs::set_fatal_handler(&ignore_driver_message);
        sim::dialogs::set_base_folder(scratch_.path().string());
        sim::fs::reset();
        sim::fs::set_special_location(9, (scratch_.path() / "Documents").string());
        sim::fs::set_special_location(13, (scratch_.path() / "Import").string());
        sim::record::clear();
        write("Documents/Quorvik/terrainsettings.txt",
              "[include_terrain=1]\n[include_houses=1]\n[include_roads=1]\n[include_fences=1]\n"
              "[include_customobj=1]\n[include_water=1]\n[include_vegetation=1]\n[include_customs_2d=1]\n");
        answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                    {"dialog": 32508, "do": [{"click": 1}]}])");

        const sim::memory::Counts before = sim::memory::counts();
        marks_base = before.requests;
        marking = marks;
        host_menu_params params{};
        params.menu_id = import_menu_id;
        arm();
        MenuCommandHandler(&params);
        sim::memory::fail_nth_request(0);
        if (marks != nullptr) marks->requests = requests_so_far();
        marking = nullptr;
        outcome made;
        made.commands = fake_host::made().commands;
        for (const fake_host::libpart_made& part : fake_host::made().libparts)
            if (part.saved) made.parts.push_back(part.name);
        for (const fake_host::element_made& element : fake_host::made().elements) {
            const std::int32_t type = element.record.header.type_id;
            if (type == host_element_type::Object) ++made.objects;
            else if (type == host_element_type::Mesh) ++made.meshes;
            else if (element.command == drawing_command) ++made.drawing_elements;
        }
        made.materials = fake_host::made().materials.size();
        made.location_sets = fake_host::host().location_sets;
        made.saved = describe_project();
        reports_ = fake_host::host().reports;
        last_calls_ = fake_host::host().calls;
        last_requests_ = fake_host::host().request_calls;

        // What the fake host recorded is held in host memory too.
        fresh_host();
        const sim::memory::Counts after = sim::memory::counts();
        EXPECT_EQ(after.live_blocks, before.live_blocks) << "host memory left live";
        EXPECT_EQ(after.live_handles, before.live_handles) << "handles left live";
        EXPECT_EQ(sim::fs::init_depth(), 0) << "the file system was not ended";
        return made;
    }

    // The complete import, once per test: its outcome, its requests and where
    // its steps lie among them.
    void run_complete()
    {
        complete_ = run([] {}, &marks_);
        ASSERT_TRUE(reports_.empty()) << ::testing::PrintToString(reports_);
        requests_ = marks_.requests;
        // The geocoordinate's, the objects', the terrain's and the drawing's.
        ASSERT_EQ(marks_.command_ends.size(), 4u);
        ASSERT_GT(marks_.first_part, 0u);
        ASSERT_GT(complete_.drawing_elements, 0u);
        ASSERT_EQ(complete_.location_sets, 1);
    }

    // A failed run: complete, or reported; and the steps after the failed
    // one ran as in the complete import.
    void expect_complete_or_reported(const outcome& failed, std::size_t failed_request)
    {
        EXPECT_TRUE(failed.saved == complete_.saved || !reports_.empty())
            << "saved something else without a report: " << first_difference(complete_.saved, failed.saved)
            << " reports: " << ::testing::PrintToString(reports_);
        if (failed_request == 0 || failed_request <= marks_.first_part) return;
        if (failed_request <= marks_.command_ends[2]) {
            EXPECT_EQ(failed.drawing_elements, complete_.drawing_elements) << "the 2D drawing was not placed";
        }
        if (failed_request <= marks_.command_ends[3]) {
            EXPECT_EQ(failed.location_sets, complete_.location_sets) << "the project location was not set";
        }
    }

    const QuietOutput quiet_;
    std::array<void*, host_build::function_table_entries> table_{};
    outcome complete_;
    std::vector<std::string> reports_;
    std::map<host_slot, int> last_calls_;             // of the last run
    std::map<std::uint32_t, int> last_requests_;
    request_marks marks_;
    std::size_t requests_ = 0;
};

TEST_P(ImportSweep, EveryFailedMemoryRequestEndsCompleteOrReported)
{
    run_complete();
    for (std::size_t n = 1 + GetParam() * sanitizer_stride; n <= requests_; n += slice_count * sanitizer_stride) {
        SCOPED_TRACE("memory request " + std::to_string(n) + " of " + std::to_string(requests_));
        const outcome failed = run([n] { sim::memory::fail_nth_request(n); });
        expect_complete_or_reported(failed, n);
        // Out of memory is said as such, never as a broken file.
        for (const std::string& report : reports_)
            EXPECT_FALSE(report.starts_with("Error while parsing 3DS File")) << report;
    }
}

INSTANTIATE_TEST_SUITE_P(Slices, ImportSweep, ::testing::Range(std::size_t{0}, slice_count),
                         [](const auto& info) { return "slice_" + std::to_string(info.param); });

TEST_F(ImportSweep, EveryFailingHostSlotAndLibraryRequestEndsCompleteOrReported)
{
    run_complete();
    const std::map<host_slot, int> slots = last_calls_;
    const std::map<std::uint32_t, int> requests = last_requests_;
    ASSERT_FALSE(slots.empty());
    // Each slot fails from its first call on, and from its middle call on
    // when it has one (a part half written, the later objects refused).
    for (const auto& [slot, count] : slots) {
        std::vector<int> starts{1};
        if (count > 1) starts.push_back(count / 2 + 1);
        for (const int from_call : starts) {
            SCOPED_TRACE("host slot " + std::to_string(static_cast<int>(slot)) + " from call " +
                         std::to_string(from_call) + " of " + std::to_string(count));
            const outcome failed = run([slot, from_call] { fake_host::fail_slot(slot, from_call, APIERR_GENERAL); });
            expect_complete_or_reported(failed, 0);
            // The project location is its own step: only its own slot stops it.
            if (slot != host_slot::env_request) {
                EXPECT_EQ(failed.location_sets, complete_.location_sets) << "the project location was not set";
            }
        }
    }
    for (const auto& [request, count] : requests) {
        SCOPED_TRACE("environment request " + std::to_string(request));
        const outcome failed = run([request] { fake_host::fail_request(request, 1, APIERR_GENERAL); });
        expect_complete_or_reported(failed, 0);
        // The location's own requests stop it, with their report.
        if (request != host_request::GetGeoLocation && request != host_request::SetGeoLocation) {
            EXPECT_EQ(failed.location_sets, complete_.location_sets) << "the project location was not set";
        }
    }
}

} // namespace
