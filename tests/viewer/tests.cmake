# --- vorlascope end to end (display, start-up, single-file mode) ---
# The end-to-end cases in single_file_e2e_test.cpp run the built program.
if(TARGET viewer_tests AND TARGET vorlascope)
  add_dependencies(viewer_tests vorlascope)
  target_compile_definitions(viewer_tests PRIVATE VORLASCOPE_PATH="$<TARGET_FILE:vorlascope>")
  add_test(NAME vorlascope.shows_the_tall_example
    COMMAND vorlascope --display=headless --audio=none "--keys={wait 3000}{PgDn}{wait 500}{Esc}"
            ${CMAKE_SOURCE_DIR}/examples/moonlake.ans)
  add_test(NAME vorlascope.without_a_file_says_it_needs_one
    COMMAND vorlascope --display=headless --audio=none "--keys={Esc}")
  set_tests_properties(vorlascope.without_a_file_says_it_needs_one PROPERTIES
    WILL_FAIL TRUE)
endif()
# --- end of vorlascope end to end ---
