# kcube-repaint-floor: the widget toolkit alone repainting what a running
# clock shows, for bench/clock_cpu.sh to measure beside the program.
if(TARGET kcube_ui)
  add_executable(kcube-repaint-floor ${CMAKE_CURRENT_LIST_DIR}/repaint_floor.cpp)
  target_link_libraries(kcube-repaint-floor PRIVATE Qt6::Widgets)
endif()
