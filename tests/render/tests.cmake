# The end-to-end cases run the built vorlarender.
if(TARGET render_tests AND TARGET vorlarender)
  add_dependencies(render_tests vorlarender)
  target_compile_definitions(render_tests PRIVATE VORLARENDER_PATH="$<TARGET_FILE:vorlarender>")
endif()
# Packs made in the tests (tests/support/archive_maker.h).
if(TARGET render_tests)
  target_link_libraries(render_tests PRIVATE PkgConfig::LIBARCHIVE)
endif()
# What vorlarender links (check_links.cmake).
if(TARGET vorlarender)
  add_test(NAME render.vorlarender_links_no_display_and_loads_libarchive_on_demand
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:vorlarender> -P ${CMAKE_CURRENT_SOURCE_DIR}/render/check_links.cmake)
  set_tests_properties(render.vorlarender_links_no_display_and_loads_libarchive_on_demand PROPERTIES
    SKIP_RETURN_CODE 77 LABELS render)
endif()
