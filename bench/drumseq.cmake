# The drum beat window needs the Qt layer and an application object, so this
# program has its own main (bench_drumseq.cpp) instead of benchmark_main.
if(TARGET kcube_ui)
  add_executable(bench_drumseq ${CMAKE_CURRENT_LIST_DIR}/bench_drumseq.cpp)
  target_link_libraries(bench_drumseq PRIVATE kcube_ui benchmark::benchmark)
endif()
