# Fails unless the module exports exactly the names the host looks up, under
# their plain names. On Windows the names come from the export table
# that objdump prints; elsewhere from the module's defined dynamic symbols.
# Arguments: -DMODULE=<file> -DTOOL=<objdump or nm> -DWINDOWS=<ON|OFF>
#            -DEXPECTED=<names, separated by commas>
string(REPLACE "," ";" expected "${EXPECTED}")
if(WINDOWS)
  execute_process(COMMAND "${TOOL}" -p "${MODULE}" OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  # The name table: "[Ordinal/Name Pointer] Table" and one "[   n] name" line each.
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" table "${listing}")
  string(REGEX MATCHALL "\\[ *[0-9]+\\][ \t]+[^ \t\n]+" entries "${table}")
  list(TRANSFORM entries REPLACE "^\\[ *[0-9]+\\][ \t]+" "")
else()
  execute_process(COMMAND "${TOOL}" -D --defined-only --format=posix "${MODULE}" OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  string(REGEX MATCHALL "(^|\n)[^ \n]+ [A-Za-z]" entries "${listing}")
  list(TRANSFORM entries REPLACE "^\n?([^ ]+) .*" "\\1")
endif()
if(failed)
  message(FATAL_ERROR "${TOOL} could not read ${MODULE}")
endif()
list(SORT entries)
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "${MODULE} exports '${entries}', expected '${expected}'")
endif()
