# The screen compiler's library is tested with the interpreter it draws with.
if(TARGET ansi_tests)
  target_link_libraries(ansi_tests PRIVATE vorla_screenc)
endif()
