// The description of a small 3DS model to be written: materials and named
// triangle objects. Faces name their material by its position in `materials`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qpkg {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

struct TextureMap {
    std::string file_name;
    float u_scale = 1.0f;
    float v_scale = 1.0f;
};

struct ModelMaterial {
    std::string name;
    Rgb ambient{};
    Rgb diffuse{};
    Rgb specular{};
    std::uint16_t shininess_percent = 0;
    std::uint16_t transparency_percent = 0;
    std::optional<TextureMap> texture{};
};

struct Point3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct UV {
    float u = 0.0f;
    float v = 0.0f;
};

struct ModelFace {
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    std::uint16_t c = 0;
    std::uint16_t material = 0;
};

struct ModelObject {
    std::string name;
    std::vector<Point3> vertices{};
    std::vector<ModelFace> faces{};
    // Empty, or one per vertex.
    std::vector<UV> tex_coords{};
};

struct ModelDescription {
    std::vector<ModelMaterial> materials{};
    std::vector<ModelObject> objects{};
};

} // namespace qpkg
