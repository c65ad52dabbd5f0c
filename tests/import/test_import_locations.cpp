/*
 * Checks how the files beside a package's models are found from the location of one model or
 * drawing. The name rule for orthophotos is tested alone first, then the whole search runs on
 * projects written to the scratch folder. The search climbs from the given file to the package
 * folder and fills one record with the area, origin and orthophoto files; what it does not find
 * stays empty.
 */
#include "import_fixture.hpp"

#include "import/import_locations.hpp"

namespace {

using namespace import_fixture;

TEST(OrthophotoName, TheRuleIsAppliedToTheUpperCasedName)
{
    struct Case {
        const char* name;
        bool fits;
    };
    // A fitting name begins with ORTO, contains _SCALE, _X and _Y in any order, and ends in .JPG.
    // "orto_scale_x.y.jpg" fails because its y follows a dot.
    const Case cases[] = {
        {"ortofoto_scale_1000_x2000mm_y3000mm.jpg", true},
        {"ORTO_SCALE_X_Y.JPG", true},
        {"Orto_y1_x2_Scale.Jpg", true},
        {"ORTOFOTO.JPG", false},
        {"ortofoto_scale_1000_x2000mm_y3000mm.png", false},
        {"foto_orto_scale_x_y.jpg", false},
        {"orto_scale_x_y", false},
        {"orto_scale_x.y.jpg", false},
        {"orto_scalex_y.jpeg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fits_orthophoto_name(QZ::UniString(c.name, CC_UTF8)), c.fits);
    }
}

class ImportLocations : public ImportTest {};

TEST_F(ImportLocations, SideFilesAreFoundBesideTheModelFolders)
{
    const std::filesystem::path package = package_path("Kart");
    write_project("Kart", {0}, true);
    write(relative(package / "Area.json"), "{}");
    write(relative(package / "Lokalt nullpunkt.txt"), "Sone: 32\n");
    write(relative(package / "Ortofoto" / "ORTOFOTO.JPG"), "jpeg");
    write(relative(package / "Ortofoto" / "ortofoto_scale_1000_x2000mm_y3000mm.jpg"), "jpeg");
    std::filesystem::create_directories(package / "Ortofoto" / "orto_scale_x9_y9.jpg");   // a folder that fits

    // Both files lie one folder below the package, so either must lead to the same side files.
    for (const char* entry : {"3ds/Terreng.3ds", "Basiskart/Alle data.dxf"}) {
        SCOPED_TRACE(entry);
        import_locations locations;
        find_import_locations(locations, QZ::UniString("Kart", CC_UTF8), location_of(package / entry));
        EXPECT_EQ(text_of(locations.package_name), "Kart");
        EXPECT_EQ(path_of(locations.area_file), (package / "Area.json").string());
        EXPECT_EQ(path_of(locations.local_origin_file), (package / "Lokalt nullpunkt.txt").string());
        EXPECT_EQ(path_of(locations.orthophoto_file),
                  (package / "Ortofoto" / "ortofoto_scale_1000_x2000mm_y3000mm.jpg").string());
    }
}

TEST_F(ImportLocations, MissingSideFilesStayEmpty)
{
    write_project("Kart", {0}, false);
    // This picture lacks the scale and position parts, so it must not be taken even though it is
    // the only one.
    write(relative(package_path("Kart") / "Ortofoto" / "ORTOFOTO.JPG"), "jpeg");
    import_locations locations;
    find_import_locations(locations, QZ::UniString("Kart", CC_UTF8), location_of(package_path("Kart") / "3ds/Terreng.3ds"));
    EXPECT_TRUE(locations.area_file.IsEmpty());
    EXPECT_TRUE(locations.local_origin_file.IsEmpty());
    EXPECT_TRUE(locations.orthophoto_file.IsEmpty());

    // No package folder can be made from a location of one name.
    find_import_locations(locations, QZ::UniString("Kart", CC_UTF8), QF::Location(QZ::UniString("/x", CC_UTF8)));
    EXPECT_TRUE(locations.area_file.IsEmpty());
    // The name comes from the argument, so it is filled even when no folder can be derived.
    EXPECT_EQ(text_of(locations.package_name), "Kart");
}

} // namespace
