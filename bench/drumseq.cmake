# The drum beat window's running pointer needs the Qt layer and its own main
# (a QApplication on the offscreen platform).
if(TARGET kcube_ui)
  add_executable(bench_drumseq ${CMAKE_CURRENT_LIST_DIR}/bench_drumseq.cpp)
  target_link_libraries(bench_drumseq PRIVATE kcube_ui benchmark::benchmark)
endif()
