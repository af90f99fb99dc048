# The drum beat window on a display, beside its floors: it needs the Qt layer
# and makes the application object itself, so it has its own main.
if(TARGET kcube_ui)
  add_executable(bench_drumseq ${CMAKE_CURRENT_LIST_DIR}/bench_drumseq.cpp)
  target_link_libraries(bench_drumseq PRIVATE kcube_ui)
endif()
