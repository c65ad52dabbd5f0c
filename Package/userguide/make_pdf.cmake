# cmake -DGROFF=<groff> -DSOURCE=<userguide.ms> -DOUTPUT=<file.pdf> -P make_pdf.cmake
# Typesets the user guide; groff writes the PDF to its standard output.
execute_process(
  COMMAND "${GROFF}" -ms -Tpdf -K utf8 "${SOURCE}"
  OUTPUT_FILE "${OUTPUT}.part"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "groff could not typeset ${SOURCE} (${result}); scripts/install-deps installs groff")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
