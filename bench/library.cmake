kcube_add_bench(bench_library ${CMAKE_CURRENT_LIST_DIR}/bench_library.cpp)
