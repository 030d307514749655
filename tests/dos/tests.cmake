# The services on a host without libarchive: the archive functions, built to look for a
# library that does not exist, take the place of the ones in vorla_dos.
add_executable(dos_without_libarchive_tests dos/without_libarchive/packs_without_libarchive_test.cpp
               ${CMAKE_SOURCE_DIR}/dos/libarchive_on_demand.cpp)
target_compile_definitions(dos_without_libarchive_tests PRIVATE VORLA_LIBARCHIVE_FILE="libvorla-missing.so.0"
                           VORLA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(dos_without_libarchive_tests PRIVATE vorla_dos GTest::gtest GTest::gtest_main)
gtest_discover_tests(dos_without_libarchive_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS dos)
