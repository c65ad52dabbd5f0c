// Host records as each host version lays them out. Records are zero-filled
// before use; the plug-in fills only the fields it names.
#pragma once

#include "host/host_version.hpp"
#include "host/memory_handles.hpp"
#include "host/uni_string.hpp"

#include <cstdint>

// Environment record handed to the environment check: the plug-in writes its
// name and description.
struct host_env_record {
#if QUORVIK_HOST_VERSION >= 26
    std::uint32_t record_size;        // added in 26
#endif
    std::int32_t server_kind;
    QZ::UniString name;
    QZ::UniString description;
#if QUORVIK_HOST_VERSION == 24
    std::int32_t free_flag;           // dropped after 24
#endif
};

// Application information ('APPL').
struct host_application_info {
#if QUORVIK_HOST_VERSION == 24
    QZ::UniString language;           // moved behind the build number in 25
    std::int32_t server_kind;
    std::int32_t build_number;
#else
    std::int32_t server_kind;
    std::int32_t build_number;
    QZ::UniString language;
#endif
#if QUORVIK_HOST_VERSION >= 26
    std::uint64_t feature_flags;      // added in 26
#endif
};

// Record of a menu pick handed to the menu handler: the first field is the
// string-list id of the chosen menu item in every version.
struct host_menu_params {
    std::uint16_t menu_id;
    std::uint16_t item_index;
#if QUORVIK_HOST_VERSION >= 25
    std::int32_t modifier_keys;       // added in 25
#endif
    std::intptr_t user_data;
};

// Binding of a dialog item as an attribute chooser ('SUCC').
struct host_attribute_control_record {
    std::uint32_t kind;               // 0 pen, 1 background pen, 2 fill, 17 surface, 18 layer
    std::int16_t dialog_id;
    std::int16_t item;
};

// A point of the plan.
struct API_Coord {
    double x;
    double y;
};

#if QUORVIK_HOST_VERSION >= 25
// The project's geolocation ('GGEO' get, 'SGEO' set). The survey point is
// held twice: negated, and as given.
struct host_geolocation_record {
    double longitude;
    double latitude;
    double survey_east_negated;
    double survey_north_negated;
    QZ::UniString coordinate_system;
    QZ::UniString datum;
    QZ::UniString coordinate_system_description;
    QZ::UniString height_system;
    QZ::UniString projection;
    QZ::UniString zone;
    double survey_east;
    double survey_north;
};
#else
// The project's location ('GPLA' get, 'CPLA' change).
struct host_project_location_record {
    double longitude;
    double latitude;
};
#endif
