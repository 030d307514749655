# --- vorlascope end to end (display, start-up, single-file mode, browser) ---
# The end-to-end cases in single_file_e2e_test.cpp run the built program.
if(TARGET viewer_tests AND TARGET vorlascope)
  add_dependencies(viewer_tests vorlascope)
  target_compile_definitions(viewer_tests PRIVATE VORLASCOPE_PATH="$<TARGET_FILE:vorlascope>")
  add_test(NAME vorlascope.shows_the_tall_example
    COMMAND vorlascope --display=headless --audio=none "--keys={wait 3000}{PgDn}{wait 500}{Esc}"
            ${CMAKE_SOURCE_DIR}/examples/moonlake.ans)
  add_test(NAME vorlascope.browses_the_examples
    COMMAND vorlascope --display=headless --audio=none "--keys={End}{Home}{Down*2}{Enter}{wait 3000}{Esc}{wait 100}{Esc}"
            "${CMAKE_SOURCE_DIR}/examples/*.ans")
  # The example pack as drive D: DEEP, FILE_ID.DIZ, MOONLAKE.ANS, SUNSET.ANS, ...
  add_test(NAME vorlascope.browses_the_example_pack
    COMMAND vorlascope --display=headless --audio=none --drive=D:${CMAKE_SOURCE_DIR}/examples/vorla-24.zip
            "--keys={Down*3}{Enter}{wait 3000}{Esc}{wait 100}{Esc}" D:)
endif()
# --- end of vorlascope end to end ---
