kcube_add_bench(bench_templates ${CMAKE_CURRENT_LIST_DIR}/bench_templates.cpp)
