kcube_add_fuzzer(fuzz_sections ${CMAKE_CURRENT_LIST_DIR}/fuzz_sections.cpp)
