# kcube-repaint-floor: a JACK client and windows that show a running clock as
# the program does, and nothing more, for bench/clock_cpu.sh and
# bench/idle_cpu.sh to measure beside the program.
if(TARGET kcube_ui AND TARGET PkgConfig::JACK)
  add_executable(kcube-repaint-floor ${CMAKE_CURRENT_LIST_DIR}/repaint_floor.cpp)
  target_link_libraries(kcube-repaint-floor PRIVATE Qt6::Widgets PkgConfig::JACK)
endif()
