/*
 * Finds the files that accompany a chosen package, starting from the location of one of its
 * entries. Two have fixed names and are looked up directly; the orthophoto is searched for by a
 * name rule, with an enumerator feeding each folder entry to the filter. Every candidate is tested
 * for existence before its location is handed out, so an empty location stands for "not found".
 */
#include "import/import_locations.hpp"

#include "import/folder_scan.hpp"
#include "import/side_files.hpp"

namespace {

constexpr const char* orthophoto_folder_name = "Ortofoto";

// Walks one folder and hands every entry to orthophoto_file_filter.
class orthophoto_enumerator : public QF::TreeEnumerator {
public:
    orthophoto_enumerator(const QF::Folder& folder, QF::Location* found) : QF::TreeEnumerator(folder), found_(found) {}

    bool EntryFound(const QF::Name& name, bool is_folder) override
    {
        // The filter's true means "go on" and is inverted here, so the walk gets false for each
        // entry and the filter sees the whole folder.
        return !orthophoto_file_filter(folder_, name, is_folder, found_);
    }

private:
    QF::Location* found_;
};

bool file_exists(const QF::Location& location)
{
    // The file counts as existing when a QF::File constructed on it reports no error; the object
    // is gone again on return.
    const QF::File file(location, QF::File::Fail);
    return file.GetStatus() == NoError;
}

// folder / name when that file exists; empty otherwise.
QF::Location existing_file(const QF::Location& folder, const char* name)
{
    QF::Location file = folder;
    if (file.AppendToLocal(QF::Name(QZ::UniString(name, CC_UTF8))) != NoError || !file_exists(file)) return {};
    return file;
}

QF::Location find_orthophoto(const QF::Location& package_folder)
{
    QF::Location folder = package_folder;
    if (folder.AppendToLocal(QF::Name(QZ::UniString(orthophoto_folder_name, CC_UTF8))) != NoError) return {};
    QF::Location found;
    orthophoto_enumerator enumerator{QF::Folder(folder), &found};
    if (walk_folder(enumerator) != NoError || found.IsEmpty()) return {};
    QF::Name last;
    // The name and the file are tested once more on the final location, so nothing the walk left
    // in `found` is used unchecked.
    if (found.GetLastLocalName(&last) != NoError || !fits_orthophoto_name(last.ToString()) || !file_exists(found)) return {};
    return found;
}

bool contains(const QZ::UniString& text, const char* part)
{
    return text.FindFirst(QZ::UniString(part, CC_UTF8)) != QZ::UniString::npos;
}

} // namespace

bool fits_orthophoto_name(const QZ::UniString& file_name)
{
    // The last dot divides the name, so earlier dots belong to the base.
    // "Orto_Scale_1000_X250000mm_Y180000mm.jpg" gives a base with all four parts and "JPG", and
    // fits; the same name ending in ".jpeg" does not, nor does a name without a dot.
    const std::size_t dot = file_name.FindLast(u'.');
    if (dot == QZ::UniString::npos) return false;
    QZ::UniString base = file_name.GetSubstring(0, dot);
    QZ::UniString extension = file_name.GetSubstring(dot + 1, QZ::UniString::npos);
    base.ToUpperCase();
    extension.ToUpperCase();
    return base.View().starts_with(u"ORTO") && contains(base, "SCALE") && contains(base, "_X") && contains(base, "_Y") &&
           extension.View() == u"JPG";
}

bool orthophoto_file_filter(const QF::Location& folder, const QF::Name& name, bool is_folder, void* user_data)
{
    auto* found = static_cast<QF::Location*>(user_data);
    if (is_folder || found == nullptr || !fits_orthophoto_name(name.ToString())) return true;
    QF::Location file = folder;
    // `found` is overwritten only when the full location could be made, so an earlier match
    // survives a failure here.
    if (file.AppendToLocal(name) == NoError) *found = file;
    return true;
}

void find_import_locations(import_locations& locations, const QZ::UniString& package_name,
                           const QF::Location& first_entry)
{
    // Cleared first, so an early return leaves the three file locations empty and only the package
    // name set.
    locations = import_locations{};
    locations.package_name = package_name;
    QF::Location package_folder = first_entry;
    // The first removal drops the file name, the second its folder: package/folder/file becomes
    // package.
    if (package_folder.DeleteLastLocalName() != NoError || package_folder.DeleteLastLocalName() != NoError) return;
    locations.area_file = existing_file(package_folder, area_file_name);
    locations.local_origin_file = existing_file(package_folder, local_origin_file_name);
    locations.orthophoto_file = find_orthophoto(package_folder);
}
