# The library window's list, offscreen: links the Qt layer and brings its own
# main, which makes the application object first.
if(TARGET kcube_ui)
  add_executable(bench_library_window ${CMAKE_CURRENT_LIST_DIR}/bench_library_window.cpp)
  target_link_libraries(bench_library_window PRIVATE kcube_ui benchmark::benchmark)
endif()
