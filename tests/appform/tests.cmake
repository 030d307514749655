# --- vorlapp end to end: the built program, headless, in a fresh folder ---
if(TARGET appform_tests AND TARGET vorlapp)
  add_dependencies(appform_tests vorlapp)
  target_compile_definitions(appform_tests PRIVATE VORLAPP_PATH="$<TARGET_FILE:vorlapp>")
endif()
