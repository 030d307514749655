# Runs PROGRAM with ARGS (a ;-list) and fails unless it exits with EXPECT, its standard
# output matches STDOUT and its standard error matches STDERR (regular expressions).
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL EXPECT)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}, expected ${EXPECT}")
endif()
if(NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "standard output does not match '${STDOUT}':\n${out}")
endif()
if(NOT err MATCHES "${STDERR}")
  message(FATAL_ERROR "standard error does not match '${STDERR}':\n${err}")
endif()
