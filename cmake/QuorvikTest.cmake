# quorvik_add_test(<name> SOURCES <files...> [LIBS <targets...>] [PLUGIN <host version>])
# One GoogleTest executable, registered test by test with CTest. With PLUGIN,
# the test runs the plug-in's code of that host version against the fake host
# table (tests/support/fake_host.cpp) and the stand-in runtime's operating-system
# layer (which the tests steer, on Windows too), and finds the resources linked
# into the program as the stand-in finds a module's.
include(GoogleTest)
# Paths of the build machine as the test programs see them: under wine its
# root is the drive Z:, and a path from the root alone would name the current
# drive instead.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(QUORVIK_TEST_ROOT "Z:")
else()
  set(QUORVIK_TEST_ROOT "")
endif()
function(quorvik_add_test name)
  cmake_parse_arguments(ARG "" "PLUGIN" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} strucora_runtime_control GTest::gtest GTest::gtest_main)
  if(ARG_PLUGIN)
    target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support/fake_host.cpp")
    target_link_libraries(${name} PRIVATE quorvik_objects_${ARG_PLUGIN} quorvik_platform_stand_in quorvik_resources)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  endif()
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support" "${CMAKE_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE QUORVIK_CORPUS_DIR="${QUORVIK_TEST_ROOT}${QUORVIK_CORPUS_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
endfunction()
