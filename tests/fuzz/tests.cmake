# ---- fuzz harnesses -----------------------------------------------------------------
# One harness per parser of outside bytes: fuzz/<name>_fuzz.cpp. Its first lines name the
# libraries it needs, the files its seed corpus starts from (globs from the top of the
# tree) and, when it has one, its libFuzzer dictionary beside it:
#   // libs: vorla_viewer
#   // seeds: examples/*.ans art/*.ans
#   // dict: ansi.dict
# The inputs in fuzz/regressions/<name>/ (faults found and fixed) join the seeds.
# With VORLA_FUZZ (clang) each harness is the libFuzzer program fuzz/fuzz_<name>, and the
# test fuzz.<name> runs it VORLA_FUZZ_RUNS times from its seeds under a fixed seed.
# Without, it is linked with a replayer, and fuzz.<name> runs it on every seed once.
set(VORLA_FUZZ_RUNS 1000 CACHE STRING "Inputs each harness tries in its fuzz.<name> test (VORLA_FUZZ only)")
file(GLOB _harnesses CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(_h ${_harnesses})
  get_filename_component(_n ${_h} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" _n ${_n})
  file(STRINGS ${_h} _head LIMIT_COUNT 3)
  set(_libs "")
  set(_globs "")
  set(_dict "")
  foreach(_line ${_head})
    if(_line MATCHES "^// libs:(.*)$")
      separate_arguments(_libs UNIX_COMMAND "${CMAKE_MATCH_1}")
    elseif(_line MATCHES "^// seeds:(.*)$")
      separate_arguments(_globs UNIX_COMMAND "${CMAKE_MATCH_1}")
    elseif(_line MATCHES "^// dict: *(.*)$")
      set(_dict ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(NOT _libs OR NOT _globs)
    message(FATAL_ERROR "${_h}: the first lines must name '// libs:' and '// seeds:'")
  endif()
  list(TRANSFORM _globs PREPEND ${CMAKE_SOURCE_DIR}/)
  file(GLOB _seed_files CONFIGURE_DEPENDS ${_globs} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions/${_n}/*)
  if(NOT _seed_files)
    message(FATAL_ERROR "${_h}: its seeds match no file")
  endif()

  # The seeds, copied into one folder, as libFuzzer takes a corpus.
  set(_seeds ${CMAKE_BINARY_DIR}/fuzz/seeds/${_n})
  add_custom_command(OUTPUT ${_seeds}.stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_seeds}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_seed_files} ${_seeds}
    COMMAND ${CMAKE_COMMAND} -E touch ${_seeds}.stamp
    DEPENDS ${_seed_files}
    VERBATIM)
  add_custom_target(fuzz_${_n}_seeds ALL DEPENDS ${_seeds}.stamp)

  if(VORLA_FUZZ)
    add_executable(fuzz_${_n} ${_h})
    target_link_options(fuzz_${_n} PRIVATE -fsanitize=fuzzer)
    add_test(NAME fuzz.${_n}
      COMMAND ${CMAKE_COMMAND} -DHARNESS=$<TARGET_FILE:fuzz_${_n}> -DSEEDS=${_seeds}
              -DWORK=${CMAKE_BINARY_DIR}/fuzz/smoke/${_n} -DRUNS=${VORLA_FUZZ_RUNS} -DDICT=${_dict}
              -P ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/smoke.cmake)
  else()
    add_executable(fuzz_${_n} ${_h} fuzz/replay_main.cpp)
    add_test(NAME fuzz.${_n} COMMAND fuzz_${_n} ${_seeds})
  endif()
  target_link_libraries(fuzz_${_n} PRIVATE ${_libs})
  set_target_properties(fuzz_${_n} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzz_${_n} fuzz_${_n}_seeds)
  set_tests_properties(fuzz.${_n} PROPERTIES LABELS fuzz)
endforeach()
