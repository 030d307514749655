# One harness's smoke run: a fixed number of inputs from a fresh corpus and the seeds,
# under a fixed random seed, so that every run tries the same inputs.
#   cmake -DHARNESS=prog -DSEEDS=dir -DWORK=dir -DRUNS=n [-DDICT=file] -P smoke.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
set(_args -runs=${RUNS} -seed=1 -max_len=16384 -timeout=60 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix=${WORK}/)
if(DICT)
  list(APPEND _args -dict=${DICT})
endif()
execute_process(COMMAND ${HARNESS} ${_args} ${WORK}/corpus ${SEEDS} RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "${HARNESS} failed (${_result}); the input that failed is in ${WORK}")
endif()
