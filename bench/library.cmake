kcube_add_bench(bench_library ${CMAKE_CURRENT_LIST_DIR}/bench_library.cpp)
# The fresh processes bench_library measures loads and memory in.
add_executable(library_probe ${CMAKE_CURRENT_LIST_DIR}/library_probe.cpp)
target_link_libraries(library_probe PRIVATE kcube_logic)
add_dependencies(bench_library library_probe)
target_compile_definitions(bench_library PRIVATE KCUBE_LIBRARY_PROBE="$<TARGET_FILE:library_probe>")
