/*
 * Loads, holds and saves the import settings by way of one table that ties each key to a field and
 * a category. Loading resets the object to the built-in defaults, reads key and value texts into
 * the entries and applies them one by one; init() does this for the shipped file and then, if
 * present, for the user's copy. Saving runs the other way: the entries are filled from the values
 * in table order, written to a temporary file and renamed over the user's copy. The entries, file
 * buffer and text buffers belong to the object and are reused by each load and save, so a load or
 * save wipes what the one before left there. A flag set while loading tells save() to keep an
 * unreadable copy before replacing it.
 */
#include "config/terrain_import_ini.hpp"

#include "support/errors.hpp"

#include "config/fixed_text.hpp"
#include "config/settings_number.hpp"

#include "host/file_system.hpp"

#include <array>
#include <cstring>
#include <string_view>

namespace {

// Which field of the settings a key sets.
enum class setting_field : std::uint8_t {
    include,       // ini_import[category]
    pen,           // pen[category] and the five attribute rows below
    fill,
    fillpen,
    bckgrnd,
    surface,
    layer,
    include_2d,    // include_customs_2d
    pen_2d,        // customs_2d_pen
    layer_2d,      // customs_2d_layer
    import_folder, // user_import_folder, as hex
};

// One row of the key table. Field and category together pick the value: {"fill_roads", fill, 2}
// stands for fill[2].
struct setting_key {
    const char* key;
    setting_field field;
    // Index into the per-category arrays, 0 to 6. Rows whose field has no category carry 0, which
    // nothing reads as a choice of category.
    std::uint8_t category;
};

// The keys of "terrainsettings.txt" in the order they are written.
constexpr std::array<setting_key, 53> setting_keys{{
    {"include_terrain", setting_field::include, 0},
    {"include_houses", setting_field::include, 1},
    {"include_roads", setting_field::include, 2},
    {"include_fences", setting_field::include, 3},
    {"include_customobj", setting_field::include, 4},
    {"include_water", setting_field::include, 5},
    {"include_vegetation", setting_field::include, 6},
    {"pen_terrain", setting_field::pen, 0},
    {"pen_houses", setting_field::pen, 1},
    {"pen_roads", setting_field::pen, 2},
    {"pen_fences", setting_field::pen, 3},
    {"pen_customobj", setting_field::pen, 4},
    {"pen_water", setting_field::pen, 5},
    {"pen_vegetation", setting_field::pen, 6},
    {"fill_terrain", setting_field::fill, 0},
    {"fill_houses", setting_field::fill, 1},
    {"fill_roads", setting_field::fill, 2},
    {"fill_fences", setting_field::fill, 3},
    {"fill_customobj", setting_field::fill, 4},
    {"fill_water", setting_field::fill, 5},
    {"fill_vegetation", setting_field::fill, 6},
    {"fillpen_terrain", setting_field::fillpen, 0},
    {"fillpen_houses", setting_field::fillpen, 1},
    {"fillpen_roads", setting_field::fillpen, 2},
    {"fillpen_fences", setting_field::fillpen, 3},
    {"fillpen_customobj", setting_field::fillpen, 4},
    {"fillpen_water", setting_field::fillpen, 5},
    {"fillpen_vegetation", setting_field::fillpen, 6},
    {"bckgrnd_terrain", setting_field::bckgrnd, 0},
    {"bckgrnd_houses", setting_field::bckgrnd, 1},
    {"bckgrnd_roads", setting_field::bckgrnd, 2},
    {"bckgrnd_fences", setting_field::bckgrnd, 3},
    {"bckgrnd_customobj", setting_field::bckgrnd, 4},
    {"bckgrnd_water", setting_field::bckgrnd, 5},
    {"bckgrnd_vegetation", setting_field::bckgrnd, 6},
    {"surface_terrain", setting_field::surface, 0},
    {"surface_houses", setting_field::surface, 1},
    {"surface_roads", setting_field::surface, 2},
    {"surface_fences", setting_field::surface, 3},
    {"surface_customobj", setting_field::surface, 4},
    {"surface_water", setting_field::surface, 5},
    {"surface_vegetation", setting_field::surface, 6},
    {"layer_terrain", setting_field::layer, 0},
    {"layer_houses", setting_field::layer, 1},
    {"layer_roads", setting_field::layer, 2},
    {"layer_fences", setting_field::layer, 3},
    {"layer_customobj", setting_field::layer, 4},
    {"layer_water", setting_field::layer, 5},
    {"layer_vegetation", setting_field::layer, 6},
    {"include_customs_2d", setting_field::include_2d, 0},
    {"customs_2d_pen", setting_field::pen_2d, 0},
    {"customs_2d_layer", setting_field::layer_2d, 0},
    {"user_import_folder", setting_field::import_folder, 0},
}};

// fill_entries() puts row k into entries[k] with no bounds check of its own. With 53 rows and 60
// entries, slots 53 to 59 stay empty; a table grown past 60 stops the build here.
static_assert(setting_keys.size() <= terrain_import_ini::entry_count);

// Compares the whole key text, case included, row by row. The pointer returned leads into the
// constant table, so it stays valid; nullptr means the key is unknown.
const setting_key* find_setting_key(std::string_view key)
{
    for (const setting_key& row : setting_keys) {
        if (key == row.key) return &row;
    }
    return nullptr;
}

// The attribute row of a category field, or nullptr for the other fields.
template <class Settings>
auto attribute_row(Settings& settings, setting_field field) -> decltype(&settings.pen[0])
{
    // The return type follows the constness of the settings object, so copy_values() can read
    // through a const source and write through a plain destination with this one function.
    switch (field) {
    case setting_field::pen: return settings.pen;
    case setting_field::fill: return settings.fill;
    case setting_field::fillpen: return settings.fillpen;
    case setting_field::bckgrnd: return settings.bckgrnd;
    case setting_field::surface: return settings.surface;
    case setting_field::layer: return settings.layer;
    // Callers index the result straight away, so they must handle the other fields before coming
    // here, as the switches in apply_entry() and fill_entries() do.
    default: return nullptr;
    }
}

// The rows copy_values() copies for a category. The include flag is left out because that function
// treats it separately; a new per-category attribute must be added here as well as in
// attribute_row() and the key table.
constexpr setting_field attribute_fields[] = {setting_field::pen,     setting_field::fill,    setting_field::fillpen,
                                              setting_field::bckgrnd, setting_field::surface, setting_field::layer};

// A "%hd" value: the integer as read, narrowed to 16 bits.
void scan_short(std::string_view text, std::int16_t& field)
{
    // Text without digits leaves the field as it was, which during a load is its default. The
    // narrowing keeps the low 16 bits: "70000" is stored as 4464, that is 70000 - 65536.
    if (const auto value = scan_decimal(text)) field = static_cast<std::int16_t>(*value);
}

// A "%d" value; answers whether it parsed.
bool scan_int(std::string_view text, std::int32_t& field)
{
    const auto value = scan_decimal(text);
    if (value) field = static_cast<std::int32_t>(*value);
    return value.has_value();
}

QZ::UniString utf8_text(const char* text)
{
    return QZ::UniString(text, CC_UTF8);
}

// `parent` + `name`: false when the name cannot be appended.
bool append_name(const QF::Location& parent, const char* name, QF::Location& result)
{
    // The result is overwritten with the parent before the name is added, so calling this twice
    // with the same result gives the same path rather than a doubled name.
    result = parent;
    return result.AppendToLocal(QF::Name(utf8_text(name))) == NoError;
}

bool folder_exists(const QF::Location& location)
{
    return QF::Folder(location).GetStatus() == NoError;
}

// A file object that must exist reports no error for the location. What
// lies there is not looked at: a user copy that cannot be read fails its load.
bool file_exists(const QF::Location& location)
{
    const QF::File file(location, QF::File::Fail);
    return file.GetStatus() == NoError;
}

// Gives no answer on failure. A caller that depends on the folder has to test it again with
// folder_exists(), as save() does.
void create_sub_folder(const QF::Location& parent, const char* name)
{
    QF::Folder(parent).CreateFolder(QF::Name(utf8_text(name)), 2);
}

bool special_location(QF::FileSystem::Special which, QF::Location& location)
{
    return QF::fileSystem.GetSpecialLocation(which, &location) == NoError;
}

} // namespace

void bytes_to_hex(std::string_view bytes, std::span<char> hex)
{
    constexpr char digits[] = "0123456789ABCDEF";
    if (hex.empty()) return;
    std::size_t at = 0;
    for (const char c : bytes) {
        // The test leaves room for two digits and the closing NUL: with 5 characters, two bytes
        // fit (at = 0 and 2) and the NUL lands on index 4. A byte that does not fit whole is left
        // out, never halved.
        if (c == '\0' || at + 2 >= hex.size()) break;
        // Where char is signed, a byte above 0x7F would be negative and its shifted value would
        // index before the digit table. As unsigned, 0xE9 gives "E9".
        const auto byte = static_cast<unsigned char>(c);
        hex[at++] = digits[byte >> 4];
        hex[at++] = digits[byte & 0x0F];
    }
    hex[at] = '\0';
}

void hex_to_bytes(std::string_view hex, std::span<char> bytes)
{
    // Digits below "A" count as decimal digits, all others as A to F; the
    // format has no other characters, so any other byte decodes to garbage
    // but stays inside the output.
    const auto half = [](char c) {
        // The result is unsigned so that a character below '0' wraps instead of giving a negative
        // number to shift; the casts in the loop then keep only the low eight bits.
        return static_cast<unsigned>(c < 'A' ? c - '0' : c - 'A' + 10);
    };
    if (bytes.empty()) return;
    std::size_t out = 0;
    // Steps over whole pairs and keeps one place of the output free for the NUL. "4F" gives 4 * 16
    // + 15 = 79, one byte.
    for (std::size_t at = 0; at + 1 < hex.size() && out + 1 < bytes.size(); at += 2) {
        if (hex[at] == '\0' || hex[at + 1] == '\0') break;
        bytes[out++] = static_cast<char>(static_cast<unsigned char>((half(hex[at]) << 4) + half(hex[at + 1])));
    }
    bytes[out] = '\0';
}

terrain_import_ini::terrain_import_ini()
{
    // The member initialisers are zeros, while several defaults are 1, so the object gets its real
    // defaults here.
    set_defaults();
}

void terrain_import_ini::set_defaults()
{
    // Resets values, entries and texts, but not user_copy_unreadable: init_loader() calls this at
    // each load, and that flag is for init() and save() to manage.
    for (std::size_t c = 0; c < category_count; ++c) {
        ini_import[c] = 0;
        include_values[c] = 0;
        pen[c] = 1;
        fill[c] = 1;
        fillpen[c] = 1;
        bckgrnd[c] = 0;
        surface[c] = 0;
        layer[c] = 1;
    }
    include_customs_2d = 0;
    include_customs_2d_value = 0;
    customs_2d_pen = 1;
    customs_2d_layer = 1;
    // The loops over the entries stop at the first empty key. Without this, a short second file
    // could be followed by leftover entries of the first one.
    for (MiniIniEntry& entry : entries) entry = MiniIniEntry{};
    ini_error[0] = '\0';
    message[0] = '\0';
    folder_bytes[0] = '\0';
    user_import_folder.Clear();
}

void terrain_import_ini::apply_entry(const MiniIniEntry& entry)
{
    const setting_key* row = find_setting_key(fixed_text_view(entry.key));
    // Unknown keys are skipped without a message. When a key occurs twice, the later entry that
    // parses wins, since entries are applied in order.
    if (row == nullptr) return;
    const std::string_view value = fixed_text_view(entry.value);
    const std::size_t c = row->category;
    switch (row->field) {
    case setting_field::include:
        // The integer is kept in the scratch array and the flag is reduced to 0 or 1, so "5" and
        // "-1" both include the category. A value without digits leaves the flag at its default of
        // 0.
        if (scan_int(value, include_values[c])) ini_import[c] = include_values[c] != 0 ? 1 : 0;
        break;
    case setting_field::include_2d:
        if (scan_int(value, include_customs_2d_value)) include_customs_2d = include_customs_2d_value != 0 ? 1 : 0;
        break;
    case setting_field::pen_2d: scan_short(value, customs_2d_pen); break;
    case setting_field::layer_2d: scan_short(value, customs_2d_layer); break;
    case setting_field::import_folder:
        // An empty value decodes to an empty folder text, which init() later replaces with the
        // default import folder.
        hex_to_bytes(value, folder_bytes);
        user_import_folder = QZ::UniString(folder_bytes, CC_UTF8);
        break;
    // Only the six attribute fields get this far, because the cases above take the other five;
    // attribute_row() therefore does not return nullptr here.
    default: scan_short(value, attribute_row(*this, row->field)[c]); break;
    }
}

bool terrain_import_ini::init_loader(const QZ::UniString& name, bool full_path)
{
    // Starting from the defaults means values of an earlier load never mix with this file: a key
    // missing from it falls back to the built-in default, not to the previous file's value.
    set_defaults();
    if (!MiniIniConfigRead(name, full_path, entries, file_buffer, ini_error)) {
        // Copied into the message with the function's name in front, because ini_error is only the
        // reader's own buffer and the next load empties it.
        fixed_text_set(message, "terrain_import_ini::init_loader() / ", fixed_text_view(ini_error));
        return false;
    }
    for (const MiniIniEntry& entry : entries) {
        if (entry.key[0] == '\0') break;
        apply_entry(entry);
    }
    return true;
}

// Order matters: shipped file first, then the user's copy, and only then the import folder, since
// the fallback below depends on whether the last load gave a folder.
int terrain_import_ini::init()
{
    // The settings folder, made ahead for the later save; failures here show
    // up (and are reported) when saving.
    QF::Location documents;
    QF::Location settings_folder;
    // Remembered because the user's copy is looked for only if this location is known; without it,
    // init() can still succeed on the shipped file alone.
    const bool have_documents = special_location(QF::FileSystem::CommonDocuments, documents);
    if (have_documents && folder_exists(documents) &&
        append_name(documents, def_terrain_import_foldername_app, settings_folder) && !folder_exists(settings_folder)) {
        create_sub_folder(documents, def_terrain_import_foldername_app);
    }

    // A failure here ends init() before the user's copy is looked at, with the message left by the
    // loader.
    if (!init_loader(utf8_text(def_terrain_import_filename_ini), false)) return 0;

    // The user's copy replaces the shipped defaults whole; a copy that cannot
    // be read leaves the built-in defaults and its loader's message.
    user_copy_unreadable = false;
    QF::Location user_file;
    // The path is built again because the condition further up stops early when the documents
    // folder is missing, leaving settings_folder unset.
    if (have_documents && append_name(documents, def_terrain_import_foldername_app, settings_folder) &&
        append_name(settings_folder, def_terrain_import_filename_ini, user_file) &&
        file_exists(user_file)) {
        QZ::UniString path;
        user_file.ToDisplayText(&path);
        // This load resets everything the shipped file set, and leaves its own entries in place
        // for holds_known_key() to examine.
        user_copy_unreadable = !init_loader(path, true);
        // A file that reads but gives no known key (another encoding, keys
        // without brackets, junk) is as unreadable: saving over it unkept
        // would lose the user's values.
        if (!user_copy_unreadable && !holds_known_key()) {
            user_copy_unreadable = true;
            fixed_text_set(message, "terrain_import_ini::init_loader() / MiniIniConfigRead# no known key in ",
                           path.ToCStr(CC_Default));
        }
    }

    QF::Location import_parent;
    QF::Location default_folder;
    const bool have_import_parent = special_location(QF::FileSystem::ImportParent, import_parent) &&
                                  append_name(import_parent, def_terrain_import_foldername_app, default_folder);
    // Filled in only when the load gave no folder, so a folder from the settings file has
    // priority.
    if (user_import_folder.IsEmpty() && have_import_parent) default_folder.ToDisplayText(&user_import_folder);

    // Only the default import folder is ever created, never a folder the
    // user chose elsewhere.
    if (have_import_parent && folder_exists(import_parent) && !folder_exists(default_folder)) {
        QZ::UniString default_text;
        default_folder.ToDisplayText(&default_text);
        // The texts are equal either because the default was just filled in or because the file
        // names that same folder. In both cases the default folder is the one in use and may be
        // created.
        if (default_text == user_import_folder) create_sub_folder(import_parent, def_terrain_import_foldername_app);
    }
    return 1;
}

// Looks at the entries of the latest load. The key alone counts, whether or not its value parses;
// no entries at all gives false.
bool terrain_import_ini::holds_known_key() const
{
    for (const MiniIniEntry& entry : entries) {
        if (entry.key[0] == '\0') break;
        if (find_setting_key(fixed_text_view(entry.key)) != nullptr) return true;
    }
    return false;
}

// Expects entries already emptied, as save() does, since it writes only the slots that have a
// table row. The inverse of apply_entry(): a field added to one needs its case in the other.
void terrain_import_ini::fill_entries()
{
    for (std::size_t k = 0; k < setting_keys.size(); ++k) {
        const setting_key& row = setting_keys[k];
        MiniIniEntry& entry = entries[k];
        fixed_text_set(entry.key, row.key);
        const std::size_t c = row.category;
        switch (row.field) {
        case setting_field::include:
            // Written as 0 or 1 whatever nonzero number the flag holds, which matches how
            // apply_entry() reads it back.
            include_values[c] = ini_import[c] != 0 ? 1 : 0;
            print_decimal(entry.value, include_values[c]);
            break;
        case setting_field::include_2d:
            include_customs_2d_value = include_customs_2d != 0 ? 1 : 0;
            print_decimal(entry.value, include_customs_2d_value);
            break;
        case setting_field::pen_2d: print_decimal(entry.value, customs_2d_pen); break;
        case setting_field::layer_2d: print_decimal(entry.value, customs_2d_layer); break;
        case setting_field::import_folder: {
            // Trims the member itself, so the object holds the same text afterwards as the file.
            user_import_folder.Trim();
            // Saved as UTF-8, as it is read back: in the host's default code (an
            // ANSI code page on Windows) a folder beyond ASCII would come back
            // garbled. A folder text beyond the value's room is cut to fit.
            const QZ::HostString bytes = user_import_folder.ToCStr(CC_UTF8);
            // The span covers 896 characters: 895 bytes of text and the NUL. In hex that is at
            // most 1790 digits, 1791 characters with the NUL. As an example, "C:\A" is written as
            // "433A5C41".
            fixed_text_set(std::span<char>(folder_bytes, folder_bytes_limit + 1), bytes);
            bytes_to_hex(fixed_text_view(folder_bytes), entry.value);
            break;
        }
        default: print_decimal(entry.value, attribute_row(*this, row.field)[c]); break;
        }
    }
}

// Each step that can fail sets a message and returns 0 before the user's copy is touched; only the
// final move replaces it.
int terrain_import_ini::save()
{
    message[0] = '\0';
    // Clears what the last load or save left, so that unknown keys from a file that was read are
    // not written back.
    for (MiniIniEntry& entry : entries) entry = MiniIniEntry{};
    fill_entries();

    QF::Location documents;
    if (!special_location(QF::FileSystem::CommonDocuments, documents) || !folder_exists(documents)) {
        fixed_text_set(message, "terrain_import_ini::save() / QF::FileSystem::CommonDocuments path does not exist ???");
        return 0;
    }
    QF::Location settings_folder;
    if (!append_name(documents, def_terrain_import_foldername_app, settings_folder)) {
        fixed_text_set(message, "terrain_import_ini::save() / QF::FileSystem::CommonDocuments + "
                                "def_terrain_import_foldername_app AppendToLocal() failed.");
        return 0;
    }
    if (!folder_exists(settings_folder)) {
        create_sub_folder(documents, def_terrain_import_foldername_app);
        // Tested again because create_sub_folder() does not report whether it succeeded.
        if (!folder_exists(settings_folder)) {
            fixed_text_set(message, "terrain_import_ini::save() / QF::FileSystem::CommonDocuments + "
                                    "def_terrain_import_foldername_app path does not exist and cannot be created.");
            return 0;
        }
    }
    QF::Location user_file;
    if (!append_name(settings_folder, def_terrain_import_filename_ini, user_file)) {
        fixed_text_set(message, "terrain_import_ini::save() / QF::FileSystem::CommonDocuments + "
                                "def_terrain_import_foldername_app + def_terrain_import_filename_ini "
                                "AppendToLocal() failed.");
        return 0;
    }
    // Runs before anything is written. If the copy cannot be kept, the save stops and the flag
    // stays set, so the next save tries again.
    if (user_copy_unreadable) {
        QF::Location kept;
        if (!append_name(settings_folder, unreadable_settings_filename, kept) ||
            QF::fileSystem.Copy(user_file, kept) != NoError) {
            fixed_text_set(message, "terrain_import_ini::save() / the unreadable terrainsettings.txt could not be "
                                    "kept as terrainsettings.txt.unreadable; it was not replaced.");
            return 0;
        }
        // Cleared once the old file is kept. Left set, the next save would copy the new, readable
        // file over the kept one.
        user_copy_unreadable = false;
    }
    QF::Location temporary_file;
    if (!append_name(settings_folder, temporary_settings_filename, temporary_file)) {
        fixed_text_set(message, "terrain_import_ini::save() / QF::FileSystem::CommonDocuments + "
                                "def_terrain_import_foldername_app + temporary_settings_filename "
                                "AppendToLocal() failed.");
        return 0;
    }
    // The temporary file goes on every way out but its rename, a throw
    // included.
    struct temporary_removal {
        QF::Folder folder;
        QF::Name name;
        bool renamed = false;
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program; the catch block keeps it inside.
        ~temporary_removal()
        {
            if (renamed) return;
            try {
                folder.Delete(name);
            } catch (...) {
                // Nothing more can be done; the next save writes it anew.
            }
        }
    } temporary{QF::Folder(settings_folder), QF::Name(utf8_text(temporary_settings_filename))};
    // The guard above already exists at this point, so a file that is only partly written is
    // removed when the write fails.
    QZ::UniString path;
    temporary_file.ToDisplayText(&path);
    if (!MiniIniConfigWrite(path, true, entries, file_buffer, ini_error)) {
        fixed_text_set(message, "terrain_import_ini::save() / ", fixed_text_view(ini_error));
        return 0;
    }
    // Takes place only after the whole file was written. If it fails, the old copy is not
    // replaced, the guard deletes the temporary file and the host's error goes into the message.
    if (const host_error moved = QF::fileSystem.Move(temporary_file, user_file, 0); moved != NoError) {
        char text[text_size] = {};
        format_host_error(text, sizeof text, "terrain_import_ini::save() / QF::FileSystem::Move *%d:%s:%s*", moved);
        fixed_text_set(message, fixed_text_view(text));
        return 0;
    }
    // Set only after the move succeeded, when the temporary name no longer has a file to delete.
    // Set any earlier, it would leave the temporary file behind after a failed move.
    temporary.renamed = true;
    return 1;
}

void terrain_import_ini::copy_values(terrain_import_ini& destination, const terrain_import_ini& source, bool all)
{
    for (std::size_t c = 0; c < category_count; ++c) {
        if (all) destination.ini_import[c] = source.ini_import[c];
        // Without `all`, the destination's own flag decides and the source's flags are not
        // consulted: if only houses are included there, only index 1 of the six rows is copied.
        // With `all`, attributes of categories that are switched off are copied too.
        if (!all && destination.ini_import[c] == 0) continue;
        for (const setting_field field : attribute_fields) {
            attribute_row(destination, field)[c] = attribute_row(source, field)[c];
        }
    }
    if (all) destination.include_customs_2d = source.include_customs_2d;
    // The same rule for the 2D drawing. With `all` the flag has just been copied, but pen and
    // layer are taken even when it is 0.
    if (all || destination.include_customs_2d != 0) {
        destination.customs_2d_pen = source.customs_2d_pen;
        destination.customs_2d_layer = source.customs_2d_layer;
    }
}
