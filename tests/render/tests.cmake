# The end-to-end cases run the built vorlarender.
if(TARGET render_tests AND TARGET vorlarender)
  add_dependencies(render_tests vorlarender)
  target_compile_definitions(render_tests PRIVATE VORLARENDER_PATH="$<TARGET_FILE:vorlarender>")
endif()
