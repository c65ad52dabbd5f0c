# The three plug-in builds, one per host version, from the same sources, each
# assembled with what ships beside it into build/dist/<name>/.

# Resources: compiled into a source that embeds them in the module.
add_executable(resource_compiler "${CMAKE_SOURCE_DIR}/Resources/compiler/resource_compiler.cpp")
target_link_libraries(resource_compiler PRIVATE nlohmann_json::nlohmann_json)
# GCC 12 sees uninitialised members inside the JSON library where there are none.
target_compile_options(resource_compiler PRIVATE -Wno-maybe-uninitialized)
file(GLOB_RECURSE resource_sources CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/Resources/*.json" "${CMAKE_SOURCE_DIR}/Resources/icons/*")
set(embedded_resources "${CMAKE_BINARY_DIR}/generated/resources_embedded.cpp")
add_custom_command(OUTPUT "${embedded_resources}"
  COMMAND resource_compiler "${embedded_resources}" ${resource_sources}
  DEPENDS resource_compiler ${resource_sources}
  COMMENT "Embedding the plug-in resources")
# The embedded resources, linked into each plug-in build and into the tests
# that read resources.
add_library(quorvik_resources OBJECT "${embedded_resources}")
target_include_directories(quorvik_resources PRIVATE "${CMAKE_SOURCE_DIR}/Src/host")
set_target_properties(quorvik_resources PROPERTIES CXX_VISIBILITY_PRESET hidden)

file(GLOB plugin_sources CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/Quorvik.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/config/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/commands/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/import/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/generation/*.cpp")

if(EXISTS "${CMAKE_SOURCE_DIR}/Package/package.cmake")
  include("${CMAKE_SOURCE_DIR}/Package/package.cmake")
endif()

foreach(version IN LISTS QUORVIK_HOST_VERSIONS)
  set(name "${QUORVIK_BUILD_${version}}")
  # The plug-in's code of one host version, also linked by the unit tests.
  set(objects "quorvik_objects_${version}")
  add_library(${objects} OBJECT ${plugin_sources})
  target_compile_definitions(${objects} PUBLIC QUORVIK_HOST_VERSION=${version})
  target_include_directories(${objects} PUBLIC
    "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/support" "${CMAKE_CURRENT_SOURCE_DIR}/host")
  target_link_libraries(${objects} PUBLIC quorvik_readers strucora_runtime nlohmann_json::nlohmann_json ${CMAKE_DL_LIBS})
  set_target_properties(${objects} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # Unique symbols would keep the module loaded after the host closes it, so
  # that its unload work (the chunk-name table, the image cache) never ran.
  target_compile_options(${objects} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)

  add_library(${name} SHARED $<TARGET_OBJECTS:${objects}> $<TARGET_OBJECTS:quorvik_resources>)
  target_link_libraries(${name} PRIVATE ${objects})
  set(dist "${QUORVIK_DIST_DIR}/${name}")
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${dist}"
    BUILD_RPATH "$<TARGET_FILE_DIR:strucora_runtime>")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/QuorvikLib" "${dist}/QuorvikLib")
  if(COMMAND quorvik_package_files)
    quorvik_package_files(${name} "${dist}")
  endif()
endforeach()

add_custom_target(quorvik_plugins ALL DEPENDS ${QUORVIK_BUILD_24} ${QUORVIK_BUILD_25} ${QUORVIK_BUILD_26})
