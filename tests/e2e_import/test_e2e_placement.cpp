// A whole import through strucora-sim on the generated sample package, on
// every host version: what the placement leaves in project.json, from the
// geolocation object to the last 2D element, and no memory left live.
#include "package/package_builder.hpp"
#include "package/package_layout.hpp"
#include "package/zip_writer.hpp"
#include "sim_process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

constexpr const char* project_name = "Kartpakke";
constexpr double storey_level = 3.5;

const std::string user_settings =
    "[include_terrain=1]\n[include_houses=1]\n[include_roads=1]\n[include_fences=1]\n[include_customobj=1]\n"
    "[include_water=1]\n[include_vegetation=1]\n[include_customs_2d=1]\n";

// Import in the project list, the archive, the new project's row, OK, OK.
const std::string import_all = R"([{"dialog": 32501, "do": [{"click": 15}]}, {"file": "Downloads/Kartpakke.zip"},
                                   {"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                                   {"dialog": 32508, "do": [{"click": 1}]}])";

const std::vector<std::string> object_words{"Bygning", "Veg", "Gjerder", "Objekter", "Vann", "Vegetasjon"};

// Writes the workspace (the user's settings, two storeys, the sample package
// in Downloads, with the chosen files in place of generated ones) and runs
// the import on that host with the extra options and the answers.
SimRun import_sample_package(const ScratchFolder& scratch, int host, std::vector<std::string> extra = {},
                             std::vector<qpkg::PackageEntry> chosen = {}, const std::string& answers = import_all)
{
    const std::filesystem::path ws = scratch.path() / "ws";
    std::filesystem::create_directories(ws / "Downloads");
    std::filesystem::create_directories(ws / "Documents" / "Quorvik");
    scratch.write("ws/Documents/Quorvik/terrainsettings.txt", user_settings);
    // A current storey above the ground, so that the objects' levels show it.
    scratch.write("ws/host.json", R"({"storeys": [{"index": 0, "level": 0.0},
                                                  {"index": 1, "level": 3.5, "current": true}]})");
    qpkg::PackageOptions options;
    options.name = project_name;
    options.chosen = std::move(chosen);
    qpkg::write_zip_file(ws / "Downloads" / "Kartpakke.zip", qpkg::build_package(options));
    scratch.write("answers.json", answers);
    std::vector<std::string> args{"--host", std::to_string(host), "--answers", scratch / "answers.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"menu", "32502"});
    return run_sim(scratch, args);
}

class E2ePlacement : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        result_ = import_sample_package(scratch_, GetParam());
        ASSERT_EQ(result_.exit_code, 0) << result_.err;
    }

    std::filesystem::path ws() const { return scratch_.path() / "ws"; }
    const json& project() const { return result_.project; }

    std::vector<json> elements(const std::string& kind, const std::string& command) const
    {
        std::vector<json> found;
        for (const json& element : project()["elements"])
            if (element["kind"] == kind && element["command"] == command) found.push_back(element);
        return found;
    }
    std::vector<std::string> part_names() const
    {
        std::vector<std::string> names;
        for (const json& part : project()["library_parts"]) names.push_back(part["name"]);
        return names;
    }
    json attribute(const std::string& kind, const std::string& name) const
    {
        for (const json& each : project()["attributes"])
            if (each["kind"] == kind && each["name"] == name) return each;
        return json();
    }

    ScratchFolder scratch_;
    SimRun result_;
};

TEST_P(E2ePlacement, TheWholeSelectionIsPlacedAndNothingIsLeftLive)
{
    EXPECT_EQ(project()["reports"], json::array());
    EXPECT_EQ(project()["memory"]["live_blocks"], 0);
    EXPECT_EQ(project()["memory"]["live_handles"], 0);

    // The geolocation object and its coordinates part.
    const std::vector<json> geocoordinate = elements("object", "Placing QUORVIK Geocoordinate");
    ASSERT_EQ(geocoordinate.size(), 1u);
    EXPECT_EQ(geocoordinate[0]["library_part"], "Quorvik_Geocoordinate");
    const std::vector<std::string> parts = part_names();
    EXPECT_EQ(std::count(parts.begin(), parts.end(), "Quorvik_XYZ"), 1);

    // One part per category, the terrain's too; objects for all but it.
    std::vector<std::string> words = object_words;
    words.insert(words.begin(), "Terreng");
    for (const std::string& word : words)
        EXPECT_EQ(std::count(parts.begin(), parts.end(), std::string(project_name) + "_" + word), 1) << word;
    const std::vector<json> objects = elements("object", "Placing QUORVIK elements");
    ASSERT_EQ(objects.size(), object_words.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(object_words[i]);
        EXPECT_EQ(objects[i]["library_part"], std::string(project_name) + "_" + object_words[i]);
        const bool raised = object_words[i] == "Veg" || object_words[i] == "Vann";
        EXPECT_DOUBLE_EQ(objects[i]["level"].get<double>(), (raised ? 0.1 : 0.0) - storey_level);
        EXPECT_EQ(objects[i]["angle"], 0.0);
        EXPECT_EQ(objects[i]["settings"], json::array({1, 1}));
    }

    // The orthophoto, renamed in the plug-in's library folder, registered,
    // and the texture of the material.
    const std::string image = "Libraries/Project Library/QUORVIK Library/Quorvik_Ortofoto_Kartpakke.jpg";
    ASSERT_EQ(project()["registered_files"].size(), 1u);
    EXPECT_EQ(project()["registered_files"][0]["file"], image);
    EXPECT_EQ(project()["registered_files"][0]["kind"], 11);
    EXPECT_TRUE(std::filesystem::exists(ws() / image));
    const std::string material_name = std::string("Quorvik_Ortophoto_") + project_name;
    const json material = attribute("material", material_name);
    ASSERT_TRUE(material.is_object()) << project()["attributes"].dump();
    EXPECT_EQ(material["ambient"], 70);
    EXPECT_EQ(material["diffuse"], 70);
    EXPECT_EQ(material["shine"], 5);
    EXPECT_EQ(material["texture"]["name"], material_name);
    EXPECT_EQ(material["texture"]["file"], image);
    EXPECT_EQ(material["texture"]["flags"], 0x1000);
    const std::string orthophoto = std::filesystem::path(qpkg::orthophoto_path(16)).filename().string();
    EXPECT_GT(material["texture"]["x_size"].get<double>(), 0.0) << orthophoto;
    EXPECT_GT(material["texture"]["y_size"].get<double>(), 0.0) << orthophoto;

    // The terrain mesh with that material.
    const std::vector<json> meshes = elements("mesh", "Placing QUORVIK mesh elements");
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]["material"], material["index"]);

    // The base map's elements, each on a layer of the project.
    std::set<std::string> kinds;
    for (const char* kind : {"line", "polyline", "arc", "circle", "text"}) {
        for (const json& element : elements(kind, "Placing QUORVIK elements")) {
            kinds.insert(kind);
            EXPECT_TRUE(attribute("layer", element["layer"]).is_object()) << element.dump();
        }
    }
    EXPECT_EQ(kinds.size(), 5u);
    EXPECT_TRUE(attribute("layer", "Bygning").is_object());
}

// The material of the package's name made by the first import serves the
// second: nothing is refused, and both terrain meshes show the orthophoto.
TEST_P(E2ePlacement, ASecondImportReplacesThePartsAndKeepsOneMaterial)
{
    scratch_.write("answers.json", R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                                       {"dialog": 32508, "do": [{"click": 1}]},
                                       {"dialog": 32510, "do": [{"click": 1}]}])");
    const SimRun again = run_sim(scratch_, {"--host", std::to_string(GetParam()), "--answers",
                                            scratch_ / "answers.json", "menu", "32502"});
    ASSERT_EQ(again.exit_code, 0) << again.err;
    const std::string material_name = std::string("Quorvik_Ortophoto_") + project_name;
    EXPECT_EQ(again.project["reports"], json::array());
    EXPECT_EQ(again.project["memory"]["live_blocks"], 0);
    std::vector<json> materials;
    for (const json& each : again.project["attributes"])
        if (each["kind"] == "material" && each["name"] == material_name) materials.push_back(each);
    ASSERT_EQ(materials.size(), 1u);
    std::vector<json> meshes;
    for (const json& element : again.project["elements"])
        if (element["kind"] == "mesh") meshes.push_back(element);
    ASSERT_EQ(meshes.size(), 2u);
    for (const json& mesh : meshes) EXPECT_EQ(mesh["material"], materials[0]["index"]);
    std::vector<std::string> names;
    for (const json& part : again.project["library_parts"]) names.push_back(part["name"]);
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string(project_name) + "_Bygning"), 1);
}

// Numbers no map holds are reported, not placed: an outline near the largest
// double ends the import before anything is made, and a latitude past the
// pole leaves the project's location as it was.
TEST(e2e_side_files, AbsurdNumbersAreReportedAndNothingIsPlacedWithThem)
{
    {
        const ScratchFolder scratch;
        const std::string area = R"({"coordinates": [[[0, 0], [1e308, 0], [1e308, 1e308], [0, 0]]]})";
        // The import ends before the project-import-settings dialog.
        const std::string until_the_list = R"([{"dialog": 32501, "do": [{"click": 15}]},
            {"file": "Downloads/Kartpakke.zip"},
            {"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]}])";
        const SimRun result = import_sample_package(
            scratch, 26, {}, {qpkg::file_entry(std::string(qpkg::area_path), area)}, until_the_list);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        ASSERT_EQ(result.project["reports"].size(), 1u) << result.project["reports"].dump();
        const std::string report = result.project["reports"][0];
        EXPECT_NE(report.find("Error: Area file ("), std::string::npos) << report;
        EXPECT_NE(report.find("point 2 of the outline lies farther than any map reaches"), std::string::npos)
            << report;
        EXPECT_EQ(result.project["elements"].size(), 0u);
        for (const nlohmann::json& part : result.project["library_parts"])
            EXPECT_EQ(std::string(part["name"]).rfind(project_name, 0), std::string::npos) << part.dump();
        EXPECT_EQ(result.project["memory"]["live_blocks"], 0);
    }
    for (const char* line : {"Global lat: 1e308", "Global lon: 180.5"}) {
        SCOPED_TRACE(line);
        const ScratchFolder scratch;
        const std::string origin = std::string("Lokalt nullpunkt for 3D-modellen\r\n\r\nNord: 665.5\r\nØst: 250\r\n") +
                                   line + "\r\nSone: 32\r\n";
        const SimRun result =
            import_sample_package(scratch, 26, {}, {qpkg::file_entry(std::string(qpkg::origin_path), origin)});
        ASSERT_EQ(result.exit_code, 0) << result.err;
        ASSERT_EQ(result.project["reports"].size(), 1u) << result.project["reports"].dump();
        EXPECT_NE(std::string(result.project["reports"][0]).find("is not a number"), std::string::npos);
        const nlohmann::json& location = result.project["geolocation"];
        EXPECT_EQ(location.is_object() ? location.value("latitude", 0.0) : 0.0, 0.0) << location.dump();
        EXPECT_EQ(location.is_object() ? location.value("longitude", 0.0) : 0.0, 0.0) << location.dump();
    }
}

// The terrain's ray test draws random numbers seeded with the calendar time:
// with the clock held still, two imports give the same mesh.
TEST(e2e_terrain, WithTheClockHeldStillTwoImportsGiveTheSameMesh)
{
    std::vector<nlohmann::json> meshes;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const ScratchFolder scratch;
        const SimRun result = import_sample_package(scratch, 26, {"--clock", "1700000000"});
        ASSERT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.project["reports"], nlohmann::json::array());
        for (const nlohmann::json& element : result.project["elements"])
            if (element["kind"] == "mesh") meshes.push_back(element);
    }
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0], meshes[1]);
}

INSTANTIATE_TEST_SUITE_P(Hosts, E2ePlacement, ::testing::Values(24, 25, 26),
                         [](const auto& info) { return "host_" + std::to_string(info.param); });

} // namespace
