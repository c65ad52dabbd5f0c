# The dependencies of the Windows cross build, built once by
# scripts/windows-deps from Debian's packages and cached outside the build
# folder. Defines the same targets the Linux build takes from pkg-config and
# the packages' CMake files, so the build files below do not differ.
execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/windows-deps"
  OUTPUT_VARIABLE QUORVIK_WINDOWS_DEPS OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE deps_result)
if(NOT deps_result EQUAL 0)
  message(FATAL_ERROR "scripts/windows-deps failed")
endif()
message(STATUS "Windows dependencies: ${QUORVIK_WINDOWS_DEPS}")
list(APPEND CMAKE_FIND_ROOT_PATH "${QUORVIK_WINDOWS_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${QUORVIK_WINDOWS_DEPS}")

function(quorvik_static_library target library)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} INTERFACE "${QUORVIK_WINDOWS_DEPS}/include")
  target_link_libraries(${target} INTERFACE "${QUORVIK_WINDOWS_DEPS}/lib/${library}" ${ARGN})
endfunction()

quorvik_static_library(PkgConfig::LIBARCHIVE libarchive.a "${QUORVIK_WINDOWS_DEPS}/lib/libz.a")
target_compile_definitions(PkgConfig::LIBARCHIVE INTERFACE LIBARCHIVE_STATIC)
quorvik_static_library(JPEG::JPEG libjpeg.a)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${QUORVIK_WINDOWS_DEPS}/include")
set(JPEG_FOUND TRUE)

# The build's wine prefix is made once here, before the build starts programs
# side by side: wine processes that make a new prefix at the same moment fail.
if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT EXISTS "${CMAKE_BINARY_DIR}/wine/system.reg")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
    RESULT_VARIABLE wine_result OUTPUT_QUIET ERROR_QUIET)
  if(NOT wine_result EQUAL 0)
    message(FATAL_ERROR "wine could not make its prefix in ${CMAKE_BINARY_DIR}/wine")
  endif()
  # The prefix is written whole when its server ends.
  get_filename_component(wine_folder "${QUORVIK_WINE64}" DIRECTORY)
  execute_process(COMMAND env "WINEPREFIX=${CMAKE_BINARY_DIR}/wine" "${wine_folder}/wineserver" -w)
endif()
