// The map package writer: everything a test needs to make package files of
// its own (3DS chunk trees, whole 3DS models, DXF drawings, JPEG images, zip
// archives, side files) and whole packages.
#pragma once

#include "base_map.hpp"
#include "category_models.hpp"
#include "chunk_writer_3ds.hpp"
#include "dxf_writer.hpp"
#include "folder_writer.hpp"
#include "jpeg_writer.hpp"
#include "mesh_shapes.hpp"
#include "model_3ds.hpp"
#include "model_writer_3ds.hpp"
#include "number_text.hpp"
#include "orthophoto_image.hpp"
#include "package_builder.hpp"
#include "package_entry.hpp"
#include "package_layout.hpp"
#include "package_scene.hpp"
#include "side_files.hpp"
#include "zip_writer.hpp"
