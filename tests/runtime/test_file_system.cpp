/*
 * Checks the file-system classes and the file type list against what they leave on disk and the
 * codes they answer. Location is tested as path text, while File, Folder, TreeEnumerator and
 * fileSystem work on real entries in a scratch folder made by the test. Failures and special
 * locations come from simulated settings shared by the whole process, so a test that relies on a
 * clean state resets it first. Init and End are counted as a depth, which the failing calls must
 * leave alone.
 */
#include "host/file_system.hpp"
#include "sim/control.hpp"

#include "scratch_folder.hpp"
#include "folder_link.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

QF::Location location(const std::string& path) { return QF::Location(QZ::UniString(path, CC_UTF8)); }
QF::Name name(const char* text) { return QF::Name(QZ::UniString(text, CC_UTF8)); }

std::string path_text(const QF::Location& where)
{
    // The text is copied out by its size while `out` is alive; the string returned owns its bytes.
    QZ::UniString text;
    where.ToPath(&text);
    const QZ::HostString out = text.ToCStr();
    return std::string(out.data(), out.size());
}

// The system's root and separator: "/" on POSIX, a drive and a backslash on Windows.
#ifdef _WIN32
const std::string root = "C:\\";
const std::string sep = "\\";
#else
const std::string root = "/";
const std::string sep = "/";
#endif

TEST(Location, AppendDropAndLastName)
{
    const std::string import = root + "data" + sep + "Import";
    // Given with a separator at the end, which the location drops; the comparisons with
    // location(import) further down rely on the two forms being equal.
    QF::Location where = location(import + sep);
    EXPECT_EQ(path_text(where), import);
    EXPECT_TRUE(where.IsLegalInNativeFileSystem());
    EXPECT_EQ(where.AppendToLocal(name("Kart \xC3\x85s")), NoError);
    EXPECT_EQ(path_text(where), import + sep + "Kart \xC3\x85s");

    QF::Name last;
    ASSERT_EQ(where.GetLastLocalName(&last), NoError);
    EXPECT_EQ(last.ToString().ToCStr(), "Kart \xC3\x85s");
    // Undoes the append, so the location must equal one built from the parent path directly.
    EXPECT_EQ(where.DeleteLastLocalName(), NoError);
    EXPECT_EQ(where, location(import));

    EXPECT_EQ(where.AppendToLocal(QF::Name()), QF_NameMissing);
    // A name has to be a single step down. "a/b" would go down two levels, ".." would go up and
    // "." would stay, so they are refused.
    for (const char* bad : {"a/b", "..", "."}) EXPECT_EQ(where.AppendToLocal(name(bad)), QF_BadLocation) << bad;
    EXPECT_EQ(where, location(import)) << "a refused name leaves the location as it was";

    // The root already ends in its separator, so appending must not add a second: "/" and "x" give
    // "/x". Dropping the name must leave "/" and not empty text, and then there is nothing more to
    // drop.
    QF::Location top = location(root);
    EXPECT_EQ(top.AppendToLocal(name("x")), NoError);
    EXPECT_EQ(path_text(top), root + "x");
    EXPECT_EQ(top.DeleteLastLocalName(), NoError);
    EXPECT_EQ(path_text(top), root);
    EXPECT_EQ(top.DeleteLastLocalName(), QF_NameMissing);

    EXPECT_TRUE(QF::Location().IsEmpty());
    EXPECT_FALSE(QF::Location().IsLegalInNativeFileSystem());
    // Legal means absolute here, so a relative path fails although its names are fine.
    EXPECT_FALSE(location("relative/path").IsLegalInNativeFileSystem());
}

#ifdef _WIN32
TEST(Location, WindowsPathsTakeDrivesSharesAndEitherSlash)
{
    // The final slash goes, but the slashes inside stay as they were given and are not turned into
    // backslashes.
    EXPECT_EQ(path_text(location("D:/data/")), "D:/data");
    EXPECT_EQ(path_text(location("C:\\\\")), "C:\\") << "the drive root keeps its separator";
    // "C:data" is relative to the current folder of drive C, so a drive alone does not make a path
    // absolute.
    EXPECT_FALSE(location("C:data").IsLegalInNativeFileSystem());
    EXPECT_FALSE(location("\\data").IsLegalInNativeFileSystem()) << "no drive: not absolute";
    EXPECT_FALSE(location("a\\b").IsLegalInNativeFileSystem());

    QF::Location mixed = location("D:/data/Import");
    QF::Name last;
    ASSERT_EQ(mixed.GetLastLocalName(&last), NoError);
    EXPECT_EQ(last.ToString().ToCStr(), "Import");
    ASSERT_EQ(mixed.DeleteLastLocalName(), NoError);
    EXPECT_EQ(path_text(mixed), "D:/data");
    // One step above "D:/data" is the drive's root, which keeps its slash; a bare "D:" would mean
    // that drive's current folder.
    ASSERT_EQ(mixed.DeleteLastLocalName(), NoError);
    EXPECT_EQ(path_text(mixed), "D:/");
    EXPECT_EQ(mixed.DeleteLastLocalName(), QF_NameMissing);
    EXPECT_EQ(mixed.AppendToLocal(name("a\\b")), QF_BadLocation);

    // Server and share together form the root. Dropping "Kart" leaves it with a closing separator,
    // no further name can be dropped, and a server without a share is not a usable path.
    QF::Location share = location("\\\\server\\maps\\Kart");
    EXPECT_TRUE(share.IsLegalInNativeFileSystem());
    ASSERT_EQ(share.DeleteLastLocalName(), NoError);
    EXPECT_EQ(path_text(share), "\\\\server\\maps\\");
    EXPECT_EQ(share.DeleteLastLocalName(), QF_NameMissing) << "the share is the root";
    EXPECT_FALSE(location("\\\\server").IsLegalInNativeFileSystem());
}
#endif

TEST(File, WriteTruncatesReadGivesTheBytes)
{
    ScratchFolder scratch;
    // The old text is longer than the new on purpose. Without truncation the file would read
    // "newuch longer old content".
    scratch.write("a.txt", "a much longer old content");
    QF::File file(location(scratch / "a.txt"), QF::File::Fail);
    ASSERT_EQ(file.Open(QF::File::WriteMode, 2), NoError);
    std::uint64_t written = 0;
    ASSERT_EQ(file.WriteBin("new", 3, &written), NoError);
    EXPECT_EQ(written, 3u);
    // Closed before the file is read from outside, and before the same object is opened again for
    // reading.
    ASSERT_EQ(file.Close(), NoError);
    EXPECT_EQ(scratch.read("a.txt"), "new");

    std::uint64_t length = 0;
    ASSERT_EQ(file.GetDataLength(&length), NoError);
    EXPECT_EQ(length, 3u);
    ASSERT_EQ(file.Open(QF::File::ReadMode, 2), NoError);
    char buffer[8] = {};
    std::uint64_t read = 0;
    // Eight bytes are asked for and three exist: the answer is still NoError, so a caller must go
    // by `read` and not by the size it asked for.
    ASSERT_EQ(file.ReadBin(buffer, 8, &read), NoError);
    EXPECT_EQ(read, 3u) << "a read past the end gives what there is";
    EXPECT_EQ(std::string(buffer, 3), "new");
}

TEST(File, MissingFileAnswersFileNotFound)
{
    ScratchFolder scratch;
    // With Fail, a missing file is not made, not even by opening it for writing; the check for
    // "none.txt" below confirms it.
    QF::File missing(location(scratch / "none.txt"), QF::File::Fail);
    EXPECT_EQ(missing.GetStatus(), QF_FileNotFound);
    // Starts at 99 to show that a failed call sets the length to 0 rather than leaving it alone.
    std::uint64_t length = 99;
    EXPECT_EQ(missing.GetDataLength(&length), QF_FileNotFound);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(missing.Open(QF::File::ReadMode, 2), QF_FileNotFound);
    EXPECT_EQ(missing.Open(QF::File::WriteMode, 2), QF_FileNotFound);
    char byte = 0;
    std::uint64_t read = 0;
    // The opens above failed, so the read is refused for the missing open and no longer for the
    // missing file.
    EXPECT_EQ(missing.ReadBin(&byte, 1, &read), QF_FileNotOpen);
    EXPECT_FALSE(std::filesystem::exists(scratch / "none.txt"));

    // With Create, opening for writing makes the file.
    QF::File created(location(scratch / "new.txt"), QF::File::Create);
    EXPECT_EQ(created.Open(QF::File::WriteMode, 2), NoError);
    EXPECT_TRUE(std::filesystem::exists(scratch / "new.txt"));

    QF::File folder(location(scratch.path().string()), QF::File::Fail);
    // A folder exists but is no file, so it gets a code different from that of a missing path.
    EXPECT_EQ(folder.GetDataLength(&length), QF_NotAFile);
    EXPECT_EQ(folder.Open(QF::File::ReadMode, 2), QF_NotAFile);
}

// Records what the enumerator reports, in order.
class Lister : public QF::TreeEnumerator {
public:
    using QF::TreeEnumerator::TreeEnumerator;
    std::vector<std::string> seen;
    // Zero lets the walk run to its end; otherwise the walk stops at the entry with this number.
    std::size_t stop_after = 0;

    bool file_entry_found(const QF::Name& entry) override { return add("file ", entry); }
    bool folder_entry_found(const QF::Name& entry) override { return add("folder ", entry); }
    bool LinkFound(const QF::Name& entry) override { return add("link ", entry); }

private:
    bool add(const char* kind, const QF::Name& entry)
    {
        // Recorded before the stop is decided, so the entry that ends the walk is in the list too:
        // with stop_after 2, `seen` holds two.
        seen.push_back(kind + std::string(entry.ToString().ToCStr().c_str()));
        return stop_after != 0 && seen.size() == stop_after;
    }
};

// A folder past the 260 characters of the plain Windows calls is listed
// whole, names beyond ASCII included.
TEST(TreeEnumerator, ListsAFolderBeyondTwoHundredSixtyCharacters)
{
    ScratchFolder scratch;
    // 257 bytes in itself, with each name well below the usual limit of 255 for one name. The
    // scratch folder's own path takes the total past 260, which the ASSERT below checks instead of
    // assuming.
    const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/Kart \xC3\x86r\xC3\xB8y/3ds";
    std::filesystem::create_directories(scratch.path() / sim::paths::from_utf8(deep) / "inner");
    scratch.write(deep + "/Terreng.3ds", "x");
    const std::string folder_path = scratch / deep;
    ASSERT_GT(folder_path.size(), 260u);
    const QF::Folder folder(location(folder_path));
    Lister lister(folder);
    ASSERT_EQ(lister.Do(), NoError);
    EXPECT_EQ(lister.seen, (std::vector<std::string>{"file Terreng.3ds", "folder inner"}));
}

TEST(TreeEnumerator, ListsTheFolderItselfInNameOrder)
{
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.path() / "Bergen" / "deep");
    std::filesystem::create_directory(scratch.path() / sim::paths::from_utf8("\xC3\x85lesund"));
    scratch.write("Bergen/inner.3ds", "x");
    scratch.write("area.json", "{}");
    scratch.write("Zeta.dxf", "");
    // Where no folder link can be made (wine), the walk is tested without one.
    const bool linked = make_folder_link(scratch.path() / "Bergen", scratch.path() / "link");

    const QF::Folder folder(location(scratch.path().string()));
    ASSERT_EQ(folder.GetStatus(), NoError);
    Lister lister(folder);
    ASSERT_EQ(lister.Do(), NoError);
    // Order is by the bytes of the name, with files, folders and links mixed: capitals, then small
    // letters, then names beyond ASCII. What lies inside Bergen is absent because the walk covers
    // one level.
    std::vector<std::string> expected = {"folder Bergen", "file Zeta.dxf", "file area.json", "link link",
                                         "folder \xC3\x85lesund"};
    if (!linked) std::erase(expected, "link link");
    EXPECT_EQ(lister.seen, expected);

    Lister stopping(folder);
    stopping.stop_after = 2;
    ASSERT_EQ(stopping.Do(), NoError);
    EXPECT_EQ(stopping.seen.size(), 2u) << "an answer true ends the walk";

    // Making a Folder for a missing path does not fail by itself; the error waits in GetStatus and
    // comes back from Do, with no entry reported.
    const QF::Folder missing(location(scratch / "none"));
    EXPECT_EQ(missing.GetStatus(), QF_FolderNotFound);
    Lister nothing(missing);
    EXPECT_EQ(nothing.Do(), QF_FolderNotFound);
    EXPECT_TRUE(nothing.seen.empty());
}

TEST(Folder, CreateAndDeleteEntries)
{
    ScratchFolder scratch;
    QF::Folder folder(location(scratch.path().string()));
    EXPECT_TRUE(folder.IsWritable());
    ASSERT_EQ(folder.CreateFolder(name("Quorvik"), 2), NoError);
    EXPECT_EQ(folder.CreateFolder(name("Quorvik"), 2), NoError) << "an existing folder is fine";
    scratch.write("Quorvik/a.txt", "a");
    // Nested contents, so Delete has to work from the inside out: a file system does not remove a
    // folder that still holds entries.
    std::filesystem::create_directories(scratch.path() / "Quorvik" / "sub" / "deeper");
    scratch.write("plain.txt", "p");

    EXPECT_EQ(folder.Delete(name("Quorvik")), NoError);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "Quorvik"));
    EXPECT_EQ(folder.Delete(name("plain.txt")), NoError);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "plain.txt"));
    EXPECT_EQ(folder.Delete(name("gone")), QF_FileNotFound);
    // ".." would name the parent of the scratch folder, so it must be refused before anything is
    // removed.
    EXPECT_EQ(folder.Delete(name("..")), QF_BadLocation);
    EXPECT_TRUE(std::filesystem::exists(scratch.path()));
}

TEST(Folder, DeletingALinkLeavesItsTarget)
{
    // The kept file lies in a scratch folder of its own, so deleting the link cannot reach it
    // unless the link is followed.
    ScratchFolder outside;
    outside.write("keep.txt", "k");
    ScratchFolder scratch;
    if (!make_folder_link(outside.path(), scratch.path() / "link")) GTEST_SKIP() << no_folder_links;
    QF::Folder folder(location(scratch.path().string()));
    EXPECT_EQ(folder.Delete(name("link")), NoError);
    EXPECT_EQ(outside.read("keep.txt"), "k");
}

TEST(Folder, InjectedDeleteFailureHitsTheNamedEntryOnce)
{
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.path() / "Stuck");
    std::filesystem::create_directory(scratch.path() / "Free");
    sim::fs::fail_delete_of("Stuck");
    QF::Folder folder(location(scratch.path().string()));
    // Deleting another entry does not use up the failure; it waits for the name it was set for,
    // then hits once, and the repeated delete succeeds.
    EXPECT_EQ(folder.Delete(name("Free")), NoError);
    EXPECT_EQ(folder.Delete(name("Stuck")), QF_FolderDeleteFailed);
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "Stuck"));
    EXPECT_EQ(folder.Delete(name("Stuck")), NoError);
}

TEST(FileSystem, SpecialLocationsCreateAndMove)
{
    ScratchFolder scratch;
    // Clears the special locations an earlier test may have set; the QF_FolderNotFound below
    // depends on it.
    sim::fs::reset();
    QF::Location where;
    EXPECT_EQ(QF::fileSystem.GetSpecialLocation(QF::FileSystem::CommonDocuments, &where), QF_FolderNotFound);
    EXPECT_TRUE(where.IsEmpty());
    sim::fs::set_special_location(QF::FileSystem::CommonDocuments, scratch / "Documents");
    sim::fs::set_special_location(QF::FileSystem::ImportParent, scratch / "Import");
    ASSERT_EQ(QF::fileSystem.GetSpecialLocation(QF::FileSystem::ImportParent, &where), NoError);
    EXPECT_EQ(path_text(where), scratch / "Import");

    // Neither "Import" nor "Quorvik" exists yet, since setting a special location makes no folder.
    // CreateFolder has to make both.
    ASSERT_EQ(where.AppendToLocal(name("Quorvik")), NoError);
    EXPECT_EQ(QF::fileSystem.CreateFolder(where, 2), NoError) << "missing parents are made";
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() / "Import" / "Quorvik"));
    EXPECT_EQ(QF::fileSystem.CreateFolder(where), NoError);

    scratch.write("photo.jpg", "jpg");
    EXPECT_EQ(QF::fileSystem.Move(location(scratch / "photo.jpg"), location(scratch / "moved.jpg"), 0), NoError);
    EXPECT_EQ(scratch.read("moved.jpg"), "jpg");
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "photo.jpg"));
    // The source went away with the move above, so moving it again finds nothing.
    EXPECT_EQ(QF::fileSystem.Move(location(scratch / "photo.jpg"), location(scratch / "x.jpg"), 0), QF_FileNotFound);
    // Onto an existing folder nothing moves, as a real file system refuses it.
    std::filesystem::create_directories(scratch.path() / "Taken" / "Inside");
    std::filesystem::create_directories(scratch.path() / "folder");
    scratch.write("folder/kept.txt", "kept");
    // A file and a folder with contents are both tried. The source must stay where it was, and
    // must not turn up inside "Taken" either.
    for (const char* source : {"moved.jpg", "folder"}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(QF::fileSystem.Move(location(scratch / source), location(scratch / "Taken"), 0), QF_MoveFailed);
        EXPECT_TRUE(std::filesystem::exists(scratch.path() / source));
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / "Taken" / source));
    }
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "Taken" / "Inside"));
    EXPECT_EQ(QF::fileSystem.Copy(location(scratch / "moved.jpg"), location(scratch / "copy.jpg")), NoError);
    EXPECT_EQ(scratch.read("copy.jpg"), "jpg");
    // The special locations point into this test's scratch folder, so they are taken back before
    // it ends.
    sim::fs::reset();
}

TEST(FileSystem, InitAndEndBalanceAndCanBeMadeToFail)
{
    sim::fs::reset();
    sim::faults::reset();
    const QZ::UniString no_log;
    // End without a matching Init is an error and must not take the depth below zero.
    EXPECT_EQ(QF::End(), QF_FileSystemNotInit);
    EXPECT_EQ(QF::Init(true, no_log, 1), NoError);
    EXPECT_EQ(sim::fs::init_depth(), 1);
    EXPECT_EQ(QF::End(), NoError);

    // Counted from here: the first Init succeeds, the second and those after it fail. The depth
    // stays at 1 because a refused Init is not counted.
    sim::faults::fail_fs_init(APIERR_GENERAL, 2);
    EXPECT_EQ(QF::Init(true, no_log, 1), NoError);
    EXPECT_EQ(QF::Init(true, no_log, 1), APIERR_GENERAL);
    EXPECT_EQ(QF::Init(true, no_log, 1), APIERR_GENERAL) << "from the chosen call on";
    EXPECT_EQ(sim::fs::init_depth(), 1);
    sim::faults::fail_fs_end(QF_FileSystemNotInit);
    EXPECT_EQ(QF::End(), QF_FileSystemNotInit);
    EXPECT_EQ(sim::fs::init_depth(), 1) << "a failed End leaves the library started";
    // Lifts the injected failures so the one Init still open can be ended, which brings the depth
    // back to 0.
    sim::faults::reset();
    EXPECT_EQ(QF::End(), NoError);
    EXPECT_EQ(sim::fs::init_depth(), 0);
}

TEST(FileTypeManager, AddFindAndGet)
{
    QM::FileTypeManager types("Quorvik");
    const QM::FileType zip{QZ::UniString("Zip archive", CC_UTF8), QZ::UniString("zip", CC_UTF8)};
    const QM::FileTypeId id = types.AddType(zip);
    EXPECT_NE(id, QM::UnknownType);
    // Adding a known type again gives the id it already has, not a second entry.
    EXPECT_EQ(types.AddType(zip), id);
    // "ZIP" finds the type added as "zip": letter case in the extension does not count.
    EXPECT_EQ(types.SearchForType(QM::FileType{QZ::UniString(), QZ::UniString("ZIP", CC_UTF8)}), id);
    EXPECT_EQ(types.SearchForType(QM::FileType{QZ::UniString(), QZ::UniString("dxf", CC_UTF8)}), QM::UnknownType);
    ASSERT_NE(types.GetType(id), nullptr);
    EXPECT_EQ(types.GetType(id)->description, zip.description);
    // No type has the id 0, and asking for an unknown id answers null, so callers have to check
    // the pointer.
    EXPECT_EQ(types.GetType(0), nullptr);
}

} // namespace
