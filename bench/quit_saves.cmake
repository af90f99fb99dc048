# The quit a user waits for, the program in a child process beside the least
# quit that saves the same bytes (kcube-quit-floor), and the quit's saves in
# a warm process beside a least atomic save of the same bytes.
kcube_add_bench(bench_quit_saves ${CMAKE_CURRENT_LIST_DIR}/bench_quit_saves.cpp)
if(TARGET KuvoCubeSE AND TARGET Qt6::Widgets)
  add_executable(kcube-quit-floor ${CMAKE_CURRENT_LIST_DIR}/quit_floor.cpp)
  target_link_libraries(kcube-quit-floor PRIVATE Qt6::Widgets)
  if(TARGET PkgConfig::JACK)
    target_link_libraries(kcube-quit-floor PRIVATE PkgConfig::JACK)
    target_compile_definitions(kcube-quit-floor PRIVATE KCUBE_QUIT_FLOOR_JACK)
  endif()
  add_dependencies(bench_quit_saves KuvoCubeSE kcube-quit-floor)
  target_compile_definitions(bench_quit_saves PRIVATE KCUBE_PROGRAM="$<TARGET_FILE:KuvoCubeSE>"
                                                      KCUBE_QUIT_FLOOR="$<TARGET_FILE:kcube-quit-floor>")
endif()
