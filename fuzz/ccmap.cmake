kcube_add_fuzzer(fuzz_ccmap ${CMAKE_CURRENT_LIST_DIR}/fuzz_ccmap.cpp)
