# Installing a program with its manual page, and the tests that keep the page honest.
#
#   vorla_install_program(TARGET [MAN page.1] [HELP_KEYS])
#
# installs the program into bin/ and, with MAN, the page into share/man/man1/ (gzipped).
# In the page, @VORLA_PLATFORM_SECTIONS@ becomes docs/man/platform.roff (the options,
# displays, key scripts, dumps and exit status both programs share), and
# @PROJECT_VERSION@ and @VORLA_MAN_DATE@ their values. Tests: the page
# has no roff warnings, it documents every option --help lists, and --help shows the
# program's keys (with HELP_KEYS: a program with keys of its own). A new program is one
# such line in its folder's CMakeLists.txt.
include(GNUInstallDirs)

set(VORLA_SONGS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/vorla/songs)
string(TIMESTAMP VORLA_MAN_DATE "%Y-%m-%d" UTC)  # SOURCE_DATE_EPOCH, when set, fixes it
set(VORLA_PLATFORM_ROFF ${CMAKE_SOURCE_DIR}/docs/man/platform.roff)

function(vorla_install_program target)
  cmake_parse_arguments(ARG "HELP_KEYS" "MAN" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(ARG_HELP_KEYS)
    add_test(NAME docs.${target}_help_shows_the_keys COMMAND ${target} --help)
    set_tests_properties(docs.${target}_help_shows_the_keys PROPERTIES LABELS docs
                         PASS_REGULAR_EXPRESSION "Keys in .*Leaving: .*Platform options.*--display=")
  endif()
  if(NOT ARG_MAN)
    return()
  endif()
  get_filename_component(_page ${ARG_MAN} NAME)
  set(_built ${CMAKE_BINARY_DIR}/man/${_page})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORLA_PLATFORM_ROFF})
  file(READ ${VORLA_PLATFORM_ROFF} VORLA_PLATFORM_SECTIONS)
  string(STRIP "${VORLA_PLATFORM_SECTIONS}" VORLA_PLATFORM_SECTIONS)  # no blank line where it goes
  configure_file(${ARG_MAN} ${_built} @ONLY)
  add_custom_command(OUTPUT ${_built}.gz
    COMMAND gzip -9 -n -c ${_built} > ${_built}.gz
    DEPENDS ${_built}
    COMMENT "Compressing the manual page ${_page}")
  add_custom_target(${target}_man ALL DEPENDS ${_built}.gz)
  install(FILES ${_built}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  set(_scripts ${CMAKE_SOURCE_DIR}/tests/docs)
  add_test(NAME docs.${target}_man_page_has_no_warnings
    COMMAND ${CMAKE_COMMAND} -DPAGE=${_built} -P ${_scripts}/lint_man_page.cmake)
  set_tests_properties(docs.${target}_man_page_has_no_warnings PROPERTIES SKIP_RETURN_CODE 77 LABELS docs)
  add_test(NAME docs.${target}_man_page_documents_every_option
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DPAGE=${_built}
            -P ${_scripts}/man_page_covers_help.cmake)
  set_tests_properties(docs.${target}_man_page_documents_every_option PROPERTIES LABELS docs)
endfunction()
