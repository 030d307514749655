# The song tests also check the compiler itself.
if(TARGET songs_tests)
  target_link_libraries(songs_tests PRIVATE vorla_songc)
endif()
