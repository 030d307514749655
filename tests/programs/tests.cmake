# The test program end to end, headless: keys in, dumps out, exit codes.
add_test(NAME testprog.headless_esc_ends_with_0
  COMMAND vorla_testprog --display=headless "--keys=ab{Up}{dump}{Esc}" --dump-dir=${CMAKE_BINARY_DIR}/testprog-dumps)
add_test(NAME testprog.headless_dump_shows_the_last_key
  COMMAND ${CMAKE_COMMAND} -E cat ${CMAKE_BINARY_DIR}/testprog-dumps/001.txt)
set_tests_properties(testprog.headless_dump_shows_the_last_key PROPERTIES
  DEPENDS testprog.headless_esc_ends_with_0 PASS_REGULAR_EXPRESSION "ch=00 scan=48")
add_test(NAME testprog.headless_script_runs_out_with_124
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:vorla_testprog> -DEXPECT=124 "-DARGS=--keys=x"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/programs/expect_exit.cmake)
add_test(NAME testprog.runtime_error_report
  COMMAND vorla_testprog "--keys={Ctrl-E}")
set_tests_properties(testprog.runtime_error_report PROPERTIES PASS_REGULAR_EXPRESSION "^Runtime error 005 at TestProgram")
# The report alone on standard output, as a PC prints it; what to do about it on standard error.
add_test(NAME testprog.runtime_error_advice_on_stderr
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:vorla_testprog> -DEXPECT=5 "-DARGS=--keys={Ctrl-E}"
          "-DSTDOUT=^Runtime error 005 at TestProgram\n$" "-DSTDERR=^vorla_testprog: not allowed: .*ls -l"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/programs/expect_output.cmake)
