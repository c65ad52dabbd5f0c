// The creator's sequence: the part record, the folder, the overwrite switch,
// the order of the sections, the save and what the caller gets back.
#include "libpart_fixture.hpp"

#include "support/host_calls.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <utility>

using namespace libpart_test;

namespace {

// With its single material this model makes a parameter list of 35 entries, as the test of two
// parts in a row counts. A model with two materials makes 36, so code that indexes parameters by
// position depends on the number of materials.
model one_cube_model()
{
    model m;
    m.materials.push_back({.name = "Roof"});
    m.meshes.push_back(cube_mesh());
    return m;
}

// The value is checked on the created record and again on the record handed back. Two parts made
// in a row carry the same one, so it does not tell one part from another.
constexpr const char* unique_id = "{103E8D2C-8230-42E1-9597-46F84CCE28C0}-{00000000-0000-0000-0000-000000000000}";

class Creator : public LibpartTest {};

TEST_F(Creator, MakesSavesAndHandsBackThePart)
{
    host_libpart_record part = named_part("Project_Buildings");
    ASSERT_EQ(create(one_cube_model(), part), 0);

    const auto& host = fake_host::host();
    ASSERT_EQ(host.libparts_created.size(), 1u);
    const host_libpart_record& created = host.libparts_created[0];
    EXPECT_EQ(created.kind, host_libpart_kind::Object);
    EXPECT_EQ(created.setting, 0x0100);
    EXPECT_STREQ(created.unique_id, unique_id);
    EXPECT_EQ(text_of(created.name), "Project_Buildings");
    ASSERT_NE(created.location, nullptr);
    EXPECT_EQ(library_folder_answer::calls(), 1);

    // The overwrite switch is on exactly around the create.
    EXPECT_EQ(host.overwrite_switches, (std::vector<bool>{true, false}));

    // Script sections in order, each closed; the parameters added whole.
    std::vector<std::uint32_t> codes;
    // The fake host keeps each opened section with its code, its writes and whether it was ended,
    // so a section that the creator leaves open shows up here as ended == false.
    for (const auto& section : host.libpart_sections) {
        codes.push_back(section.code);
        EXPECT_TRUE(section.ended);
    }
    // The 3D script comes first, and the failure tests rely on that: when the model or the memory
    // for the parameter list is wanting, it is the one section found on the host.
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{0x33445343, 0x32445343, 0x31445343, 0x564C5343}));
    // The parameters reach the host through a single add call and not through open, write and end,
    // which is why the list above holds four codes and not five.
    ASSERT_EQ(host.sections_added.size(), 1u);
    EXPECT_EQ(host.sections_added[0].code, 0x50415244u);
    EXPECT_GT(host.sections_added[0].content_size, 0);

    ASSERT_EQ(host.libparts_saved.size(), 1u);
    // Saving has to come after the last section has been ended. A save placed earlier would find a
    // section still open.
    EXPECT_FALSE(host.section_open_at_save[0]);
    // The record given to the host did carry a location, as checked above. The record handed back
    // carries null, so the caller gets the id, kind and name but no pointer into the finished
    // call.
    EXPECT_EQ(part.location, nullptr);
    EXPECT_STREQ(part.unique_id, unique_id);
    EXPECT_EQ(part.kind, host_libpart_kind::Object);
    EXPECT_EQ(text_of(part.name), "Project_Buildings");
}

TEST_F(Creator, NamesAreCopiedAsTextAndCutTo255Units)
{
    // The first name is full of format directives and must arrive unchanged, which fails as soon
    // as the name is used as a format string. The second has 300 characters and keeps 255, the
    // most that fit a 256-unit buffer with its terminator.
    const struct {
        std::string name;
        std::string stored;
    } cases[] = {
        {"100% %s %d", "100% %s %d"},
        {std::string(300, 'x'), std::string(255, 'x')},
    };
    for (const auto& c : cases) {
        reset_host();
        host_libpart_record part = named_part(c.name);
        ASSERT_EQ(create(one_cube_model(), part), 0) << c.name;
        EXPECT_EQ(text_of(fake_host::host().libparts_created.at(0).name), c.stored);
        // The caller's record must show the name as stored, cut included, since it describes the
        // part that now exists on the host.
        EXPECT_EQ(text_of(part.name), c.stored);
    }
}

TEST_F(Creator, TwoPartsInARowEachUseTheirOwnModelAndDefaults)
{
    host_libpart_record first = named_part("First");
    ASSERT_EQ(create(one_cube_model(), first), 0);

    // Both parts run through the same creator instance, so anything kept from the first model, its
    // one material or its default values, would show in the second part's parameters.
    model two;
    two.materials = {{.name = "A"}, {.name = "B"}};
    two.meshes.push_back(cube_mesh(1));
    host_libpart_record second = named_part("Second");
    // The five numbers 11 to 15 differ from each other so that each can be recognised where it
    // lands: 11 turns up in parameter 2, and 15 in parameter 35, the one added for the second
    // material.
    ASSERT_EQ(libpart_creator::instance().create_from_3ds(location(write_file("two.3ds", model_bytes(two))), second,
                                                          default_box, 11, 12, 13, 14, 15),
              0);

    const auto& host = fake_host::host();
    ASSERT_EQ(host.libparts_created.size(), 2u);
    EXPECT_STREQ(host.libparts_created[0].unique_id, host.libparts_created[1].unique_id);
    ASSERT_EQ(host.params_builds.size(), 2u);
    EXPECT_EQ(host.params_builds[0].parameters.size(), 35u);
    const auto& parameters = host.params_builds[1].parameters;
    ASSERT_EQ(parameters.size(), 36u);
    EXPECT_EQ(parameters[2].record.value.number, 11.0);    // qz_cont_pen
    EXPECT_EQ(parameters[35].record.value.number, 15.0);   // mat_2
    // The settings live on the shared instance and outlast a call, so they must still have these
    // values after two parts have been made.
    EXPECT_EQ(libpart_creator::instance().smooth_angle, 45);
    EXPECT_FALSE(libpart_creator::instance().remove_duplicate_faces);
}

TEST_F(Creator, AMissingModelStopsTheSectionsButThePartIsSaved)
{
    host_libpart_record part = named_part("Keep me");
    // A copy taken before the call makes it possible to compare the whole record afterwards,
    // including members that no single check reads.
    const host_libpart_record before = part;
    const std::string missing = (folder_ / "missing.3ds").string();
    // The answer 2 reports the failure although the part has been created by then. The save still
    // follows, so an opened part is not left unsaved.
    EXPECT_EQ(libpart_creator::instance().create_from_3ds(location(missing), part, default_box, 1, 2, 3, 4, 5), 2);

    const auto& host = fake_host::host();
    EXPECT_EQ(host.reports, (std::vector<std::string>{"Error: 3DS File (" + missing + ") not found!"}));
    ASSERT_EQ(host.libpart_sections.size(), 1u);
    // The 28 writes made before the missing file stops the script show that the model is looked
    // for only after the beginning of the 3D script has been written. The section is then left
    // without its end call.
    EXPECT_EQ(host.libpart_sections[0].writes.size(), 28u);
    EXPECT_FALSE(host.libpart_sections[0].ended);
    EXPECT_TRUE(host.params_builds.empty());
    EXPECT_TRUE(host.sections_added.empty());
    EXPECT_EQ(host.libparts_saved.size(), 1u);
    EXPECT_EQ(std::memcmp(&part, &before, sizeof part), 0) << "the caller's record changed";
}

TEST_F(Creator, AnUnreadableModelIsReportedWithItsFile)
{
    qpkg::ChunkWriter3ds w;
    w.begin(chunk_id_3ds::m3d_magic).begin(chunk_id_3ds::mdata).begin(chunk_id_3ds::named_object).name("Cut");
    // The point list announces 1000 points and ends right after that count. The enclosing chunks
    // are closed properly, so only the count contradicts the data, and reading the points has to
    // fail at the end of their chunk.
    w.begin(chunk_id_3ds::tri_object).begin(chunk_id_3ds::point_array).u16(1000).end().end().end().end().end();
    const std::string path = write_file("broken.3ds", host_bytes(w.bytes()));

    host_libpart_record part = named_part("Broken");
    EXPECT_EQ(libpart_creator::instance().create_from_3ds(location(path), part, default_box, 1, 2, 3, 4, 5), 2);
    EXPECT_EQ(fake_host::host().reports, (std::vector<std::string>{"Error while parsing 3DS File (" + path + ")!"}));
    EXPECT_EQ(fake_host::host().libparts_saved.size(), 1u);
    // As with a missing file, the sequence stops inside the first section and goes straight to the
    // save. Only the message tells the two cases apart.
    EXPECT_EQ(fake_host::host().libpart_sections.size(), 1u);
}

TEST_F(Creator, NoFolderNoPart)
{
    // The empty path plays no part here, because the error code alone makes the lookup fail.
    library_folder_answer::answer("", APIERR_GENERAL);
    host_libpart_record part = named_part("Nowhere");
    EXPECT_EQ(create(one_cube_model(), part), 2);
    const auto& host = fake_host::host();
    EXPECT_EQ(host.reports, (std::vector<std::string>{"Error in finding QZM location"}));
    EXPECT_TRUE(host.libparts_created.empty());
    // The lookup comes before the overwrite switch is touched, so a failure at this point has
    // nothing to undo: the switch was turned neither on nor off.
    EXPECT_TRUE(host.overwrite_switches.empty());
    EXPECT_TRUE(host.libparts_saved.empty());
    EXPECT_EQ(text_of(part.name), "Nowhere");
}

TEST_F(Creator, ARefusedCreateTurnsOverwriteOffAndWritesNothing)
{
    fake_host::fail_slot(host_slot::libpart_create, 1, APIERR_GENERAL);
    host_libpart_record part = named_part("Refused");
    EXPECT_EQ(create(one_cube_model(), part), 2);
    const auto& host = fake_host::host();
    EXPECT_EQ(host.reports, (std::vector<std::string>{"Error creating libpart"}));
    // The switch must go off on the failing path as well. Otherwise the host would stay in
    // overwrite mode after a create that made nothing.
    EXPECT_EQ(host.overwrite_switches, (std::vector<bool>{true, false}));
    EXPECT_TRUE(host.libpart_sections.empty());
    // A refused create leaves no open part, so there is nothing to save. This differs from
    // failures after the create, where the save is still made.
    EXPECT_TRUE(host.libparts_saved.empty());
    EXPECT_EQ(part.location, nullptr);
}

TEST_F(Creator, AParameterListWithoutMemoryStopsAfterThe3DScript)
{
    // The first handle request of the part is the parameter list.
    sim::memory::fail_nth_handle(1);
    host_libpart_record part = named_part("Short of memory");
    EXPECT_EQ(create(one_cube_model(), part), 2);
    const auto& host = fake_host::host();
    // The parameter list is built between the 3D script and the next section, so running out of
    // memory there leaves exactly one section on the host, no parameter build and the save.
    ASSERT_EQ(host.libpart_sections.size(), 1u);
    EXPECT_EQ(host.libpart_sections[0].code, host_section_code::Script3D);
    EXPECT_TRUE(host.params_builds.empty());
    EXPECT_EQ(host.libparts_saved.size(), 1u);
    EXPECT_EQ(text_of(part.name), "Short of memory");
}

// A host call of the part that is refused leaves it broken: the sequence
// goes on to the save as in a clean run, and the part is reported once.
TEST_F(Creator, ARefusedHostCallIsReportedOnceAndThePartIsStillEndedAndSaved)
{
    // A slot refuses from the given call onward, not just once. Starting at call 3 lets two
    // sections open first, and starting at write 100 breaks the part in the middle of its text,
    // where earlier writes have already succeeded.
    const struct {
        host_slot slot;
        int from_call;
        const char* call;
    } cases[] = {
        {host_slot::libpart_section_new, 1, "a section open"},
        {host_slot::libpart_section_new, 3, "a section open"},
        {host_slot::libpart_section_write, 1, "a section write"},
        {host_slot::libpart_section_write, 100, "a section write"},
        {host_slot::libpart_section_end, 2, "a section end"},
        {host_slot::libpart_section_add, 1, "the parameter section"},
        {host_slot::libpart_params_build, 1, "the parameter build"},
        {host_slot::libpart_details_set, 1, "the parameter details"},
    };
    host_libpart_record clean_part = named_part("Kart_Bygning");
    ASSERT_EQ(create(one_cube_model(), clean_part), 0);
    // The counts are copied, because the fake host is reset for every case below while the clean
    // run stays the yardstick for all of them.
    const std::map<host_slot, int> clean_calls = fake_host::host().calls;
    // The case that refuses from write 100 onward would never fail anything if a clean run made
    // fewer writes, so the model has to be big enough for it.
    ASSERT_GT(clean_calls.at(host_slot::libpart_section_write), 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " from call " + std::to_string(c.from_call));
        reset_host();
        fake_host::fail_slot(c.slot, c.from_call, APIERR_GENERAL);
        host_libpart_record part = named_part("Kart_Bygning");
        create(one_cube_model(), part);
        const auto& host = fake_host::host();
        // Only the first refusal is reported. With writes refused from call 1, more than a hundred
        // calls fail in one run, and the list must still hold a single line that names the first
        // kind of call.
        EXPECT_EQ(host.reports, (std::vector<std::string>{"Library part Kart_Bygning could not be written: the host "
                                                          "refused " + std::string(c.call) + " (APIERR_GENERAL)"}));
        // Every call of the clean run was made, the save included.
        for (const host_slot slot : {host_slot::libpart_section_new, host_slot::libpart_section_write,
                                     host_slot::libpart_section_end, host_slot::libpart_section_add,
                                     host_slot::libpart_params_build, host_slot::libpart_details_set})
            EXPECT_EQ(host.calls.at(slot), clean_calls.at(slot)) << static_cast<int>(slot);
        ASSERT_EQ(fake_host::made().libparts.size(), 1u);
        EXPECT_TRUE(fake_host::made().libparts[0].saved);
    }
}

TEST_F(Creator, AParameterListWithoutMemoryIsReported)
{
    sim::memory::fail_nth_handle(1);
    host_libpart_record part = named_part("Kart_Terreng");
    EXPECT_EQ(create(one_cube_model(), part), 2);
    EXPECT_EQ(fake_host::host().reports,
              (std::vector<std::string>{"Library part Kart_Terreng could not be written: out of memory"}));
}

// A part is never saved broken in silence: a save the host refuses and a
// writer that runs out of memory are reported with the part's name.
TEST_F(Creator, AFailedSaveIsReportedWithThePartsNameAndAnswered)
{
    // The save is the last step, so everything before it succeeds here and the host's refusal is
    // the only thing that can go wrong.
    fake_host::made().save_answer = APIERR_GENERAL;
    host_libpart_record part = named_part("Project_Buildings");
    // The host's own code is handed on to the caller, unlike the 2 that stands for a failure found
    // by the creator itself.
    EXPECT_EQ(create(one_cube_model(), part), APIERR_GENERAL);
    EXPECT_EQ(fake_host::host().reports,
              std::vector<std::string>{"Library part Project_Buildings could not be written: General error code."});
}

TEST_F(Creator, AWriterOutOfMemoryIsReportedAndThePartStillSaved)
{
    host_libpart_record complete = named_part("Project_Buildings");
    // The difference between the two counts is the number of memory requests in one undisturbed
    // run. It sets how many runs the loop makes, each with a different request failing.
    const std::size_t start = sim::memory::counts().requests;
    ASSERT_EQ(create(one_cube_model(), complete), 0);
    const std::size_t requests = sim::memory::counts().requests - start;

    const std::string out_of_memory = "Library part Project_Buildings could not be written: out of memory";
    int reported = 0;
    for (std::size_t n = 1; n <= requests; ++n) {
        SCOPED_TRACE(n);
        reset_host();
        host_libpart_record part = named_part("Project_Buildings");
        // The file and its location are made before the failure is armed, so that the request that
        // fails falls into the creator's call and not into the preparation.
        QF::Location file = location(write_file("model.3ds", model_bytes(one_cube_model())));
        sim::memory::fail_nth_request(n);
        // Before the part is opened (the fake host's own records take host
        // memory too) a failure is the caller's to report, the placement's
        // step: it is thrown.
        std::int32_t answer = 0;
        bool thrown = false;
        try {
            answer = libpart_creator::instance().create_from_3ds(std::move(file), part, default_box, 1, 2, 3, 4, 5);
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        // Zero disarms the failure. Without this, an n that the run did not reach would stay armed
        // and strike in the checks below or in the next round.
        sim::memory::fail_nth_request(0);
        const auto& host = fake_host::host();
        if (thrown) continue;
        // The save is demanded only when the create got through, because an early failure can
        // leave the host without a part.
        if (!host.libparts_created.empty()) {
            EXPECT_EQ(host.libparts_saved.size(), 1u) << "an opened part is saved";
        }
        // A nonzero answer must come with some report, though not necessarily the out-of-memory
        // text, since the shortage can surface as another error on the way.
        if (answer != 0) {
            EXPECT_FALSE(host.reports.empty()) << "a part left unwritten without a report";
        }
        reported += static_cast<int>(std::count(host.reports.begin(), host.reports.end(), out_of_memory));
    }
    // Every round might have thrown or ended without this message, and the checks inside the loop
    // would still pass. The total proves that the reported path was really taken.
    EXPECT_GT(reported, 0);
}

TEST_F(Creator, ScriptLinesAreCutSoThatTheirLineEndFits)
{
    // A line holds at most 993 characters and its line end, 994 in all. Length 993 is written
    // whole and 994 already loses one character, so the two cases stand on either side of the
    // limit. An empty line still writes its line end.
    const struct {
        std::size_t length;
        std::string written;
    } cases[] = {
        {0, "\n"},
        {993, std::string(993, 'a') + "\n"},
        {994, std::string(993, 'a') + "\n"},
        {2000, std::string(993, 'a') + "\n"},
    };
    host_libpart_section_header header{};
    header.code = host_section_code::Script2D;
    // The line writer works on whichever section is open, so the test opens and ends one itself
    // instead of running the whole creator.
    host_libpart_section_new(&header);
    for (const auto& c : cases) libpart_creator::write_script_line(std::string(c.length, 'a'));
    host_libpart_section_end();
    const auto& writes = fake_host::host().libpart_sections.at(0).writes;
    // Each line must reach the host in one write with its line end attached, or the count would
    // not match the number of cases.
    ASSERT_EQ(writes.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(writes[i], cases[i].written) << cases[i].length;
}

TEST_F(Creator, SingleParametersHoldATextOnlyForType12)
{
    host_parameter_record text{};
    libpart_creator::set_add_par(text, host_parameter_type::Text, 1, "fontStyle", "Font Style", 7.0, "Arial");
    EXPECT_EQ(text_of(text.value.text), "Arial");
    EXPECT_EQ(text.array_marker, 0);
    EXPECT_EQ(text.flags, 1);
    EXPECT_STREQ(text.name, "fontStyle");
    EXPECT_EQ(text_of(text.description), "Font Style");

    host_parameter_record number{};
    // Two rules are checked at once: a type other than Text takes the number and drops the text,
    // and a name of 40 characters is cut to 31. The empty description is stored as a bare
    // terminator.
    libpart_creator::set_add_par(number, host_parameter_type::Length, 129, std::string(40, 'n'), "", 2.5, "ignored");
    EXPECT_EQ(number.value.number, 2.5);
    EXPECT_EQ(number.type, host_parameter_type::Length);
    EXPECT_EQ(std::string(number.name), std::string(31, 'n'));
    EXPECT_EQ(number.description[0], u'\0');
}

TEST_F(Creator, ArrayParametersHoldACopyOfTheCallersHandle)
{
    QWHandle values = QWAllocateHandle(2 * sizeof(double), QW_ClearHandle, 0);
    ASSERT_NE(values, nullptr);
    // Only the second element is set, so the copy has to cover the whole block of 16 bytes and not
    // just its first double.
    reinterpret_cast<double*>(*values)[1] = 4.5;
    host_parameter_record record{};
    libpart_creator::set_add_par_array(record, host_parameter_type::Length, 129, "stringCenterPos", "", 1, 2, values);
    EXPECT_EQ(record.array_marker, 2);
    EXPECT_EQ(record.first_dimension, 1);
    EXPECT_EQ(record.second_dimension, 2);
    ASSERT_NE(record.value.array, nullptr);
    // The record gets a handle of its own while the caller keeps the one passed in. Both have to
    // be disposed of, as the end of the test does, and changing one leaves the other alone.
    EXPECT_NE(record.value.array, values);
    EXPECT_EQ(QWGetHandleSize(record.value.array), 16);
    EXPECT_EQ(reinterpret_cast<double*>(*record.value.array)[1], 4.5);
    QWKillHandle(record.value.array);
    QWKillHandle(values);
}

TEST_F(Creator, AnsiToUnicodeCountsTheTerminator)
{
    // The count takes in the terminator: 8 letters give 9, and an empty text gives 1. At 255
    // letters the buffer is full with a count of 256, and 300 letters give the same. A zero inside
    // the text ends it, so "cut" counts 4 although 9 characters were passed.
    const struct {
        std::string text;
        std::int32_t count;
        std::string converted;
    } cases[] = {
        {"", 1, ""},
        {"Readable", 9, "Readable"},
        {std::string(255, 'r'), 256, std::string(255, 'r')},
        {std::string(300, 'r'), 256, std::string(255, 'r')},
        {std::string("cut\0after", 9), 4, "cut"},
    };
    for (const auto& c : cases) {
        char16_t buffer[256];
        // The buffer starts out full of question marks, so the zero expected in its last unit must
        // have been put there by the conversion, even when the text is short.
        std::fill(std::begin(buffer), std::end(buffer), u'?');
        std::int32_t count = 0;
        ansi_to_unicode_255(c.text, buffer, count);
        EXPECT_EQ(count, c.count) << c.text.size();
        EXPECT_EQ(std::u16string(buffer, static_cast<std::size_t>(count - 1)),
                  std::u16string(c.converted.begin(), c.converted.end()));
        EXPECT_EQ(buffer[255], u'\0');
    }
}

} // namespace
