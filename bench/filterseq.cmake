# The filter sequencer window needs the Qt layer and an application object,
# so this program has its own main (bench_filterseq.cpp).
if(TARGET kcube_ui)
  add_executable(bench_filterseq ${CMAKE_CURRENT_LIST_DIR}/bench_filterseq.cpp)
  target_link_libraries(bench_filterseq PRIVATE kcube_ui benchmark::benchmark)
endif()
