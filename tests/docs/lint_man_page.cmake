# Formats the manual page PAGE with groff's warnings on; any warning fails. Exit 77
# (skipped) without groff.
find_program(GROFF groff)
if(NOT GROFF)
  message("groff is not installed")
  cmake_language(EXIT 77)
endif()
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE} RESULT_VARIABLE rc ERROR_VARIABLE warnings)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE}:\n${warnings}")
endif()
