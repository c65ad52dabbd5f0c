#include "library_store.hpp"

#include "text_file.hpp"
#include "sim/control.hpp"

#include <algorithm>
#include <iostream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool is_folder(const fs::path& path)
{
    // The error_code overload does not throw for a missing or unreadable path; such a path simply
    // counts as no folder.
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// A part name that can be a file name in its folder.
bool usable_part_name(std::string_view name)
{
    // "." and ".." contain no forbidden character but name folders, so they need their own test.
    if (name.empty() || name == "." || name == "..") return false;
    // Separators, the drive colon and control characters are refused, so "a/b" fails. The cast
    // keeps UTF-8 bytes from 0x80 up from comparing as negative, and they pass.
    for (const char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// What the store keeps of a part: its sections (scripts of many megabytes)
// are its file's; the host needs only its header and parameters.
stored_part without_sections(stored_part part)
{
    std::vector<stored_section>().swap(part.sections);
    return part;
}

} // namespace

fs::path LibraryStore::absolute(const fs::path& path) const
{
    // Works on the text alone: with root_ "/w", "lib/../parts" becomes "/w/parts", whether or not
    // it exists. Folder comparisons elsewhere rely on both sides having this form.
    return (path.is_absolute() ? path : root_ / path).lexically_normal();
}

// With root_ "/w", "/w/parts/a.qlp" gives "parts/a.qlp", while "/x/a.qlp" would start with ".."
// and is therefore written in full. load turns the short form back through absolute.
std::string LibraryStore::path_text(const fs::path& path) const
{
    const fs::path relative = path.lexically_relative(root_);
    // UTF-8 with '/' on every system: the generic form, never the ANSI code page.
    if (!root_.empty() && !relative.empty() && *relative.begin() != "..") return sim::paths::utf8(relative.generic_u8string());
    return sim::paths::utf8(path.generic_u8string());
}

bool LibraryStore::inside_a_library(const fs::path& folder) const
{
    const fs::path normal = folder.lexically_normal();
    for (const library_entry& library : libraries_) {
        // The comparison goes by path components: for the library "/w/lib", the folder
        // "/w/library" gives "../library" and is outside. The library folder itself gives "." and
        // counts as inside.
        const fs::path relative = normal.lexically_relative(library.folder);
        if (!relative.empty() && *relative.begin() != "..") return true;
    }
    return false;
}

host_error LibraryStore::set_libraries(std::vector<library_entry> libraries)
{
    for (library_entry& library : libraries) {
        library.folder = absolute(library.folder);
        if (!is_folder(library.folder)) return QF_FolderNotFound;
    }
    const std::optional<fs::path> plugin =
        plugin_library_ >= 0 ? std::optional<fs::path>(libraries_[static_cast<std::size_t>(plugin_library_)].folder)
                             : std::nullopt;
    // Only folders new to the list are read: the parts of the listed ones
    // are known, those saved since among them.
    std::set<fs::path> scanned;
    for (const library_entry& library : libraries_) scanned.insert(library.folder);
    libraries_ = std::move(libraries);
    plugin_library_ = -1;
    for (std::size_t k = 0; k < libraries_.size() && plugin; ++k)
        if (libraries_[k].folder == *plugin) plugin_library_ = static_cast<std::int32_t>(k);
    for (std::size_t k = 0; k < libraries_.size() && plugin_library_ < 0; ++k)
        if (libraries_[k].kind == 4) plugin_library_ = static_cast<std::int32_t>(k);
    for (const library_entry& library : libraries_)
        if (scanned.insert(library.folder).second) scan_folder(library.folder);
    return NoError;
}

// Leaves plugin_library_ as it is and scans only the new folder. A folder already listed succeeds
// without another scan.
host_error LibraryStore::add_library(const fs::path& folder)
{
    const fs::path normal = absolute(folder);
    if (!is_folder(normal)) return QF_FolderNotFound;
    for (const library_entry& library : libraries_)
        if (library.folder == normal) return NoError;
    // An added folder is linked to the project (kind 1), not one of its own.
    libraries_.push_back({normal, 1, sim::paths::utf8(normal.filename())});
    scan_folder(normal);
    return NoError;
}

void LibraryStore::ensure_library(const fs::path& folder)
{
    // Any listed library is enough here, whatever its kind.
    if (!libraries_.empty()) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    libraries_.push_back({absolute(folder), 4, sim::paths::utf8(folder.filename())});
    // The list was empty, so the new entry is at position 0.
    plugin_library_ = 0;
}

// Matches the exact name. The pointer leads into parts_ and may dangle once enter_part appends
// another part.
const part_entry* LibraryStore::find_part(std::string_view name) const
{
    const auto found = by_name_.find(std::string(name));
    return found == by_name_.end() ? nullptr : &parts_[found->second];
}

const part_entry* LibraryStore::part_at(std::int32_t index) const
{
    // Indices start at 1, so 0 and negative values give null; testing them first also keeps the
    // cast from wrapping.
    if (index < 1 || static_cast<std::size_t>(index) > parts_.size()) return nullptr;
    return &parts_[static_cast<std::size_t>(index - 1)];
}

// Enters a part under its name. A known name keeps its index, position and content and only gets
// the new kind and file, so callers replace the content themselves. The reference holds until the
// next append.
part_entry& LibraryStore::enter_part(std::string name, std::uint32_t kind, const fs::path& file)
{
    if (const auto found = by_name_.find(name); found != by_name_.end()) {
        part_entry& existing = parts_[found->second];
        existing.kind = kind;
        existing.file = file;
        return existing;
    }
    part_entry entry;
    entry.index = static_cast<std::int32_t>(parts_.size() + 1);
    entry.kind = kind;
    entry.name = name;
    entry.file = file;
    // The size is taken before the append and so is the new position: with three parts known, the
    // fourth gets index 4 and position 3.
    by_name_.emplace(std::move(name), parts_.size());
    parts_.push_back(std::move(entry));
    return parts_.back();
}

// Nothing is written to disk here; the header is only held in open_ until save_part. A refused
// call leaves the state unchanged.
host_error LibraryStore::create_part(stored_part header, const fs::path& folder)
{
    if (open_) return APIERR_REFUSEDCMD;          // one part at a time, from create to save
    if (header.kind != 4) return APIERR_BADPARS;
    if (!usable_part_name(header.name)) return APIERR_BADNAME;
    const fs::path normal = absolute(folder);
    if (!is_folder(normal)) return QF_FolderNotFound;
    if (!inside_a_library(normal)) return APIERR_NOLIB;
    // With overwriting on, a known name is accepted, and saving then reuses its entry and index.
    if (find_part(header.name) != nullptr && !overwrite_) return APIERR_NAMEALREADYUSED;
    open_ = open_part_state{std::move(header), normal, std::nullopt};
    return NoError;
}

host_error LibraryStore::open_section(std::uint32_t code)
{
    // Sections do not nest: the current one must be ended before the next opens.
    if (!open_ || open_->section) return APIERR_REFUSEDCMD;
    open_->section = stored_section{code, {}};
    return NoError;
}

host_error LibraryStore::write_section(std::string_view bytes)
{
    if (!open_ || !open_->section) return APIERR_REFUSEDCMD;
    // Appends, so a section can arrive in several pieces; the view carries its length, so null
    // bytes are kept.
    open_->section->content.append(bytes);
    return NoError;
}

host_error LibraryStore::end_section()
{
    if (!open_ || !open_->section) return APIERR_REFUSEDCMD;
    open_->content.sections.push_back(std::move(*open_->section));
    // Moving from the section leaves the optional engaged; without the reset the next open_section
    // would be refused.
    open_->section.reset();
    return NoError;
}

host_error LibraryStore::save_part(std::string_view name, std::int32_t& index)
{
    if (!open_ || open_->content.name != name) return APIERR_REFUSEDCMD;
    // A section still open is closed with what it holds.
    if (open_->section) end_section();
    const fs::path file = open_->folder / sim::paths::from_utf8(open_->content.name + std::string(libpart_file_extension));
    std::string error;
    if (!write_text_file_replacing(file, libpart_file_text(open_->content), error)) {
        std::cerr << "strucora-sim: library part not saved: " << error << '\n';
        open_.reset();
        return QF_CreationError;
    }
    part_entry& entry = enter_part(open_->content.name, open_->content.kind, file);
    entry.content = without_sections(std::move(open_->content));
    open_.reset();
    index = entry.index;
    return NoError;
}

host_error LibraryStore::register_file(const fs::path& file, std::uint32_t kind, std::int32_t& index)
{
    const fs::path normal = absolute(file);
    std::error_code ec;
    // The empty path is tested as given, because absolute would turn it into the workspace root.
    if (file.empty() || !fs::is_regular_file(normal, ec)) return QF_FileNotFound;
    if (kind == 4) return APIERR_BADPARS;          // objects are created, not registered
    // The file name with its extension becomes the part name used for lookup.
    part_entry& entry = enter_part(sim::paths::utf8(normal.filename()), kind, normal);
    index = entry.index;
    return NoError;
}

void LibraryStore::scan_folder(const fs::path& folder)
{
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != libpart_file_extension) continue;
        std::string text;
        std::string error;
        stored_part part;
        if (!read_text_file(it->path(), text, error) || !read_libpart_file_text(text, part, error)) {
            std::cerr << "strucora-sim: library part " << sim::paths::utf8(it->path()) << " not read: " << error << '\n';
            continue;
        }
        const fs::path file = it->path().lexically_normal();
        std::string name = part.name;
        part_entry& entry = enter_part(std::move(name), part.kind, file);
        entry.content = without_sections(std::move(part));
    }
}

void LibraryStore::scan_libraries()
{
    for (const library_entry& library : libraries_) scan_folder(library.folder);
}

bool LibraryStore::load_libraries(const nlohmann::json& list, std::string& error)
{
    // Filled aside and moved in at the end, so a malformed item leaves the current libraries
    // untouched. Folders are not checked for existence or scanned here.
    std::vector<library_entry> libraries;
    for (const nlohmann::json& item : list) {
        if (!item.is_object() || !item.contains("path") || !item["path"].is_string()) {
            error = "a library is not an object with a \"path\"";
            return false;
        }
        library_entry library;
        library.folder = absolute(sim::paths::from_utf8(item["path"].get<std::string>()));
        library.kind = item.value("kind", std::int32_t{4});
        library.name = item.value("name", sim::paths::utf8(library.folder.filename()));
        libraries.push_back(std::move(library));
    }
    libraries_ = std::move(libraries);
    plugin_library_ = -1;
    for (std::size_t k = 0; k < libraries_.size() && plugin_library_ < 0; ++k)
        if (libraries_[k].kind == 4) plugin_library_ = static_cast<std::int32_t>(k);
    return true;
}

bool LibraryStore::load(const nlohmann::json& project, std::string& error)
{
    if (const auto list = project.find("libraries"); list != project.end())
        if (!load_libraries(*list, error)) return false;
    if (const auto index = project.find("library_index"); index != project.end()) {
        if (!index->is_number_integer() || index->get<std::int64_t>() < -1 ||
            index->get<std::int64_t>() >= static_cast<std::int64_t>(libraries_.size())) {
            error = "project.json: \"library_index\" names no library";
            return false;
        }
        plugin_library_ = index->get<std::int32_t>();
    }
    // Parts keep their indices from run to run: they are entered in index order.
    std::vector<std::pair<std::int32_t, const nlohmann::json*>> known;
    for (const char* key : {"library_parts", "registered_files"}) {
        const auto list = project.find(key);
        if (list == project.end()) continue;
        for (const nlohmann::json& item : *list) {
            if (!item.is_object() || !item.contains("file") || !item["file"].is_string() ||
                !item.contains("index") || !item["index"].is_number_integer()) {
                error = std::string("project.json: an entry of \"") + key + "\" has no file or index";
                return false;
            }
            known.emplace_back(item["index"].get<std::int32_t>(), &item);
        }
    }
    std::sort(known.begin(), known.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, item] : known) {
        const fs::path file = absolute(sim::paths::from_utf8((*item)["file"].get<std::string>()));
        const std::uint32_t kind = item->value("kind", std::uint32_t{4});
        std::string name = item->value("name", sim::paths::utf8(file.filename()));
        part_entry& entry = enter_part(std::move(name), kind, file);
        std::string text;
        std::string ignored;
        stored_part part;
        if (kind == 4 && read_text_file(file, text, ignored) && read_libpart_file_text(text, part, ignored))
            entry.content = without_sections(std::move(part));
    }
    return true;
}

// Writes where parts are, not their content, which load reads again from the files. A part still
// open is left out.
void LibraryStore::write(nlohmann::json& project) const
{
    nlohmann::json libraries = nlohmann::json::array();
    for (const library_entry& library : libraries_)
        libraries.push_back({{"path", path_text(library.folder)}, {"kind", library.kind}, {"name", library.name}});
    project["libraries"] = std::move(libraries);
    project["library_index"] = plugin_library_;
    nlohmann::json parts = nlohmann::json::array();
    nlohmann::json registered = nlohmann::json::array();
    // Splits parts_ by kind into the two lists that load merges again by index.
    for (const part_entry& part : parts_) {
        nlohmann::json item = {{"name", part.name}, {"file", path_text(part.file)}, {"index", part.index},
                               {"kind", part.kind}};
        (part.kind == 4 ? parts : registered).push_back(std::move(item));
    }
    project["library_parts"] = std::move(parts);
    project["registered_files"] = std::move(registered);
}
