# The music tests also run the kit inside the program entry (the launcher).
if(TARGET music_tests)
  target_link_libraries(music_tests PRIVATE vorla_frontend)
endif()
