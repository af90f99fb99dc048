# The quit's saves of the automatic files beside a least atomic save of the same bytes.
kcube_add_bench(bench_quit_saves ${CMAKE_CURRENT_LIST_DIR}/bench_quit_saves.cpp)
