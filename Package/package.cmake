# The files shipped beside every plug-in build: the link file, the shipped
# default settings and the user guide, typeset from its source at build time.
#
#   QUORVIK_PACKAGE_FILES             the files, as paths (the guide in the build tree)
#   QUORVIK_USER_GUIDE_NAME           the guide's file name, as "url.txt" names it
#   quorvik_package_files(<target> <dist dir>)
#                                     copies them into the delivery folder after
#                                     <target> is built

find_program(QUORVIK_GROFF groff)
if(NOT QUORVIK_GROFF)
  message(FATAL_ERROR "groff is needed to typeset the user guide: run scripts/install-deps")
endif()

# Cached, so that the tests beside the build see it too.
set(QUORVIK_USER_GUIDE_NAME "Quorvik_User_Guide.pdf" CACHE INTERNAL "The user guide's file name")
set(quorvik_user_guide_source "${CMAKE_CURRENT_LIST_DIR}/userguide/userguide.ms")
set(quorvik_user_guide_pdf "${CMAKE_BINARY_DIR}/package/${QUORVIK_USER_GUIDE_NAME}")
add_custom_command(OUTPUT "${quorvik_user_guide_pdf}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/package"
  COMMAND ${CMAKE_COMMAND} -DGROFF=${QUORVIK_GROFF} -DSOURCE=${quorvik_user_guide_source}
          -DOUTPUT=${quorvik_user_guide_pdf} -P "${CMAKE_CURRENT_LIST_DIR}/userguide/make_pdf.cmake"
  DEPENDS "${quorvik_user_guide_source}" "${CMAKE_CURRENT_LIST_DIR}/userguide/make_pdf.cmake"
  COMMENT "Typesetting the user guide"
  VERBATIM)
add_custom_target(quorvik_user_guide DEPENDS "${quorvik_user_guide_pdf}")

set(QUORVIK_PACKAGE_FILES
  "${CMAKE_CURRENT_LIST_DIR}/url.txt"
  "${CMAKE_CURRENT_LIST_DIR}/terrainsettings.txt"
  "${quorvik_user_guide_pdf}")

function(quorvik_package_files target dist)
  add_dependencies(${target} quorvik_user_guide)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dist}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QUORVIK_PACKAGE_FILES} "${dist}"
    VERBATIM)
endfunction()
