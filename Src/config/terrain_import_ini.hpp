// The default import settings: per 3DS category whether it is imported and
// its six attributes, the 2D drawing's include flag, pen and layer, and the
// import folder. Shipped defaults lie in "terrainsettings.txt" next to the
// plug-in file; the user's copy lies in Documents/"Quorvik".
//
// One object holds its own reader storage (about 64 MiB): make it on the heap
// with QZ::make_host for one command.
#pragma once

#include "config/mini_ini.hpp"

#include "host/uni_string.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr const char* def_terrain_import_foldername_app = "Quorvik";
inline constexpr const char* def_terrain_import_filename_ini = "terrainsettings.txt";
// Beside the user's copy: a copy that could not be read, kept before the
// first save replaces it, and the temporary file a save writes first.
inline constexpr const char* unreadable_settings_filename = "terrainsettings.txt.unreadable";
inline constexpr const char* temporary_settings_filename = "terrainsettings.txt.tmp";

class terrain_import_ini {
public:
    // Categories in the order terrain, houses, roads, fences, custom objects,
    // water, vegetation.
    static constexpr std::size_t category_count = 7;
    static constexpr std::size_t entry_count = 60;
    static constexpr std::size_t file_buffer_size = mini_ini_file_buffer_size;
    static constexpr std::size_t text_size = mini_ini_text_size;
    // The import folder's 8-bit text: at most 895 bytes, so that its hex form
    // fits one configuration value.
    static constexpr std::size_t folder_bytes_size = 897;
    static constexpr std::size_t folder_bytes_limit = 895;

    terrain_import_ini();
    terrain_import_ini(const terrain_import_ini&) = delete;
    terrain_import_ini& operator=(const terrain_import_ini&) = delete;

    // The built-in defaults; empties the entries and all texts.
    void set_defaults();
    // Loads the shipped defaults, then the user's copy if there is one, and
    // makes sure the settings folder and the default import folder exist.
    // 1 when loaded; 0 when the shipped defaults cannot be read (`message`).
    // A user copy that exists but cannot be read, or gives no known key,
    // leaves the built-in defaults, the loader's text in `message` and
    // `user_copy_unreadable` set.
    int init();
    // Loads one settings file over the built-in defaults; false with
    // `message` set when the file cannot be read (the defaults then stay).
    bool init_loader(const QZ::UniString& name, bool full_path);
    // Writes all keys into the user's copy; 1 when written, 0 with `message`.
    // The folder text is trimmed first. The keys go into a temporary file
    // that is then renamed over the user's copy, so a failed write leaves the
    // old copy whole; an unreadable copy is first kept beside it.
    int save();
    // all: the destination takes every include flag and attribute (not the
    // import folder). Otherwise only the attributes of the categories the
    // destination includes, and the 2D pen and layer when it includes the 2D
    // drawing; no include flag changes.
    static void copy_values(terrain_import_ini& destination, const terrain_import_ini& source, bool all);

    MiniIniEntry entries[entry_count]{};
    // Left uninitialised: reads and writes use only the bytes they put into it.
    char file_buffer[file_buffer_size];
    char ini_error[text_size]{};
    // Conversion scratch: the include values as integers, and the import
    // folder's 8-bit text on its way to or from its hex form.
    std::int32_t include_values[category_count]{};
    std::int32_t include_customs_2d_value = 0;
    char folder_bytes[folder_bytes_size]{};
    char message[text_size]{};
    std::uint8_t ini_import[category_count]{};
    std::int16_t pen[category_count]{};
    std::int16_t fill[category_count]{};
    std::int16_t fillpen[category_count]{};
    std::int16_t bckgrnd[category_count]{};
    std::int16_t surface[category_count]{};
    std::int16_t layer[category_count]{};
    std::uint8_t include_customs_2d = 0;
    std::int16_t customs_2d_pen = 0;
    std::int16_t customs_2d_layer = 0;
    QZ::UniString user_import_folder;
    // The user's copy exists but could not be read: the next save keeps it as
    // unreadable_settings_filename first.
    bool user_copy_unreadable = false;

private:
    void apply_entry(const MiniIniEntry& entry);
    // Whether the entries read hold one of the settings' keys.
    bool holds_known_key() const;
    void fill_entries();
};

// The hex form of the import folder: two upper-case digits per byte, high
// half first. `hex` gets a closing NUL and must hold 2 * size + 1 characters.
void bytes_to_hex(std::string_view bytes, std::span<char> hex);
// Decodes pairs of digits up to the NUL (or end) of `hex` into `bytes`, which
// gets a closing NUL; an odd last digit is dropped, and decoding stops when
// `bytes` is full.
void hex_to_bytes(std::string_view hex, std::span<char> bytes);
