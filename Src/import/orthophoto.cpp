#include "import/orthophoto.hpp"

#include "support/errors.hpp"
#include "support/host_calls.hpp"
#include "import/location_text.hpp"
#include "host/libpart_records.hpp"
#include "host/memory.hpp"
#include "host/text_functions.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

constexpr const char* library_folder_name = "QUORVIK Library";
constexpr const char* material_name_start = "Quorvik_Ortophoto_";

// Fixed values of the material record and its texture, as the host wants them
// for an orthophoto.
constexpr std::int16_t material_ambient = 70;
constexpr std::int16_t material_diffuse = 70;
constexpr std::int32_t material_fill_number = 2;
constexpr std::int16_t material_shine = 5;
constexpr std::uint16_t texture_flags = 0x1000;

QZ::UniString text(const char* utf8) { return QZ::UniString(utf8, CC_UTF8); }

// The number at the start of `digits` in the manner of strtod: leading white
// space and a plus sign skipped, the longest number read, the rest ignored.
// None when there is none or it is not finite.
std::optional<double> leading_number(std::string_view digits)
{
    const std::size_t start = digits.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos) return std::nullopt;
    digits.remove_prefix(start);
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (read.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The size text between the marker (searched from `from`) and the next "MM"
// after it, read in millimetres and answered in metres; 0 when a marker is
// missing. A text that is no number of 0 or more gives 0 and clears
// `readable`.
double size_after(std::u16string_view name, std::u16string_view marker, std::size_t from, bool& readable)
{
    const std::size_t found = name.find(marker, from);
    if (found == std::u16string_view::npos) return 0.0;
    const std::size_t start = found + marker.size();
    const std::size_t end = name.find(u"MM", start);
    if (end == std::u16string_view::npos) return 0.0;
    const QZ::HostString digits = QZ::UniString(name.substr(start, end - start)).ToCStr(CC_UTF8);
    const std::optional<double> millimetres = leading_number({digits.data(), digits.size()});
    if (!millimetres || *millimetres < 0.0) {
        readable = false;
        return 0.0;
    }
    return *millimetres / 1000.0;
}

} // namespace

orthophoto_size orthophoto_size_from_name(const QZ::UniString& file_name)
{
    QZ::UniString upper = file_name;
    if (const std::size_t dot = upper.FindLast(u'.'); dot != QZ::UniString::npos) upper = upper.GetSubstring(0, dot);
    upper.ToUpperCase();
    const std::u16string_view name = upper.View();
    const std::size_t scale = name.find(u"_SCALE_");
    if (scale == std::u16string_view::npos) return {};
    orthophoto_size size;
    size.x = size_after(name, u"_X", scale, size.readable);
    size.y = size_after(name, u"_Y", scale, size.readable);
    return size;
}

const API_LibraryInfo* orthophoto_library(const QZ::Array<API_LibraryInfo>& libraries)
{
    for (std::size_t i = libraries.GetSize(); i > 0; --i)
        if (libraries[i - 1].kind == host_library_kind::Local) return &libraries[i - 1];
    return nullptr;
}

orthophoto_image place_orthophoto(const QF::Location& orthophoto, const QZ::UniString& project_name,
                                  const API_LibraryInfo* library)
{
    orthophoto_image placed;
    placed.image = orthophoto;
    if (orthophoto.IsEmpty()) {
        report_message("The map package has no orthophoto: the terrain gets no texture");
        return placed;
    }
    QF::Name own_name;
    orthophoto.GetLastLocalName(&own_name);
    if (library == nullptr) return placed;
    const QZ::UniString file_name = own_name.ToString();
    placed.size = orthophoto_size_from_name(file_name);
    if (!placed.size.readable) {
        report_text("The size of the orthophoto cannot be read from its name %s: the texture gets the size 0",
                    file_name.ToCStr(CC_Default).c_str());
    }

    QF::Location folder = library->location;
    folder.AppendToLocal(QF::Name(text(library_folder_name)));

    // The copy needs its folder, which only the indexed library is sure to
    // have; making it again is harmless.
    QF::fileSystem.CreateFolder(folder, 2);
    QZ::Array<QF::Location> files;
    files.Push(orthophoto);
    bool overwrite = true;
    const host_error copy_error = host_env_copy_files(&folder, &files, &overwrite);

    // A location that cannot be made stays the folder itself, which must
    // never be moved: without the copy's name or the new name there is no
    // move. Only a file that was made is registered and shown; otherwise the
    // material shows the package's own file.
    QF::Location copied = folder;
    const bool copy_named = copied.AppendToLocal(own_name) == NoError;
    QF::Location renamed = folder;
    const bool rename_named =
        renamed.AppendToLocal(QF::Name(text("Quorvik_Ortofoto_") + project_name + text(".jpg"))) == NoError;
    const host_error move_error = copy_named && rename_named ? QF::fileSystem.Move(copied, renamed, 0) : NoError;
    if (!copy_named || !rename_named || copy_error != NoError || move_error != NoError) {
        report_text("The orthophoto could not be copied into %s", location_display_text(folder).c_str());
        return placed;
    }
    host_libpart_record registration{};
    registration.kind = host_libpart_kind::RegisteredImage;
    registration.location = &renamed;
    if (host_libpart_register(&registration) != NoError)
        report_text("The orthophoto %s could not be registered", location_display_text(renamed).c_str());
    placed.image = renamed;
    return placed;
}

host_attribute_index create_orthophoto_material(const orthophoto_image& image, const QZ::UniString& project_name,
                                                std::uint16_t colour_pen)
{
    // Named per package, so each package into a project textures its own
    // mesh. The host refuses a second material of one name: a package
    // imported again (or its terrain after its other parts) takes the
    // material that its first import made, which shows the same image file.
    const QZ::HostString name = (text(material_name_start) + project_name).ToCStr(CC_Default);
    const auto kept = QXTruncate(name.data(), static_cast<std::int32_t>(name.size()),
                                 static_cast<std::int32_t>(host_attribute_name_size - 1));
    host_attribute_record existing{};
    existing.header.kind = host_attribute_kind::Material;
    std::string_view(name).copy(existing.header.name, static_cast<std::size_t>(kept));
    if (host_attribute_search(&existing) == NoError) return existing.header.index;

    host_attribute_record pen{};
    pen.header.kind = host_attribute_kind::Pen;
    pen.header.index = host_attribute_index_make(colour_pen);
    host_attribute_get(&pen);

    // The host reads the image's location during the create call only.
    QF::Location image_file = image.image;
    host_attribute_record material{};
    material.header.kind = host_attribute_kind::Material;
    std::string_view(name).copy(material.header.name, static_cast<std::size_t>(kept));
    host_material_attribute& surface = material.material;
    surface.mode = 0;
    surface.ambient = material_ambient;
    surface.diffuse = material_diffuse;
    surface.surface_colour = pen.pen.colour;
    surface.fill = host_attribute_index_make(material_fill_number);
    surface.shine = material_shine;
    // Without an image (no orthophoto in the package) there is no texture.
    if (!image_file.IsEmpty()) {
        surface.texture.flags = texture_flags;
        surface.texture.x_size = image.size.x;
        surface.texture.y_size = image.size.y;
        surface.texture.rotation = 0.0;
        host_format_name(surface.texture.name, "%s",
                         (text(material_name_start) + project_name).ToCStr(CC_UTF8).c_str());
        surface.texture.image = &image_file;
        surface.texture.status = 0;
    }

    host_attribute_defs_record defs{};
    if (host_attribute_create(&material, &defs) != NoError)
        report_text("The material %s could not be created", material.header.name);
    host_attribute_defs_dispose(&defs);
    return material.header.index;
}
