# The template window's list on a display, beside its floors: it needs the Qt
# layer and makes the application object itself, so it has its own main.
if(TARGET kcube_ui)
  add_executable(bench_templates ${CMAKE_CURRENT_LIST_DIR}/bench_templates.cpp)
  target_link_libraries(bench_templates PRIVATE kcube_ui benchmark::benchmark)
endif()
