# The library window's list, offscreen: links the Qt layer and brings its own
# main, which makes the application object first. Its first open is measured
# in fresh processes (library_window_probe) beside its floor
# (library_window_floor).
if(TARGET kcube_ui)
  add_executable(bench_library_window ${CMAKE_CURRENT_LIST_DIR}/bench_library_window.cpp)
  target_link_libraries(bench_library_window PRIVATE kcube_ui benchmark::benchmark)
  add_executable(library_window_probe ${CMAKE_CURRENT_LIST_DIR}/library_window_probe.cpp)
  target_link_libraries(library_window_probe PRIVATE kcube_ui)
  add_executable(library_window_floor ${CMAKE_CURRENT_LIST_DIR}/library_window_floor.cpp)
  target_link_libraries(library_window_floor PRIVATE Qt6::Widgets)
  add_dependencies(bench_library_window library_window_probe library_window_floor)
  target_compile_definitions(bench_library_window PRIVATE
    KCUBE_LIBRARY_WINDOW_PROBE="$<TARGET_FILE:library_window_probe>"
    KCUBE_LIBRARY_WINDOW_FLOOR="$<TARGET_FILE:library_window_floor>")
endif()
