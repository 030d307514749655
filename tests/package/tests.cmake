# The Debian package that `cpack -G DEB` makes from this build.
add_test(NAME package.deb_holds_programs_pages_songs_and_dependencies
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DOUT=${CMAKE_BINARY_DIR}/package-test
          -P ${CMAKE_CURRENT_SOURCE_DIR}/package/check_deb.cmake)
set_tests_properties(package.deb_holds_programs_pages_songs_and_dependencies PROPERTIES
  SKIP_RETURN_CODE 77 LABELS package)
