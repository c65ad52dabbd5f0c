// The orthophoto of a map package as the project gets it: copied into the
// plug-in's library folder under the project's own name, registered as an
// image, and made the texture of the material "Quorvik_Ortophoto_<project>".
#pragma once

#include "host/attribute_records.hpp"
#include "host/file_system.hpp"
#include "host/library_records.hpp"
#include "host/uni_string.hpp"

#include <cstdint>
#include <string_view>

// The texture's size in metres, read from the image's file name.
struct orthophoto_size {
    double x = 0.0;
    double y = 0.0;
    bool readable = true;   // false: a size's text is no number of 0 or more
};

// The image the material shows and its size.
struct orthophoto_image {
    QF::Location image;
    orthophoto_size size;
};

// The size that the name (untrusted: the package's own file name, extension
// included) gives in millimetres after "_SCALE_", as in
// "ORTOFOTO_SCALE_1000_X250000MM_Y180000MM.jpg" (250 by 180 metres); the case
// of the name does not matter. A size whose marker is missing is 0; one whose
// text holds no finite number of 0 or more at its start is 0 too, and clears
// `readable`.
orthophoto_size orthophoto_size_from_name(const QZ::UniString& file_name);

// The library into which the orthophoto is copied: the last writable project
// folder (kind 4) of the list; null when the list has none.
const API_LibraryInfo* orthophoto_library(const QZ::Array<API_LibraryInfo>& libraries);

// Copies the package's orthophoto into "QUORVIK Library" of `library` (made
// when missing), renames the copy to "Quorvik_Ortofoto_<project>.jpg" and
// registers it with the host. A failed copy or move is reported and leaves
// the package's file as the image, unregistered; a failed registration is
// reported. A size that cannot be read from the name is reported. Without a
// library (null) nothing is copied, the image is the package's file and the
// size 0. Without an orthophoto (an empty location) nothing is copied, the
// image is empty and that is reported.
orthophoto_image place_orthophoto(const QF::Location& orthophoto, const QZ::UniString& project_name,
                                  const API_LibraryInfo* library);

// Creates the material "Quorvik_Ortophoto_<project>" (its texture of the same
// name) textured with the image (no texture for an empty image), coloured
// like the pen of number `colour_pen` (black when that pen cannot be read). A
// material of that name that the project holds already is taken as it is.
// Answers the material's index, 0 when the host made none; a material that
// cannot be made is reported.
host_attribute_index create_orthophoto_material(const orthophoto_image& image, const QZ::UniString& project_name,
                                                std::uint16_t colour_pen);
