# Runs PROGRAM with ARGS (a ;-list) and fails unless it exits with EXPECT.
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL EXPECT)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}, expected ${EXPECT}")
endif()
