// A strict walk of a 3DS file for the tests: every container chunk must be
// tiled exactly by its leading data and its children, and the list chunks
// must be exactly as long as their counts say. What the walk met is gathered
// so that tests can look at the models.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct WalkedObject {
    std::string name;
    std::size_t vertices = 0;
    std::size_t faces = 0;
    std::size_t tex_coords = 0;
    std::vector<std::string> groups; // material names of the face groups, in order
    std::size_t grouped_faces = 0;
};

struct WalkedModel {
    bool ok = false;
    std::string error;
    std::vector<std::string> materials;
    std::vector<std::string> texture_maps;
    std::vector<WalkedObject> objects;
    std::vector<float> heights; // every vertex's z
};

WalkedModel walk_3ds(std::span<const std::uint8_t> bytes);
