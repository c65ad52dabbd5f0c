# quorvik_add_test(<name> SOURCES <files...> [LIBS <targets...>] [PLUGIN <host version>])
# One GoogleTest executable, registered test by test with CTest. With PLUGIN,
# the test runs the plug-in's code of that host version against the fake host
# table (tests/support/fake_host.cpp), and finds the embedded resources through
# its own exported symbols, as the stand-in finds a module's.
include(GoogleTest)
function(quorvik_add_test name)
  cmake_parse_arguments(ARG "" "PLUGIN" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} strucora_runtime_control GTest::gtest GTest::gtest_main)
  if(ARG_PLUGIN)
    target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support/fake_host.cpp")
    target_link_libraries(${name} PRIVATE quorvik_objects_${ARG_PLUGIN} quorvik_resources)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  endif()
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support" "${CMAKE_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE QUORVIK_CORPUS_DIR="${QUORVIK_CORPUS_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
endfunction()
