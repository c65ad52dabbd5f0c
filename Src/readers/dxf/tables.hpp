// The four name tables of a DXF drawing (line types, layers, text styles,
// application ids) and their records. Each map owns its records and is
// ordered by the bytes of the record names.
#pragma once

#include "host/memory.hpp"
#include "readers/dxf/text.hpp"

#include <cstdint>

namespace SimpleDxf {

struct LineType {
    OptionalText name;                    // 2
    std::int32_t flags = 0;               // 70
    OptionalText description;             // 3
    std::int32_t alignment = 0;           // 72
    std::int32_t dashCount = 0;           // 73
    double totalLength = 0.0;             // 40
    QZ::HostVector<double> dashLengths;   // one per group 49, in order
};

struct Layer {
    OptionalText name;               // 2
    std::int32_t flags = 0;          // 70
    std::int32_t colour = 0;         // 62
    OptionalText lineTypeName;       // 6
};

struct TextStyle {
    OptionalText name;                  // 2
    std::int32_t flags = 0;             // 70
    double height = 0.0;                // 40
    double widthFactor = 0.0;           // 41
    double obliqueAngle = 0.0;          // 50
    std::int32_t generationFlags = 0;   // 71
    double lastHeight = 0.0;            // 42
    OptionalText fontFile;              // 3
    OptionalText bigFontFile;           // 4
};

struct AppId {
    OptionalText name;          // 2
    std::int32_t flags = 0;     // 70
};

struct Tables {
    std::int32_t lineTypesMax = 0;   // 70 of the LTYPE table
    NameMap<LineType> lineTypes;
    std::int32_t layersMax = 0;      // 70 of the LAYER table
    NameMap<Layer> layers;
    std::int32_t textStylesMax = 0;  // 70 of the STYLE table
    NameMap<TextStyle> textStyles;
    std::int32_t appIdsMax = 0;      // 70 of the APPID table
    NameMap<AppId> appIds;
};

} // namespace SimpleDxf
